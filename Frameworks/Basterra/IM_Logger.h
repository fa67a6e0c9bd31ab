#pragma once

#include <QString>

#include <memory>

namespace spdlog {
class logger;
}

// The product's log: one line per message with time and level, written to a rotating file
// ("<state dir>/logs/<name>.log" unless set otherwise). Thread-safe: any thread may log.
// Formats are printf-style; pass QStrings as qUtf8Printable(text). Never log secrets.
class IM_Logger {
public:
    static IM_Logger& share();

    void logInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void logError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Moves the log to `path` (created with its folder when missing); false leaves the log where
    // it was.
    bool setLogFilePath(const QString& path);
    QString logFilePath() const;
    // The default file of a product log name: "<state dir>/logs/<name>.log".
    static QString defaultLogFilePath(const QString& logName);

    void flush();

    // Routes Qt's own messages (qWarning and friends, used by the platform layer) into this log.
    static void installQtMessageHandler();

    IM_Logger(const IM_Logger&) = delete;
    IM_Logger& operator=(const IM_Logger&) = delete;

private:
    IM_Logger();
    ~IM_Logger();

    struct Impl;
    std::unique_ptr<Impl> d;
};

// Logs "<name> Enter" when made and "<name> Leave" when the scope ends, for the engine-facing
// methods whose traces the product keeps.
class IM_ScopedEnterLeave {
public:
    explicit IM_ScopedEnterLeave(const char* name);
    ~IM_ScopedEnterLeave();
    IM_ScopedEnterLeave(const IM_ScopedEnterLeave&) = delete;
    IM_ScopedEnterLeave& operator=(const IM_ScopedEnterLeave&) = delete;

private:
    const char* m_name;
};

#define IM_LOG_ENTER_LEAVE() IM_ScopedEnterLeave imEnterLeave_(__func__)
