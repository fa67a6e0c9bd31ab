/*
 * Loads the feedback settings in two stages: the file is first read whole, with its type, owner,
 * mode and size checked on the open descriptor, and only then parsed line by line. A failure in
 * the first stage yields no configuration at all. In the second, a bad line costs only itself: it
 * is logged and skipped, and the field it was meant for keeps its value. A loaded configuration
 * can therefore still have empty fields.
 */
#include "TellwickConfig.h"

#include "TellwickLog.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr qsizetype kMaxConfigSize = 64 * 1024;

// Closes the descriptor on every return path. Do not copy it, since both copies would close the
// same number.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The file's bytes when it may hold secrets: a regular file of ours, closed to group and others.
// Opened before it is checked, so the file checked is the file read.
std::optional<QByteArray> readPrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    FileDescriptor file;
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. O_NONBLOCK
    // keeps a FIFO at this path from blocking the open before the type check can refuse it.
    file.fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file.fd < 0) {
        qCWarning(lcTellwick, "feedback configuration not opened: %s", std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        qCWarning(lcTellwick, "feedback configuration not examined: %s", std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        qCWarning(lcTellwick, "feedback configuration refused: not a regular file");
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        qCWarning(lcTellwick, "feedback configuration refused: owned by another user");
        return std::nullopt;
    }
    // Execute bits are not looked at. Mode 0600 passes, while 0640 is refused because the group
    // read bit remains after masking.
    if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
        qCWarning(lcTellwick, "feedback configuration refused: mode %03o lets group or others read or write it",
                  static_cast<unsigned>(info.st_mode & 0777));
        return std::nullopt;
    }
    // Refuses a large file before reading it. The size is tested again while reading, as the file
    // may grow after this point. Exactly 65536 bytes still pass.
    if (info.st_size > kMaxConfigSize) {
        qCWarning(lcTellwick, "feedback configuration refused: %lld bytes", static_cast<long long>(info.st_size));
        return std::nullopt;
    }
    QByteArray data;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        // A read interrupted by a signal has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            qCWarning(lcTellwick, "feedback configuration not read: %s", std::strerror(errno));
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        data.append(chunk, got);
        if (data.size() > kMaxConfigSize) {
            qCWarning(lcTellwick, "feedback configuration refused: larger than %lld bytes",
                      static_cast<long long>(kMaxConfigSize));
            return std::nullopt;
        }
    }
    return data;
}

// Carriage returns are cut only at the end, which lets files with CRLF line ends parse like
// others.
QByteArray trimmed(QByteArray text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove(0, 1);
    }
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.chop(1);
    }
    return text;
}

struct TextValue {
    const char* name;
    QString TellwickConfig::*field;
};
// Maps names in the file to the QString members they fill. A new text setting needs a row here;
// fallback_port is absent because it is a number and is parsed on its own.
const TextValue kTextValues[] = {
    {"settings_url", &TellwickConfig::settingsUrl},
    {"mail_settings_key", &TellwickConfig::mailSettingsKey},
    {"support_recipient", &TellwickConfig::supportRecipient},
    {"fallback_host", &TellwickConfig::fallbackHost},
    {"fallback_address", &TellwickConfig::fallbackAddress},
    {"fallback_password", &TellwickConfig::fallbackPasswordBase64},
    {"ca_file", &TellwickConfig::caFile},
};

} // namespace

QString TellwickConfig::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ostrelle/Tellwick/feedback.conf");
}

std::optional<TellwickConfig> TellwickConfig::load(const QString& path)
{
    const std::optional<QByteArray> data = readPrivateFile(path.isEmpty() ? defaultPath() : path);
    if (!data) {
        return std::nullopt;
    }
    QByteArray text = *data;
    if (text.startsWith("\xEF\xBB\xBF")) {
        text.remove(0, 3); // an editor's byte order mark is no part of the first name
    }
    TellwickConfig config;
    int lineNumber = 0;
    for (const QByteArray& rawLine : text.split('\n')) {
        ++lineNumber;
        const QByteArray line = trimmed(rawLine);
        // Tested after trimming, so an indented "#" also starts a comment. A "#" further along
        // belongs to the value.
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // Only the first "=" separates, so Base64 padding survives: "fallback_password = QUI="
        // gives the value "QUI=".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            qCWarning(lcTellwick, "feedback configuration: line %d has no '=' and is skipped", lineNumber);
            continue;
        }
        const QByteArray name = trimmed(line.left(equals));
        const QString value = QString::fromUtf8(trimmed(line.mid(equals + 1)));
        if (name == "fallback_port") {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            // toUInt clears ok for empty or non-numeric text. The range test keeps the cast from
            // wrapping: 65537 would otherwise become port 1.
            if (ok && port > 0 && port <= 65535) {
                config.fallbackPort = static_cast<uint16_t>(port);
            } else {
                qCWarning(lcTellwick, "feedback configuration: fallback_port is not a port; 587 stays");
            }
            continue;
        }
        const auto text = std::find_if(std::begin(kTextValues), std::end(kTextValues),
                                       [&](const TextValue& known) { return name == known.name; });
        if (text == std::end(kTextValues)) {
            qCWarning(lcTellwick, "feedback configuration: unknown name \"%s\" is skipped", name.constData());
            continue;
        }
        // When a name occurs twice the later line wins, even if its value is empty.
        config.*(text->field) = value;
    }
    return config;
}
