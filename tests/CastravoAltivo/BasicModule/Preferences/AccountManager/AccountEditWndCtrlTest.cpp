// The account sheet with a fake engine, driven with real keys and clicks.

#include "BasicModule/Preferences/AccountManager/AccountEditWndCtrl.h"
#include "BasicModule/Preferences/AccountManager/AccountLogin.h"
#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"
#include "BasicModule/Preferences/AccountManager/ImageResize.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"

#include "Platform/UserDefaults.h"

#include "support/TestWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>

namespace {

// Answers `answer` after `release` was called as many times as it was asked (a silent engine
// until then); records what it was sent.
class FakeEngine : public IAccountChecker {
public:
    // Called on a worker thread while the test thread goes on. The lock covers only the recording
    // and is released before the wait, so a silent call never blocks others on the mutex.
    int32_t checkAccount(const QString& user, const QString& password, int32_t siteCode) override
    {
        {
            std::lock_guard lock(mutex);
            users << user;
            passwords << password;
            sites << siteCode;
        }
        // Raised after the arguments are stored and before any waiting, so a test that sees the
        // new count knows the call is recorded and under way.
        ++calls;
        // Read once per call. Clearing the flag later does not wake a call that is already
        // waiting; that takes a permit from the gate.
        if (silent) {
            gate.acquire();
        }
        return answer;
    }
    std::mutex mutex;
    QStringList users, passwords;
    QList<int32_t> sites;
    std::atomic<int> calls{0};
    std::atomic<bool> silent{false};
    std::counting_semaphore<8> gate{0};
    std::atomic<int32_t> answer{0};
};

class AccountSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::standard().removeAllStoredObjects();
        AccountLogin::setChecker(engine);
    }
    // The order matters. New calls are told not to wait, waiting ones get permits, and the queue
    // is drained before the engine is taken away. Spare permits do no harm, as the next test has
    // its own engine.
    void TearDown() override
    {
        engine->silent = false;
        engine->gate.release(4);
        AccountLogin::queue()->waitForDone(30000);
        AccountLogin::setChecker(nullptr);
        UserDefaults::standard().removeAllStoredObjects();
    }
    // Opens a sheet for a new account without blocking, so the test can drive it afterwards. The
    // codes it ends with are collected in the fixture.
    std::unique_ptr<AccountEditWndCtrl> sheet()
    {
        auto made = std::make_unique<AccountEditWndCtrl>(nullptr, &store);
        made->runModalAsSheet(true, nullptr, [this](int code) { codes << code; });
        return made;
    }
    // Clears the field first, because an edited account fills it in and typed keys would be added
    // to that text.
    static void type(QLineEdit* field, const QString& text)
    {
        field->clear();
        QTest::keyClicks(field, text);
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    QTemporaryDir folder;
    // Must stay declared after the folder, whose path it is built from, since members are
    // initialised in order of declaration.
    AccountManager store{folder.filePath(QStringLiteral("accounts.json")), QStringLiteral("com.example.SheetTest")};
    // Empty while a sheet is still open. More than one entry for a sheet would mean that it ended
    // twice.
    QList<int> codes;
};

} // namespace

TEST_F(AccountSheet, OffersTheFourLoginSitesAndPreselectsTheLastFailedOne)
{
    // Stored before the sheet is made, so that the sheet finds it when choosing its first site.
    UserDefaults::standard().setObject(kDomainVimeo, kUDKeyLoginFailedDomain);
    auto made = sheet();
    EXPECT_EQ(made->sitePullDown()->itemTitles(), (QStringList{"Facebook", "Vimeo", "Lynda", "Niconico"}));
    EXPECT_EQ(made->domain(), kDomainVimeo);
    EXPECT_EQ(made->titleLabel()->text(), QStringLiteral("Add an account"));
}

TEST_F(AccountSheet, AnUnchangedEditEndsWithoutTheEngine)
{
    auto made = std::make_unique<AccountEditWndCtrl>(nullptr, &store);
    // The account and domain are set before the sheet runs, which makes it an edit and changes the
    // title.
    made->setAccount({{kUser, "me"}, {kPasswd, "pw"}});
    made->setDomain(kDomainLynda);
    made->runModalAsSheet(true, nullptr, [this](int code) { codes << code; });
    EXPECT_EQ(made->titleLabel()->text(), QStringLiteral("Edit Account"));
    // The spaces are trimmed before comparing, so " me " still equals the stored "me" and nothing
    // needs checking.
    type(made->userField(), QStringLiteral(" me "));
    click(made->okButton());
    EXPECT_EQ(codes, QList<int>{kSheetContinue});
    EXPECT_EQ(engine->calls, 0);
}

TEST_F(AccountSheet, BlankInputIsRefusedWithItsMessage)
{
    // The name is tested before the password, so the row with both blank reports the name. Tabs
    // count as blank too.
    const struct {
        QString user, password, message;
    } cases[] = {{QStringLiteral("   "), QStringLiteral("pw"), QStringLiteral("The username is empty")},
                 {QStringLiteral("me"), QStringLiteral("  \t "), QStringLiteral("Password error")},
                 {QString(), QString(), QStringLiteral("The username is empty")}};
    for (const auto& c : cases) {
        auto made = sheet();
        type(made->userField(), c.user);
        type(made->securePasswordField(), c.password);
        click(made->okButton());
        EXPECT_EQ(made->tipsLabel()->text(), c.message);
        EXPECT_TRUE(made->tipsLabel()->isVisible());
    }
    EXPECT_EQ(engine->calls, 0);
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(AccountSheet, WhatIsCheckedIsWhatIsKeptTheNameTrimmedThePasswordAsTyped)
{
    auto made = sheet();
    type(made->userField(), QStringLiteral("  someone  "));
    type(made->securePasswordField(), QStringLiteral(" secret "));
    click(made->revealButton());
    // Revealing swaps in a plain field that must carry over the typed text, spaces included.
    EXPECT_TRUE(made->plainPasswordField()->isVisible());
    EXPECT_EQ(made->plainPasswordField()->text(), QStringLiteral(" secret "));
    click(made->okButton());
    // Disabled as soon as the check starts, so a second click cannot begin another one while the
    // answer is pending.
    EXPECT_FALSE(made->okButton()->isEnabled());
    ASSERT_TRUE(TestWait::until([&] { return !codes.isEmpty(); }, 30000));
    EXPECT_EQ(codes, QList<int>{kSheetContinue});
    EXPECT_EQ(engine->users, QStringList{"someone"});
    EXPECT_EQ(engine->passwords, QStringList{" secret "});
    EXPECT_EQ(made->account().value(kUser).toString(), QStringLiteral("someone"));
    EXPECT_EQ(made->account().value(kPasswd).toString(), QStringLiteral(" secret "));
}

TEST_F(AccountSheet, AnAccountTheStoreCannotKeepKeepsTheSheetOpenWithTheReason)
{
    auto made = sheet();
    QStringList tried;
    // Replaces the normal saving with one that fails with a reason. It is reached only because the
    // engine accepts the account first, its default answer being 0.
    made->setSaver([&](const QVariantMap& account, const QString& domain, QString* error) {
        tried << account.value(kUser).toString() + QLatin1Char('@') + domain;
        *error = QStringLiteral("No keyring answers, so the account was not saved.");
        return false;
    });
    type(made->userField(), QStringLiteral("me"));
    type(made->securePasswordField(), QStringLiteral("pw"));
    click(made->okButton());
    ASSERT_TRUE(TestWait::until([&] { return !tried.isEmpty(); }, 30000));
    // No site was chosen and SetUp cleared the last failed one, so the first site in the list is
    // used.
    EXPECT_EQ(tried, QStringList{QStringLiteral("me@") + kDomainFacebook});
    EXPECT_EQ(made->tipsLabel()->text(), QStringLiteral("No keyring answers, so the account was not saved."));
    EXPECT_TRUE(made->okButton()->isEnabled());
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_FALSE(made->saved());
}

TEST_F(AccountSheet, ARefusalKeepsTheSheetOpen)
{
    // Any answer other than 0 is a refusal; this is set before the click because the worker may
    // read it immediately.
    engine->answer = 1;
    auto made = sheet();
    type(made->userField(), QStringLiteral("me"));
    type(made->securePasswordField(), QStringLiteral("wrong"));
    click(made->okButton());
    // A refusal produces no code to wait for, so the test waits for the OK button, which the click
    // disabled, to come back.
    ASSERT_TRUE(TestWait::until([&] { return made->okButton()->isEnabled(); }, 30000));
    EXPECT_EQ(made->tipsLabel()->text(), QStringLiteral("Login failed, please check your account and try again."));
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(AccountSheet, ASilentEngineTimesOutAndItsLateAnswerChangesNothing)
{
    engine->silent = true;
    auto made = sheet();
    // Short enough to expire while the engine is still held at the gate.
    made->setTimeoutMs(50);
    type(made->userField(), QStringLiteral("me"));
    type(made->securePasswordField(), QStringLiteral("pw"));
    click(made->okButton());
    ASSERT_TRUE(TestWait::until([&] { return made->tipsLabel()->text() == QStringLiteral("Login timed out"); }, 30000));
    EXPECT_TRUE(made->okButton()->isEnabled());
    EXPECT_TRUE(made->cancelButton()->isEnabled());
    engine->silent = false;
    // One permit lets the one waiting call return its success, long after the sheet gave up on it.
    engine->gate.release();
    ASSERT_TRUE(AccountLogin::queue()->waitForDone(30000));
    QTest::qWait(50); // let a queued answer arrive, if any were sent
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(made->tipsLabel()->text(), QStringLiteral("Login timed out"));

    // The sheet is still usable after the timeout and the late answer: Cancel ends it once with
    // the stop code.
    click(made->cancelButton());
    EXPECT_EQ(codes, QList<int>{kSheetStop});
}

// Escape and the close box during a check end the sheet as Cancel does: the check is cancelled,
// its late success stores nothing, and the sheet ends once, with its cancel code.
TEST_F(AccountSheet, EscapeOrTheCloseBoxDuringACheckCancelsIt)
{
    const struct {
        const char* name;
        std::function<void(AccountEditWndCtrl&)> dismiss;
    } ways[] = {
        {"Escape", [](AccountEditWndCtrl& made) { QTest::keyClick(made.userField(), Qt::Key_Escape); }},
        {"the close box", [](AccountEditWndCtrl& made) { EXPECT_TRUE(made.close()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        codes.clear();
        engine->silent = true;
        // The engine is shared by both ways, so the second pass has to count from the calls
        // already made.
        const int asked = engine->calls;
        auto made = sheet();
        int stored = 0;
        // Counts the saves and reports success, so a late answer that got through would show in
        // the count.
        made->setSaver([&stored](const QVariantMap&, const QString&, QString*) { return ++stored > 0; });
        type(made->userField(), QStringLiteral("me"));
        type(made->securePasswordField(), QStringLiteral("pw"));
        click(made->okButton());
        // Waits until the engine is inside the call. Dismissing earlier could cancel the check
        // before it starts, which is a different case.
        ASSERT_TRUE(TestWait::until([&] { return engine->calls == asked + 1; }, 30000));
        way.dismiss(*made);
        // The code is there at once, although the engine has not answered yet: dismissing does not
        // wait for the worker.
        EXPECT_EQ(codes, QList<int>{kSheetStop});
        EXPECT_FALSE(made->isVisible());

        engine->silent = false;
        engine->gate.release();
        ASSERT_TRUE(AccountLogin::queue()->waitForDone(30000));
        QTest::qWait(50); // let a queued answer arrive, if any were sent
        EXPECT_EQ(codes, QList<int>{kSheetStop});
        EXPECT_EQ(stored, 0);
        EXPECT_FALSE(made->saved());
    }
}

TEST(ImageResize, ScalesSmoothlyAndRefusesANullImage)
{
    QImage source(8, 8, QImage::Format_ARGB32);
    source.fill(Qt::red);
    const QImage scaled = ImageResize::imageResize(source, QSizeF(40, 20));
    // The target size is taken exactly, so a square source is stretched to 40 by 20 instead of
    // keeping its shape. The source has one colour, so smoothing leaves the middle pixel red.
    EXPECT_EQ(scaled.size(), QSize(40, 20));
    EXPECT_EQ(QColor(scaled.pixel(20, 10)), QColor(Qt::red));
    EXPECT_TRUE(ImageResize::imageResize(QImage(), QSizeF(10, 10)).isNull());
}
