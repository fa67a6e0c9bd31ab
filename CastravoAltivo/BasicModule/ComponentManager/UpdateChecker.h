#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

// Looks for a newer version: a small JSON feed ({"version": "x.y.z"}) at the Info.plist's
// "UpdateFeedURL" (https, or http to this machine for tests). It only looks: Debian's packages
// replace the program, so nothing is ever downloaded or run. Automatic checks run one interval
// after the last answered check, which is stored; a check without an answer is asked again a day
// later (or one interval, when that is shorter); without a feed none is armed. A newer version
// found either way is shown in the same message box. GUI thread; the request itself runs on a
// worker thread.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Result { Newer, UpToDate, Failed, NotSetUp };
    struct Answer {
        Result result = Result::Failed;
        QString version; // the feed's version when it was read
    };

    static inline const QString kLastCheckKey = QStringLiteral("UpdateLastCheckTime");

    explicit UpdateChecker(QObject* parent = nullptr);

    bool automaticallyChecksForUpdates() const { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool automatic);
    int64_t updateCheckInterval() const { return m_intervalSeconds; }
    void setUpdateCheckInterval(int64_t seconds);

    // Asks the feed; `done` runs on the GUI thread.
    void fetch(std::function<void(const Answer&)> done);
    // The manual check: asks at once and shows the answer in a message box.
    void checkForUpdates();
    // What the timer runs: asks the feed, stores the time of an answer, shows a newer version,
    // and arms the next check.
    void automaticCheck();
    // When the next automatic check is due; invalid while none is armed or one is being asked.
    QDateTime nextCheckTime() const { return m_due; }
    bool isArmed() const { return m_timer.isActive(); }
    int armedStepMs() const { return m_timer.interval(); }

    // A QTimer holds an int of milliseconds (24.8 days): longer waits are armed in steps of a day.
    static constexpr int64_t kStepSeconds = 86400;
    static constexpr int64_t kRetrySeconds = 86400;
    static constexpr int64_t kFirstCheckDelaySeconds = 60; // not in the middle of the start

    // Negative, zero or positive as `a` is older, equal or newer than `b`, number by number.
    static int compareVersions(const QString& a, const QString& b);
    // The answer of a feed body for the running `version`.
    static Answer answerFor(int status, const QByteArray& body, const QString& version);

signals:
    // An automatic check found a newer version.
    void newerVersionFound(const QString& version);

private:
    void schedule();
    // Arms the timer for the next step towards m_due; at the due time the check runs.
    void arm();
    static void showAnswer(const Answer& answer);

    bool m_automatic = false;
    int64_t m_intervalSeconds = 86400;
    QDateTime m_due;
    QDateTime m_retryAfter; // after a check that got no answer
    QTimer m_timer;
};
