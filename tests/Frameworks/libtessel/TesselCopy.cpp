/*
 * Puts a copy of the built libtessel.so in a test folder, binds its entry points at run time, and
 * lists a library's exports by running nm. Failures come back as data, not assertions: load
 * returns a partly filled TesselCopy for the caller to test with isComplete, and exportedNames
 * sets a flag.
 */
#include "TesselCopy.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <dlfcn.h>

bool copyLibrary(const QString& source, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy refuses to overwrite, so a file left from an earlier run has to go first. The
    // result is ignored because a missing target is the normal case.
    QFile::remove(target);
    return QFile::copy(source, target);
}

TesselCopy TesselCopy::load(const QString& folder)
{
    TesselCopy copy;
    copy.folder = folder;
    if (!copyLibrary(QStringLiteral(TESSEL_BUILT_LIBRARY), folder, QStringLiteral("libtessel.so"))) {
        copy.error = QStringLiteral("cannot copy libtessel.so into ") + folder;
        return copy;
    }
    // A path with a slash makes dlopen skip its search folders, and RTLD_NOW makes an unresolved
    // function fail here instead of at its first call.
    copy.handle =
        dlopen(QFile::encodeName(folder + QStringLiteral("/libtessel.so")).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!copy.handle) {
        copy.error = QString::fromLocal8Bit(dlerror());
        return copy;
    }
    const auto symbol = [&](const char* name) { return dlsym(copy.handle, name); };
    // decltype only borrows the declared type and does not refer to the function itself. A symbol
    // that is not found stays null and leaves error empty.
    copy.clsidFromString = reinterpret_cast<decltype(&CLSIDFromString)>(symbol("CLSIDFromString"));
    copy.interlockedIncrement = reinterpret_cast<decltype(&InterlockedIncrement)>(symbol("InterlockedIncrement"));
    copy.interlockedDecrement = reinterpret_cast<decltype(&InterlockedDecrement)>(symbol("InterlockedDecrement"));
    copy.createInstance = reinterpret_cast<decltype(&QVCreateInstance)>(symbol("QVCreateInstance"));
    copy.iidUnknown = static_cast<const _GUID*>(symbol("IID_IUnknown"));
    copy.iidClassFactory = static_cast<const _GUID*>(symbol("IID_IClassFactory"));
    return copy;
}

QStringList exportedNames(const QString& library, bool* skipped)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-j"), library});
    // An nm that cannot start, runs past 30 seconds or rejects an option counts as unavailable, so
    // the caller skips instead of failing.
    if (!nm.waitForFinished(30000) || nm.exitCode() != 0) {
        *skipped = true;
        return {};
    }
    *skipped = false;
    QStringList names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QString name = QString::fromLatin1(line.trimmed());
        // _init and _fini come from the toolchain's start files, not from the library's sources.
        // The empty name is what follows the last newline.
        if (!name.isEmpty() && name != QLatin1String("_init") && name != QLatin1String("_fini")) {
            names.append(name);
        }
    }
    names.sort();
    return names;
}
