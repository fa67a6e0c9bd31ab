#include "Basterra/IM_Logger.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kMaxFileBytes = 5 * 1024 * 1024;
constexpr size_t kKeptFiles = 3;

std::string formatMessage(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0) {
        return format;
    }
    if (size_t(needed) < sizeof small) {
        return std::string(small, size_t(needed));
    }
    std::string text(size_t(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(needed));
    return text;
}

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

    std::shared_ptr<spdlog::logger> current() const
    {
        QMutexLocker lock(&mutex);
        return logger;
    }

    void write(spdlog::level::level_enum level, const char* format, va_list args) const
    {
        const std::string text = formatMessage(format, args);
        if (auto target = current()) {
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
            IM_Logger::share().logInfo("[%s] %s", category, qUtf8Printable(message));
            break;
        case QtWarningMsg:
        case QtCriticalMsg:
        case QtFatalMsg:
            IM_Logger::share().logError("[%s] %s", category, qUtf8Printable(message));
            break;
        }
        if (type == QtFatalMsg) {
            IM_Logger::share().flush();
            std::abort();
        }
    });
}

IM_ScopedEnterLeave::IM_ScopedEnterLeave(const char* name) : m_name(name)
{
    IM_Logger::share().logInfo("%s Enter", m_name);
}

IM_ScopedEnterLeave::~IM_ScopedEnterLeave()
{
    IM_Logger::share().logInfo("%s Leave", m_name);
}
