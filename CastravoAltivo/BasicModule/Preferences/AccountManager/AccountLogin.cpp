/*
 * Runs login checks on a small thread pool and turns the engine's numeric result into one success
 * or failure report. enqueue hands a check to the pool, start calls the registered checker, and
 * notifyFromCompletion settles the status and tells the delegate. Cancelling only changes the
 * atomic status, which is tested before the call, after it and once more when the result is
 * recorded.
 */
#include "BasicModule/Preferences/AccountManager/AccountLogin.h"

#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"

#include "Basterra/IM_Logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

namespace {

QMutex& checkerMutex()
{
    static QMutex mutex;
    return mutex;
}

// Read and write the slot only with checkerMutex held.
std::shared_ptr<IAccountChecker>& checkerSlot()
{
    static std::shared_ptr<IAccountChecker> checker;
    return checker;
}

std::atomic<uint64_t> nextIdentity{1};

} // namespace

AccountLogin::AccountLogin(const QString& user, const QString& password, const QString& domain,
                           std::weak_ptr<AccountLoginDelegate> delegate)
    : m_user(user), m_password(password), m_domain(domain), m_delegate(std::move(delegate)), m_identity(nextIdentity++)
{
}

void AccountLogin::setChecker(std::shared_ptr<IAccountChecker> checker)
{
    QMutexLocker lock(&checkerMutex());
    checkerSlot() = std::move(checker);
}

int32_t AccountLogin::siteCode(const QString& domain)
{
    if (domain == kDomainYouTube) {
        return 0;
    }
    if (domain == kDomainLynda) {
        return 1;
    }
    if (domain == kDomainFacebook) {
        return 2;
    }
    if (domain == kDomainNicovideo) {
        return 3;
    }
    if (domain == kDomainVimeo) {
        return 4;
    }
    return 0;
}

QThreadPool* AccountLogin::queue()
{
    // Deliberately never destroyed: a pool's destructor waits for its threads, and a check may
    // block for as long as the engine takes.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return pool;
}

void AccountLogin::enqueue(const std::shared_ptr<AccountLogin>& login)
{
    // The captured shared pointer keeps the check alive until start returns, even if the sheet has
    // dropped its own.
    queue()->start([login] { login->start(); });
}

void AccountLogin::start()
{
    if (isCancelled()) {
        return;
    }
    std::shared_ptr<IAccountChecker> checker;
    {
        // Only the pointer is copied under the lock; the blocking call runs outside it, so
        // setChecker never waits for a check.
        QMutexLocker lock(&checkerMutex());
        checker = checkerSlot();
    }
    // Only 0 means accepted, so a check without a checker ends as failed.
    int32_t result = -1;
    if (checker) {
        result = checker->checkAccount(m_user, m_password, siteCode(m_domain));
    } else {
        IM_Logger::share().logError("AccountLogin: no download engine is registered to check an account of %s",
                                    qUtf8Printable(m_domain));
    }
    if (isCancelled()) {
        return;
    }
    notifyFromCompletion(result == 0);
}

void AccountLogin::notifyFromCompletion(bool success)
{
    int32_t expected = Created;
    // The exchange succeeds only from Created, so a cancel that lands after the last test in start
    // still wins and the delegate hears nothing.
    if (!m_status.compare_exchange_strong(expected, success ? Succeeded : Failed)) {
        return; // cancelled meanwhile
    }
    if (const std::shared_ptr<AccountLoginDelegate> delegate = m_delegate.lock()) {
        delegate->accountLoginDidFinishWithSuccess(this, success);
    }
}
