/*
 * Turns printf-style calls into single escaped lines and hands them to a spdlog logger with a
 * rotating file, or to stderr while no log file could be opened. The logInfo, logDebug and
 * logError calls meet in Impl::write, which formats, escapes and then picks the target. The
 * current logger and its path are shared by all threads and change together under one mutex, but
 * the writing itself happens outside it. Qt's messages and the enter/leave traces take the same
 * road through the shared instance.
 */
#include "Basterra/IM_Logger.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// The sink starts a new file before this size is passed and keeps three older ones beside the
// current one, so a log takes about 20 MiB at most.
constexpr size_t kMaxFileBytes = 5 * 1024 * 1024;
constexpr size_t kKeptFiles = 3;

// Formats into a stack buffer first and goes to the heap only for long messages. The caller keeps
// ownership of `args` and ends it.
std::string formatMessage(const char* format, va_list args)
{
    // A va_list can be walked only once: the measuring pass uses the copy, so `args` is still
    // fresh for a second pass.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // vsnprintf reports a formatting error this way; the bare format still says which message it
    // was.
    if (needed < 0) {
        return format;
    }
    // `needed` leaves out the terminating zero, so 511 characters still fit here and 512 take the
    // path below.
    if (size_t(needed) < sizeof small) {
        return std::string(small, size_t(needed));
    }
    // The extra place is for the zero vsnprintf writes; the resize afterwards takes it off again.
    std::string text(size_t(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(needed));
    return text;
}

// Outside text (links, names, server answers) reaches the log inside messages; none of it may
// start a line of its own there. C0 and C1 control characters, DEL and the Unicode line and
// paragraph separators become visible escapes; valid text is otherwise left as it is.
std::string escapeControlCharacters(std::string text)
{
    // 0xc2 and 0xe2 are the lead bytes of the UTF-8 sequences looked for below. They also begin
    // harmless characters, so a hit here only means that the text needs the slow pass.
    const auto special = [](unsigned char c) { return c < 0x20 || c == 0x7f || c == 0xc2 || c == 0xe2; };
    if (std::none_of(text.begin(), text.end(), [&](char c) { return special(static_cast<unsigned char>(c)); })) {
        return text;
    }
    std::string escaped;
    escaped.reserve(text.size() + 16);
    char hex[8];
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Reads 0 past the end, so a sequence cut off there matches no escape and its bytes are
        // copied as they are.
        const auto next = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            escaped += hex;
        } else if (c == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) { // U+0080..U+009F, NEL among them
            std::snprintf(hex, sizeof hex, "\\u%04x", next(1));
            escaped += hex;
            i += 1;
        } else if (c == 0xe2 && next(1) == 0x80 && (next(2) == 0xa8 || next(2) == 0xa9)) { // U+2028, U+2029
            escaped += next(2) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            escaped += char(c);
        }
    }
    return escaped;
}

// Gives null when the folder or the file cannot be made; the reason for a file goes to stderr, as
// there may be no log yet to take it.
std::shared_ptr<spdlog::logger> makeLogger(const QString& path)
{
    if (!AppPaths::makePrivateFolder(QFileInfo(path).absolutePath())) {
        return nullptr;
    }
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(QFile::encodeName(path).toStdString(),
                                                                           kMaxFileBytes, kKeptFiles);
        auto logger = std::make_shared<spdlog::logger>("CastravoAltivo", std::move(sink));
        logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] [%t] %v");
        // spdlog starts at info, which would drop what logDebug sends.
        logger->set_level(spdlog::level::debug);
        // Every line reaches the file at once: the log is read after crashes and sent with feedback.
        logger->flush_on(spdlog::level::debug);
        return logger;
    } catch (const spdlog::spdlog_ex& error) {
        std::fprintf(stderr, "IM_Logger: cannot open %s: %s\n", qUtf8Printable(path), error.what());
        return nullptr;
    }
}

} // namespace

struct IM_Logger::Impl {
    mutable QMutex mutex;
    QString path;
    std::shared_ptr<spdlog::logger> logger;

    // Hands out a shared reference, so a logger replaced by setLogFilePath lives on until a thread
    // still writing to it is done.
    std::shared_ptr<spdlog::logger> current() const
    {
        QMutexLocker lock(&mutex);
        return logger;
    }

    void write(spdlog::level::level_enum level, const char* format, va_list args) const
    {
        const std::string text = escapeControlCharacters(formatMessage(format, args));
        if (auto target = current()) {
            // Passed as a finished message, not as a format, so braces in it stay plain text.
            target->log(level, text);
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    }
};

IM_Logger& IM_Logger::share()
{
    static IM_Logger instance;
    return instance;
}

IM_Logger::IM_Logger() : d(std::make_unique<Impl>())
{
    setLogFilePath(defaultLogFilePath(QStringLiteral("CastravoAltivo")));
}

IM_Logger::~IM_Logger() = default;

QString IM_Logger::defaultLogFilePath(const QString& logName)
{
    return AppPaths::stateDir() + QStringLiteral("/logs/") + logName + QStringLiteral(".log");
}

// The new logger is opened before the old one is touched, which is what leaves the log in place on
// failure. A thread that fetched the old logger just before the switch still writes its line to
// the old file.
bool IM_Logger::setLogFilePath(const QString& path)
{
    auto logger = makeLogger(path);
    if (!logger) {
        return false;
    }
    QMutexLocker lock(&d->mutex);
    if (d->logger) {
        d->logger->flush();
    }
    d->logger = std::move(logger);
    d->path = path;
    return true;
}

QString IM_Logger::logFilePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->path;
}

void IM_Logger::flush()
{
    if (auto target = d->current()) {
        target->flush();
    }
}

void IM_Logger::logInfo(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    d->write(spdlog::level::info, format, args);
    va_end(args);
}

void IM_Logger::logDebug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    d->write(spdlog::level::debug, format, args);
    va_end(args);
}

void IM_Logger::logError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    d->write(spdlog::level::err, format, args);
    va_end(args);
}

void IM_Logger::installQtMessageHandler()
{
    // Made first, so the handler never runs inside the logger's own construction.
    share();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const char* category = context.category ? context.category : "qt";
        switch (type) {
        case QtDebugMsg:
            IM_Logger::share().logDebug("[%s] %s", category, qUtf8Printable(message));
            break;
        case QtInfoMsg:
            // The message is an argument and not the format, so percent signs in it are not read
            // as conversions.
            IM_Logger::share().logInfo("[%s] %s", category, qUtf8Printable(message));
            break;
        case QtWarningMsg:
        case QtCriticalMsg:
        case QtFatalMsg:
            IM_Logger::share().logError("[%s] %s", category, qUtf8Printable(message));
            break;
        }
        // The handler ends the process itself after a fatal message, once the line has been
        // flushed.
        if (type == QtFatalMsg) {
            IM_Logger::share().flush();
            std::abort();
        }
    });
}

// Keeps the pointer, not a copy: the name must outlive the scope, as `__func__` and string
// literals do.
IM_ScopedEnterLeave::IM_ScopedEnterLeave(const char* name) : m_name(name)
{
    IM_Logger::share().logInfo("%s Enter", m_name);
}

IM_ScopedEnterLeave::~IM_ScopedEnterLeave()
{
    IM_Logger::share().logInfo("%s Leave", m_name);
}
