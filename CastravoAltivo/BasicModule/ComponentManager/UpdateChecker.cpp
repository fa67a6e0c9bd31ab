/*
 * Plans, runs and reports version checks. A changed setting or a finished automatic check leads to
 * schedule(), which computes m_due; arm() then walks the timer towards it and starts
 * automaticCheck() when the time has come. Automatic and manual checks share fetch(), which sends
 * the request on a pool thread and returns the answer through the main queue. Only the automatic
 * path stores the check time and changes the plan.
 */
#include "BasicModule/ComponentManager/UpdateChecker.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/SecretRedaction.h"
#include "MainModule/AppEntry/AppIdentity.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kRequestTimeoutMs = 20000;

QUrl feedUrl()
{
    return QUrl(InfoPlist::valueForKey(kInfoPlistUpdateFeedURL).toString());
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // The timer leads back to arm(), not straight to a check, since one timeout may be just one
    // step of a longer wait.
    connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::arm);
}

void UpdateChecker::setAutomaticallyChecksForUpdates(bool automatic)
{
    m_automatic = automatic;
    schedule();
}

void UpdateChecker::setUpdateCheckInterval(int64_t seconds)
{
    // Anything shorter than an hour is raised to an hour: 60 becomes 3600.
    m_intervalSeconds = std::max<int64_t>(seconds, 3600);
    schedule();
}

// Plans from scratch: the old timer and due time are dropped first, so every early return leaves
// nothing armed.
void UpdateChecker::schedule()
{
    m_timer.stop();
    m_due = QDateTime();
    if (!m_automatic) {
        return;
    }
    if (!GolobFun::isSecureOrLoopback(feedUrl())) {
        IM_Logger::share().logInfo("No update feed is set up: no automatic update checks.");
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime last = UserDefaults::standard().objectForKey(kLastCheckKey).toDateTime();
    // A last check in the future (a clock set back) counts as none.
    QDateTime due = last.isValid() && last <= now ? last.addSecs(m_intervalSeconds) : now;
    // With a daily interval, a check 3 hours ago makes the next one due in 21 hours. One 5 days
    // ago gives a time already past, which is moved to 60 seconds from now.
    due = std::max(due, now.addSecs(kFirstCheckDelaySeconds));
    if (m_retryAfter.isValid()) {
        due = std::max(due, m_retryAfter);
    }
    m_due = due;
    arm();
}

void UpdateChecker::arm()
{
    if (!m_due.isValid()) {
        return;
    }
    // The wait is measured anew against the clock at each step, so timer inaccuracy doesn't add
    // up. An interval of 30 days is walked in steps of at most 86400 seconds.
    const int64_t wait = QDateTime::currentDateTimeUtc().secsTo(m_due);
    if (wait <= 0) {
        automaticCheck();
        return;
    }
    m_timer.start(std::chrono::milliseconds(std::min(wait, kStepSeconds) * 1000));
}

int UpdateChecker::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // value() gives an empty text past the end of the list, which reads as 0: "1.2" equals
        // "1.2.0". Parts compare as numbers, so "1.10" is newer than "1.9".
        const int x = left.value(i).toInt();
        const int y = right.value(i).toInt();
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

UpdateChecker::Answer UpdateChecker::answerFor(int status, const QByteArray& body, const QString& version)
{
    Answer answer;
    const QString offered = QJsonDocument::fromJson(body).object().value(QStringLiteral("version")).toString();
    static const QRegularExpression kVersion(QStringLiteral("^[0-9]+(\\.[0-9]+){0,3}$"));
    // A body that is not a JSON object, or has no version text, yields an empty string and fails
    // the pattern too. Accepted are one to four numbers joined by dots; everything else keeps the
    // default result, Failed, with no version.
    if (status != 200 || !kVersion.match(offered).hasMatch()) {
        return answer;
    }
    answer.version = offered;
    answer.result = compareVersions(offered, version) > 0 ? Result::Newer : Result::UpToDate;
    return answer;
}

void UpdateChecker::fetch(std::function<void(const Answer&)> done)
{
    const QUrl feed = feedUrl();
    if (!GolobFun::isSecureOrLoopback(feed)) {
        IM_Logger::share().logInfo("No update feed is set up (or it is not https).");
        // Queued rather than called directly, so `done` runs after fetch() has returned on this
        // path as well.
        MainQueue::async([done] { done(Answer{Result::NotSetUp, QString()}); });
        return;
    }
    // The task captures the address and the callback by value and not `this`, so the checker may
    // be destroyed while the request runs.
    QThreadPool::globalInstance()->start([feed, done] {
        const GolobFun::FinalUrlAnswer reply = GolobFun::requestFinalUrl(feed, kRequestTimeoutMs);
        const Answer answer = answerFor(reply.status, reply.body, AppIdentity::version());
        IM_Logger::share().logInfo("update feed %s: %d %s", qUtf8Printable(SecretRedaction::forLog(feed.toString())),
                                   reply.status, qUtf8Printable(answer.version));
        MainQueue::async([done, answer] { done(answer); });
    });
}

void UpdateChecker::automaticCheck()
{
    m_timer.stop();
    m_due = QDateTime(); // none while this one is asked
    // The answer can arrive after the checker is gone; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<UpdateChecker> self(this);
    fetch([self](const Answer& answer) {
        if (!self) {
            return;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Only a usable answer moves the stored time. Failed and NotSetUp leave it alone and set a
        // retry time instead.
        if (answer.result == Result::Newer || answer.result == Result::UpToDate) {
            UserDefaults::standard().setObject(now, kLastCheckKey);
            self->m_retryAfter = QDateTime();
        } else {
            // With an interval of a week the retry comes after a day, with an interval of an hour
            // after that hour.
            self->m_retryAfter = now.addSecs(std::min(kRetrySeconds, self->m_intervalSeconds));
        }
        // The next check is planned before the message box, which waits for the user's choice;
        // otherwise an unanswered box would hold back the schedule.
        self->schedule();
        if (answer.result == Result::Newer) {
            emit self->newerVersionFound(answer.version);
            showAnswer(answer);
        }
    });
}

void UpdateChecker::checkForUpdates()
{
    // Neither the stored check time nor m_due is touched, so a manual check doesn't postpone the
    // automatic one.
    fetch([](const Answer& answer) { showAnswer(answer); });
}

void UpdateChecker::showAnswer(const Answer& answer)
{
    QWidget* window = ApplicationAppMainWindow::applicationMainWindow();
    // Without a main window the message boxes get an empty rectangle.
    const QRect parent = window ? window->frameGeometry() : QRect();
    switch (answer.result) {
    case Result::Newer:
        if (MGMessageBox::questionTitleDefaultButton(tr("Castravo Altivo %1 is available.").arg(answer.version),
                                                     tr("Check for Updates"), tr("Product Page"), tr("Later"), QImage(),
                                                     parent) == 1) {
            CommonFunUI::openMainBundleURLForKey(kInfoPlistProductPageURL);
        }
        break;
    case Result::UpToDate:
        MGMessageBox::messageTitleNote(tr("Castravo Altivo is up to date."), tr("Check for Updates"),
                                       tr("Version %1 is the newest.").arg(AppIdentity::version()), tr("OK"), QImage(),
                                       parent);
        break;
    case Result::Failed:
        MGMessageBox::warning(tr("The update check failed."), tr("Check for Updates"),
                              tr("Check your network connection and try again later."), tr("OK"), QImage(), parent);
        break;
    case Result::NotSetUp:
        MGMessageBox::messageTitleNote(tr("Update checks are not set up in this build."), tr("Check for Updates"),
                                       QString(), tr("OK"), QImage(), parent);
        break;
    }
}
