#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

// Looks for a newer version: a small JSON feed ({"version": "x.y.z"}) at the Info.plist's
// "UpdateFeedURL" (https, or http to this machine for tests). It only looks: Debian's packages
// replace the program, so nothing is ever downloaded or run. Automatic checks run on a timer from
// the last check, which is stored. GUI thread; the request itself runs on a worker thread.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class Result { Newer, UpToDate, Failed };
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

    // Negative, zero or positive as `a` is older, equal or newer than `b`, number by number.
    static int compareVersions(const QString& a, const QString& b);
    // The answer of a feed body for the running `version`.
    static Answer answerFor(int status, const QByteArray& body, const QString& version);

signals:
    // An automatic check found a newer version.
    void newerVersionFound(const QString& version);

private:
    void schedule();
    void automaticCheck();

    bool m_automatic = false;
    int64_t m_intervalSeconds = 86400;
    QTimer m_timer;
};
