#pragma once

#include "BasicModule/Preferences/AccountManager/AccountLoginDelegate.h"
#include "BasicModule/Preferences/AccountManager/IAccountChecker.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class QThreadPool;

// One login check of a download site: `start` asks the registered checker (blocking, on a worker
// thread) and reports to the delegate unless cancelled meanwhile. `cancel` may come from any
// thread; it is read after the engine call, so a late answer is dropped.
class AccountLogin {
public:
    enum Status : int32_t { Created = 0, Succeeded = 2, Cancelled = 3, Failed = 4 };

    // The delegate is not owned; it is called only while it still exists.
    AccountLogin(const QString& user, const QString& password, const QString& domain,
                 std::weak_ptr<AccountLoginDelegate> delegate);

    void start();
    void cancel() { m_status = Cancelled; }
    bool isCancelled() const { return m_status == Cancelled; }
    bool isFinished() const { return m_status != Created; }
    int32_t status() const { return m_status; }
    // A number no other check of this process has.
    uint64_t identity() const { return m_identity; }
    QString domain() const { return m_domain; }

    // The engine's check; none until the download engine registers one, and then every check
    // fails with a log line. Thread-safe.
    static void setChecker(std::shared_ptr<IAccountChecker> checker);
    // YouTube 0, Lynda 1, Facebook 2, Niconico 3, Vimeo 4; any other domain 0.
    static int32_t siteCode(const QString& domain);
    // The pool checks run on: never waited for, so quitting never waits on a check.
    static QThreadPool* queue();
    // Runs `login` on the queue.
    static void enqueue(const std::shared_ptr<AccountLogin>& login);

private:
    void notifyFromCompletion(bool success);

    QString m_user;
    QString m_password;
    QString m_domain;
    std::weak_ptr<AccountLoginDelegate> m_delegate;
    std::atomic<int32_t> m_status{Created};
    uint64_t m_identity;
};
