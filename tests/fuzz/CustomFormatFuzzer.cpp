// libFuzzer target: bytes as the user's custom-format file, loaded the way the catalogue loads it
// at start. The built-in catalogue comes from CASTRAVO_FUZZ_FORMATS (the build's format file).

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString g_builtIn;
QString g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    g_folder = QDir::tempPath() + QStringLiteral("/velmora-formatfuzz-%1").arg(getpid());
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        setenv(name, qPrintable(g_folder), 1);
    }
    QDir().mkpath(g_folder);
    g_builtIn = qEnvironmentVariable("CASTRAVO_FUZZ_FORMATS");
    if (g_builtIn.isEmpty()) {
        std::fprintf(stderr, "CASTRAVO_FUZZ_FORMATS must name the built-in format file\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString custom = g_folder + QStringLiteral("/CustomFormat2.pro");
    QDir(g_folder).removeRecursively();
    QDir().mkpath(g_folder);
    QFile file(custom);
    if (!file.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    EncFormatMgr manager(g_builtIn, custom);
    for (const auto& item : manager.customFormats()) {
        tagEncodeParamEx param;
        item->getDefaultSettings(&param);
    }
    return 0;
}
