/*
 * Turns install, remove and lookup requests for a virtual sound card into pactl commands and reads
 * the answers from its tab-separated listings. Names first pass through sinkNameFor() or the
 * character check, then findSink() looks for them in a fresh listing. Nothing is cached, so each
 * question runs the tool again and sees changes made by other programs. Installing and removing
 * end with another listing, which decides the answer.
 */
#include "MainModule/Download/QVAudioDevice.h"

#include "Basterra/IM_Logger.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace QVAudioDevice {

namespace {

// Applies to the start and to the finish separately, not to the sum of both.
constexpr int kToolTimeoutMs = 5000;

// The tool's standard output; none (logged) when it is missing, fails or does not end in time.
std::optional<QString> runPactl(const QStringList& arguments)
{
    // Looking the program up first lets a missing tool be logged differently from one that is
    // present but does not start.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (tool.isEmpty()) {
        IM_Logger::share().logError("virtual sound card: no pactl program (pulseaudio-utils)");
        return std::nullopt;
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted(kToolTimeoutMs)) {
        IM_Logger::share().logError("virtual sound card: pactl did not start: %s",
                                    qUtf8Printable(process.errorString()));
        return std::nullopt;
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        // kill() only requests the end, so the short second wait lets the process go before the
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        IM_Logger::share().logError("virtual sound card: pactl %s did not end in time",
                                    qUtf8Printable(arguments.value(0)));
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        IM_Logger::share().logError("virtual sound card: pactl %s failed: %s", qUtf8Printable(arguments.value(0)),
                                    qUtf8Printable(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool isSafeSinkName(const QString& name)
{
    // \A and \z match the whole string, whereas $ would also accept a trailing newline. The set
    // has no space, tab or equals sign, so a name stays one word in the module arguments and one
    // field in the listings.
    static const QRegularExpression allowed(QStringLiteral("\\A[A-Za-z0-9_.-]+\\z"));
    return allowed.match(name).hasMatch();
}

struct Sink {
    uint32_t index = 0;
    QString name;
    QString driver;
};

// "index<TAB>name<TAB>driver<TAB>sample format<TAB>state" lines.
std::optional<QList<Sink>> listSinks()
{
    // None means the tool failed, while an empty list means the server has no sinks.
    // unInstallAudioDevice() depends on that difference.
    const std::optional<QString> output =
        runPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!output) {
        return std::nullopt;
    }
    QList<Sink> sinks;
    for (const QString& line : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const uint32_t index = fields.value(0).toUInt(&ok);
        // Lines without a leading number or a name field are skipped. A missing driver only leaves
        // that field empty.
        if (ok && fields.size() >= 2) {
            sinks.append({index, fields.at(1), fields.value(2)});
        }
    }
    return sinks;
}

std::optional<Sink> findSink(const QString& sinkName)
{
    // A failed listing and an absent sink both come back as none, so a caller that must tell them
    // apart has to call listSinks() itself.
    const std::optional<QList<Sink>> sinks = listSinks();
    if (sinks) {
        for (const Sink& sink : *sinks) {
            if (sink.name == sinkName) {
                return sink;
            }
        }
    }
    return std::nullopt;
}

bool sinkExists(const QString& name)
{
    const std::optional<QString> sinkName = sinkNameFor(name);
    return sinkName && findSink(*sinkName).has_value();
}

// The index of the null-sink module whose arguments name the sink.
std::optional<uint32_t> moduleOfSink(const QString& sinkName, bool* listed)
{
    *listed = false;
    const std::optional<QString> output =
        runPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    if (!output) {
        return std::nullopt;
    }
    *listed = true;
    for (const QString& line : output->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(1) != QLatin1String("module-null-sink")) {
            continue;
        }
        // Compares whole words, so looking for "sink_name=foo" does not pick the module loaded
        // with "sink_name=foobar".
        const QStringList arguments = fields.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (arguments.contains(QStringLiteral("sink_name=") + sinkName)) {
            bool ok = false;
            const uint32_t index = fields.value(0).toUInt(&ok);
            if (ok) {
                return index;
            }
        }
    }
    return std::nullopt;
}

bool loadNullSink(const QString& name)
{
    const std::optional<QString> sinkName = sinkNameFor(name);
    if (!sinkName) {
        return false;
    }
    // An existing sink counts as success, so repeated installs do not load a second module for the
    // same name.
    if (findSink(*sinkName)) {
        return true;
    }
    // The name doubles as the description. It needs no quoting inside the module arguments because
    // sinkNameFor() lets no spaces or quotes through.
    const std::optional<QString> loaded = runPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                    QStringLiteral("sink_name=") + *sinkName,
                                                    QStringLiteral("sink_properties=device.description=") + *sinkName});
    if (!loaded) {
        IM_Logger::share().logError("Install Failed ! %s", qUtf8Printable(*sinkName));
        return false;
    }
    // A successful exit is not enough: the sink has to appear in the listing under the requested
    // name.
    return findSink(*sinkName).has_value();
}

} // namespace

std::optional<QString> sinkNameFor(const QString& name)
{
    // Must precede the suffix removal, which would otherwise turn the bundle name into
    // "SystemAudioRecorder", a different sink.
    if (name == kAudioEngineClassName || name == kAudioDeviceBundleName) {
        return kVirtualSoundCardSinkName;
    }
    QString base = name;
    // Removes one suffix at most: "a.driver.kext" becomes "a.driver". A bare ".kext" becomes
    // empty, which the check below refuses.
    for (const QLatin1String suffix : {QLatin1String(".kext"), QLatin1String(".driver")}) {
        if (base.endsWith(suffix)) {
            base.chop(suffix.size());
            break;
        }
    }
    if (!isSafeSinkName(base)) {
        IM_Logger::share().logError("virtual sound card: refused name \"%s\"", qUtf8Printable(name));
        return std::nullopt;
    }
    return base;
}

bool isInstallAudioDeviceWithClassName(const QString& className)
{
    return sinkExists(className);
}

bool isInstalledAudioDriver(const QString& driverName)
{
    return sinkExists(driverName);
}

std::optional<uint32_t> getServicesObjectByClass(const QString& className)
{
    const std::optional<QString> sinkName = sinkNameFor(className);
    if (!sinkName) {
        return std::nullopt;
    }
    const std::optional<Sink> sink = findSink(*sinkName);
    return sink ? std::optional<uint32_t>(sink->index) : std::nullopt;
}

bool unInstallAudioDevice(const QString& bundleName)
{
    const std::optional<QString> sinkName = sinkNameFor(bundleName);
    if (!sinkName) {
        return false;
    }
    // Without this test an unreachable server would look like an absent sink, and the next step
    // would report it as removed.
    if (!listSinks()) {
        return false;
    }
    if (!findSink(*sinkName)) {
        return true;
    }
    bool listed = false;
    const std::optional<uint32_t> module = moduleOfSink(*sinkName, &listed);
    // A sink that exists but was not loaded by module-null-sink under this name is left alone, and
    // the answer is false.
    if (!module) {
        IM_Logger::share().logError("uninstall script %s: no module made this sink", qUtf8Printable(*sinkName));
        return false;
    }
    if (!runPactl({QStringLiteral("unload-module"), QString::number(*module)})) {
        IM_Logger::share().logError("uninstall script %s: the module was not unloaded", qUtf8Printable(*sinkName));
        return false;
    }
    return !findSink(*sinkName).has_value();
}

bool installAduioDriver(const QString& driverName)
{
    return loadNullSink(driverName);
}

bool installAudioDevice2(const QString& kextName)
{
    return loadNullSink(kextName);
}

QString getDefaultAuidoEnginePath()
{
    IM_Logger::share().logInfo("Running in getDefaultAuidoEnginePath");
    const std::optional<QString> output = runPactl({QStringLiteral("get-default-sink")});
    // The tool ends its output with a newline, which would keep the name from matching any listed
    // sink.
    const QString name = output ? output->trimmed() : QString();
    if (name.isEmpty() || !findSink(name)) {
        IM_Logger::share().logError("Not Found output engine");
        return {};
    }
    IM_Logger::share().logInfo("enginePath = %s", qUtf8Printable(name));
    return name;
}

QString getAudioEnginePathFromIORegistryTree(const QString& deviceName)
{
    // Takes the name as it is, without the mapping or suffix removal of sinkNameFor(). The
    // character check comes first, so a refused name does not start the tool.
    return isSafeSinkName(deviceName) && findSink(deviceName) ? deviceName : QString();
}

QString getBuildInOutput()
{
    const std::optional<QList<Sink>> sinks = listSinks();
    if (sinks) {
        for (const Sink& sink : *sinks) {
            if (sink.name.startsWith(QLatin1String("alsa_output."))) {
                return sink.name;
            }
        }
    }
    return {};
}

int8_t launchAudioDeviceWithClassName(const QString& className)
{
    // The lookup serves the log line only, yet it waits for pactl up to twice: for the default
    // sink and for the listing.
    IM_Logger::share().logInfo("defualtDiveEngine = %s (nothing to store for %s)",
                               qUtf8Printable(getDefaultAuidoEnginePath()), qUtf8Printable(className));
    return 0;
}

int openPreferenceSecurity()
{
    IM_Logger::share().logInfo("openSecurityCmd: no security settings are needed for the virtual sound card");
    return 1;
}

} // namespace QVAudioDevice
