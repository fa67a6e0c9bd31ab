// The login check with a fake engine: the site code sent, and the cancel before and during the call.

#include "BasicModule/Preferences/AccountManager/AccountLogin.h"
#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// An engine that records its calls and, when asked to, holds each call until released.
class FakeEngine : public IAccountChecker {
public:
    // Records the call and wakes waitEntered before it waits itself. Waiting on the condition
    // gives up the lock, which lets release and waitEntered take it while the call is held.
    // Without a hold it answers at once.
    int32_t checkAccount(const QString& user, const QString& password, int32_t siteCode) override
    {
        std::unique_lock lock(mutex);
        calls.push_back({user, password, siteCode});
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !hold; });
        return answer;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        hold = false;
        changed.notify_all();
    }
    // Tests a flag rather than relying on the notification, so it also works when the call came in
    // first. After 30 seconds without a call it gives false, and the test fails instead of
    // hanging.
    bool waitEntered()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
    }

    struct Call {
        QString user, password;
        int32_t site;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool hold = false;
    bool entered = false;
    int32_t answer = 0;
};

// Keeps the login's identity instead of its pointer, so the entries remain valid after the login
// is gone.
struct Recorder : AccountLoginDelegate {
    void accountLoginDidFinishWithSuccess(AccountLogin* login, bool success) override
    {
        answers.push_back({login->identity(), success});
    }
    std::vector<std::pair<uint64_t, bool>> answers;
};

class AccountLoginCheck : public ::testing::Test {
protected:
    void SetUp() override { AccountLogin::setChecker(engine); }
    void TearDown() override { AccountLogin::setChecker(nullptr); }
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(AccountLoginCheck, EachDomainIsSentWithItsSiteCodeAndTheAnswerDecidesTheStatus)
{
    // A domain that is not in the list is sent as 0, the same code as YouTube. Both 1 and -1 mean
    // failure, as only 0 is a success.
    const struct {
        QString domain;
        int32_t code;
        int32_t answer;
        int32_t status;
    } cases[] = {{kDomainYouTube, 0, 0, AccountLogin::Succeeded},
                 {kDomainLynda, 1, 0, AccountLogin::Succeeded},
                 {kDomainFacebook, 2, 1, AccountLogin::Failed},
                 {kDomainNicovideo, 3, 0, AccountLogin::Succeeded},
                 {kDomainVimeo, 4, -1, AccountLogin::Failed},
                 {QStringLiteral("example.org"), 0, 0, AccountLogin::Succeeded}};
    for (const auto& c : cases) {
        engine->calls.clear();
        recorder->answers.clear();
        engine->answer = c.answer;
        AccountLogin login(QStringLiteral("u"), QStringLiteral(" p "), c.domain, recorder);
        // Runs the check on the calling thread, so the call and the answer can be examined on the
        // very next lines without waiting.
        login.start();
        ASSERT_EQ(engine->calls.size(), 1u) << qPrintable(c.domain);
        EXPECT_EQ(engine->calls[0].site, c.code) << qPrintable(c.domain);
        EXPECT_EQ(engine->calls[0].password, QStringLiteral(" p "));
        EXPECT_EQ(login.status(), c.status);
        ASSERT_EQ(recorder->answers.size(), 1u);
        EXPECT_EQ(recorder->answers[0].second, c.answer == 0);
    }
}

TEST_F(AccountLoginCheck, ACancelBeforeTheStartNeverCallsTheEngine)
{
    AccountLogin login(QStringLiteral("u"), QStringLiteral("p"), kDomainVimeo, recorder);
    login.cancel();
    // Starting a cancelled login must leave its status alone and tell the delegate nothing.
    login.start();
    EXPECT_TRUE(engine->calls.empty());
    EXPECT_TRUE(recorder->answers.empty());
    EXPECT_EQ(login.status(), AccountLogin::Cancelled);
}

TEST_F(AccountLoginCheck, ACancelDuringTheCallDropsTheAnswer)
{
    // Set before the login is queued, or the worker could finish before the cancel.
    engine->hold = true;
    auto login = std::make_shared<AccountLogin>(QStringLiteral("u"), QStringLiteral("p"), kDomainVimeo, recorder);
    AccountLogin::enqueue(login);
    // Makes sure that the cancel lands during the engine call. The engine is released only
    // afterwards, so its successful answer comes back to a login that is already cancelled.
    ASSERT_TRUE(engine->waitEntered());
    login->cancel();
    engine->release();
    ASSERT_TRUE(AccountLogin::queue()->waitForDone(30000));
    EXPECT_TRUE(recorder->answers.empty());
    EXPECT_EQ(login->status(), AccountLogin::Cancelled);
    // A cancelled login still counts as finished once its run is over.
    EXPECT_TRUE(login->isFinished());
}

TEST_F(AccountLoginCheck, WithoutAnEngineTheCheckFails)
{
    AccountLogin::setChecker(nullptr);
    AccountLogin login(QStringLiteral("u"), QStringLiteral("p"), kDomainVimeo, recorder);
    login.start();
    // The missing engine is reported to the delegate as a failure, so whoever waits for the answer
    // still gets one.
    ASSERT_EQ(recorder->answers.size(), 1u);
    EXPECT_FALSE(recorder->answers[0].second);
}
