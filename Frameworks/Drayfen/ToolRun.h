#pragma once

#include "Drayfen/AccountSource.h"
#include "Drayfen/SecretFile.h"
#include "Drayfen/YtdlpCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// One run of the download tool for a task: a QProcess started with an argument list (never a
// shell), the secret files it reads, and its error output written to the task's core log with
// the secrets taken out. GUI thread only. Going away ends a process that still runs; the
// handlers are not called after that.
class ToolRun {
public:
    struct Handlers {
        std::function<void(const QByteArray& chunk)> output;
        std::function<void(int exitCode, bool crashed)> finished;
        std::function<void(const QString& reason)> failedToStart;
    };

    explicit ToolRun(const QString& logFileID);
    ~ToolRun();
    ToolRun(const ToolRun&) = delete;
    ToolRun& operator=(const ToolRun&) = delete;

    // Writes the cookies and the account into private files and answers the options naming
    // them; what could not be handed over is said in `notes`.
    YtdlpCommand::Credentials handOver(const QString& cookies, const QString& host,
                                       const std::optional<AccountSource::Account>& account, const QString& browser,
                                       QStringList* notes);
    QStringList secrets() const { return m_secrets; }

    // A handler may destroy this object; it is the last thing the run does for that signal.
    void start(const QString& program, const QStringList& arguments, Handlers handlers);
    // The error output so far, line by line, secrets taken out.
    QStringList errorLines() const { return m_errorLines; }
    QByteArray readOutput();

    void kill();
    // SIGTERM, so the tool closes its partial files; SIGKILL when it has not ended after `killAfterMs`.
    void terminate(int killAfterMs);
    // False when the process had to be killed at the end of `ms`.
    bool waitForFinished(int ms);

private:
    QString m_logFileID;
    QStringList m_secrets;
    QStringList m_errorLines;
    std::unique_ptr<SecretFile> m_cookieFile;
    std::unique_ptr<SecretFile> m_configFile;
    QProcess* m_process = nullptr;
};
