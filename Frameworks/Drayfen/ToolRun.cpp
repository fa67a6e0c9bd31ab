/*
 * Runs one external process and redacts the handed-over secrets from the error lines it keeps.
 * handOver comes before start: it puts cookies and account into private files, notes them for
 * redaction and returns the paths for the argument list. start then wires the signals: standard
 * output goes to the caller's handler unchanged, while error output is logged and collected line
 * by line. terminate asks first and kills after a delay, whereas waitForFinished blocks the
 * caller.
 */
#include "Drayfen/ToolRun.h"

#include "Drayfen/CoreLog.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

ToolRun::ToolRun(const QString& logFileID) : m_logFileID(logFileID) {}

ToolRun::~ToolRun()
{
    if (m_process == nullptr) {
        return;
    }
    // The signal handlers capture this object, so they are cut off before the kill and the wait,
    // which could otherwise call them during destruction.
    m_process->disconnect();
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    // Later: this may run inside one of the process's own signals.
    m_process->deleteLater();
}

YtdlpCommand::Credentials ToolRun::handOver(const QString& cookies, const QString& host,
                                            const std::optional<AccountSource::Account>& account,
                                            const QString& browser, QStringList* notes)
{
    YtdlpCommand::Credentials credentials;
    if (!cookies.isEmpty()) {
        m_secrets << CoreLog::cookieSecrets(cookies);
        // Held as a member because a SecretFile deletes its file when destroyed, and the tool has
        // yet to read it when this method returns.
        m_cookieFile = std::make_unique<SecretFile>();
        if (m_cookieFile->write(SecretFile::cookieFileContent(cookies, host))) {
            credentials.cookieFile = m_cookieFile->path();
        } else {
            notes->append(
                QStringLiteral("The cookies are not used: there is no private runtime folder to hand them over."));
        }
    }
    if (account) {
        m_secrets << account->password;
        m_configFile = std::make_unique<SecretFile>();
        if (m_configFile->write(SecretFile::accountConfigContent(account->user, account->password))) {
            credentials.configFile = m_configFile->path();
        } else {
            notes->append(
                QStringLiteral("The stored account is not used: there is no private runtime folder to hand it "
                               "over."));
        }
    }
    credentials.browser = browser;
    return credentials;
}

void ToolRun::start(const QString& program, const QStringList& arguments, Handlers handlers)
{
    m_process = new QProcess;
    QProcess* process = m_process;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [this, handlers] { handlers.output(m_process->readAllStandardOutput()); });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [this] {
        const QByteArray text = m_process->readAllStandardError();
        CoreLog log(m_logFileID);
        log.setSecrets(m_secrets);
        log.appendOutput(text);
        for (const QByteArray& line : text.split('\n')) {
            if (!line.trimmed().isEmpty()) {
                m_errorLines.append(CoreLog::redact(QString::fromUtf8(line).trimmed(), m_secrets));
            }
        }
    });
    QObject::connect(process, &QProcess::finished, process, [this, handlers](int code, QProcess::ExitStatus status) {
        // Takes what is still buffered first, so the caller has the remaining output before it
        // hears that the process ended.
        handlers.output(m_process->readAllStandardOutput());
        handlers.finished(code, status == QProcess::CrashExit);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, handlers](QProcess::ProcessError error) {
        // Qt sends no finished signal when a start fails, so this is the only notice then; a crash
        // is left to the finished handler.
        if (error == QProcess::FailedToStart) {
            handlers.failedToStart(m_process->errorString());
        }
    });
    process->start(program, arguments);
}

QByteArray ToolRun::readOutput()
{
    return m_process != nullptr ? m_process->readAllStandardOutput() : QByteArray();
}

void ToolRun::kill()
{
    if (m_process != nullptr) {
        m_process->kill();
    }
}

void ToolRun::terminate(int killAfterMs)
{
    if (m_process == nullptr) {
        return;
    }
    m_process->terminate();
    // The process may be deleted before the timer fires; QPointer then turns null where a raw
    // pointer would dangle.
    QPointer<QProcess> process = m_process;
    QTimer::singleShot(killAfterMs, process, [process] {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
        }
    });
}

bool ToolRun::waitForFinished(int ms)
{
    if (m_process == nullptr || m_process->state() == QProcess::NotRunning) {
        return true;
    }
    if (m_process->waitForFinished(ms)) {
        return true;
    }
    // The result stays false even if the kill works, and the call can block for ms plus 500, so up
    // to 5500 ms when given 5000.
    m_process->kill();
    m_process->waitForFinished(500);
    return false;
}
