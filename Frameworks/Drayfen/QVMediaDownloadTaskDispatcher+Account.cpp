/*
 * Checks a user name and password by letting the download tool open a page that needs a login.
 * checkAccount() runs the tool as a child process, waits for it and turns its exit code and error
 * text into one of the account results. It blocks throughout, so it belongs on a worker thread.
 */
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"

#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"
#include "Drayfen/SecretFile.h"
#include "Drayfen/YtdlpCommand.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QProcess>

using namespace DrayfenConstants;

namespace {

// The log message for a timeout names 30 s in words, so change both together.
constexpr int kLoginCheckMs = 30000;

} // namespace

// ---- the login check ----

QString QVMediaDownloadTaskDispatcher::loginTestPage(int32_t site)
{
    // A page each site only shows to a signed-in user.
    switch (site) {
    case 1:
        return QStringLiteral("https://www.lynda.com/home/Account/");
    case 2:
        return QStringLiteral("https://www.facebook.com/me");
    case 3:
        return QStringLiteral("https://www.nicovideo.jp/my/history");
    case 4:
        return QStringLiteral("https://vimeo.com/settings");
    // Any number not listed above, 0 included, is checked against YouTube.
    default:
        return QStringLiteral("https://www.youtube.com/feed/history");
    }
}

int32_t QVMediaDownloadTaskDispatcher::checkAccount(const QString& user, const QString& password, int32_t site)
{
    // Without an application object there is no window to block, so the thread is not tested then.
    if (QCoreApplication::instance() != nullptr && MainQueue::isMainThread()) {
        IM_Logger::share().logError("Drayfen: checkAccount refused on the GUI thread, where it would block the window");
        return kAccountWrongThread;
    }
    const QString refusal = toolRefusal();
    if (!refusal.isEmpty()) {
        IM_Logger::share().logError("Drayfen: %s", qUtf8Printable(refusal));
        return kAccountToolMissing;
    }
    // The password reaches the tool through this file, and the arguments carry only its path,
    // since other users may be able to read a command line. The object stays in scope until the
    // process has ended, as the tool reads the file after it starts.
    SecretFile config;
    if (!config.write(SecretFile::accountConfigContent(user, password))) {
        IM_Logger::share().logError("Drayfen: the account cannot be handed to the tool: no private runtime folder");
        return kAccountToolMissing;
    }
    QProcess process;
    process.start(m_nimbrel, YtdlpCommand::loginCheckArguments(loginTestPage(site), config.path()));
    if (!process.waitForStarted(5000)) {
        IM_Logger::share().logError("Drayfen: the download tool cannot be started: %s",
                                    qUtf8Printable(process.errorString()));
        return kAccountToolMissing;
    }
    if (!process.waitForFinished(kLoginCheckMs)) {
        // The second wait lets the killed process be collected before QProcess is destroyed. With
        // the 5 s for starting and the 30 s for the answer, the waits add up to about 36 s at
        // worst.
        process.kill();
        process.waitForFinished(1000);
        IM_Logger::share().logInfo("Drayfen: the login check got no answer in 30 s");
        return kAccountNetworkFailure;
    }
    // The exit code means something only after a normal exit, so a crash is not taken for success.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return kAccountAccepted;
    }
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // An answer from the site, even an error page, means the network worked.
    if (errors.contains(QLatin1String("HTTP Error"))) {
        return kAccountRefused;
    }
    // Searched only after "HTTP Error", because the tool can report both in one line, as in
    // "Unable to download webpage: HTTP Error 403", and that is an answer from the site.
    static const QStringList network = {
        QStringLiteral("Unable to download webpage"), QStringLiteral("urlopen error"),
        QStringLiteral("Connection refused"),         QStringLiteral("timed out"),
        QStringLiteral("Name or service not known"),  QStringLiteral("Temporary failure in name resolution"),
        QStringLiteral("Network is unreachable"),     QStringLiteral("Failed to establish a new connection"),
        QStringLiteral("getaddrinfo failed"),         QStringLiteral("Connection reset"),
    };
    for (const QString& sign : network) {
        if (errors.contains(sign, Qt::CaseInsensitive)) {
            return kAccountNetworkFailure;
        }
    }
    // Whatever is not recognised counts as refused, so a network message with new wording ends
    // here until it is added to the list.
    return kAccountRefused;
}
