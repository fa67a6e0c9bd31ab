// The account store against a real Secret Service: a gnome-keyring-daemon, unlocked, on a private
// session bus of the test's own, so nothing of the user's is touched.

#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/AccountManager/AccountManagerConstants.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/AccountManager/AccountEditWndCtrl.h"
#include "BasicModule/Preferences/AccountManager/AccountLogin.h"
#include "BasicModule/Preferences/AccountManager/AccountTVC.h"
#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"

#include "Drayfen/AccountSource.h"
#include "Drayfen/DrayfenConstants.h"
#include "MainModule/AppEntry/DrayfenAccountChecker.h"

#include "support/ModalWait.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestKeyring.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Names both the clients folder in jsonPath and the owner under which AccountSource looks
// passwords up, so a store and a direct keyring read must be given the same value.
const QString kBundleId = QStringLiteral("com.example.AccountStoreTest");

// A file that can't be opened gives an empty array. Checks that text is absent would pass on that
// too, so they need an exact comparison beside them.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test its own bus, keyring and temporary folder. The bus is declared before the keyring
// that is built on it, so it is destroyed after it.
class AccountStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, possibly with no
        // keyring yet.
        ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
        // Must come before the keyring and before any libsecret call, because libsecret talks to
        // whatever session bus it finds when it first connects.
        bus.makeSessionBus();
        if (withKeyring) {
            keyring = std::make_unique<TestKeyring>(bus);
            ASSERT_TRUE(keyring->isRunning());
        }
        // QTemporaryDir only joins the path, so Drayfen/clients and what lies below don't exist
        // yet. The store has to create them on its first save.
        jsonPath = folder.filePath(QStringLiteral("Drayfen/clients/") + kBundleId + QStringLiteral("/accounts.json"));
    }
    void TearDown() override
    {
        // libsecret keeps one service connection for the whole process. Without dropping it, the
        // next test would go on using the connection to this test's bus.
        secret_service_disconnect();
        keyring.reset();
    }

    // Read once, in SetUp. A derived fixture has to change it before it calls the base SetUp.
    bool withKeyring = true;
    PrivateSessionBus bus;
    std::unique_ptr<TestKeyring> keyring;
    QTemporaryDir folder;
    QString jsonPath;
};

class AccountStoreWithoutKeyring : public AccountStore {
protected:
    void SetUp() override
    {
        withKeyring = false;
        AccountStore::SetUp();
    }
};

} // namespace

// Saves with one store and reads with a second, so what comes back can only have come from the
// file and the keyring.
TEST_F(AccountStore, AccountsSurviveARestartWithPasswordsOnlyInTheKeyring)
{
    // Leading and trailing spaces and a line break show that the store keeps text exactly, with no
    // trimming.
    const QString user = QStringLiteral("  me\nagain ");
    const QString password = QStringLiteral(" pass word\n\twith breaks ");
    {
        // The inner scope destroys this store before the file is examined, so nothing held in its
        // memory can help the second one.
        AccountManager store(jsonPath, kBundleId);
        QString error;
        ASSERT_TRUE(store.setAccount(QVariantMap{{kUser, user}, {kPasswd, password}}, kDomainVimeo, &error))
            << qPrintable(error);
    }
    const QByteArray file = readAll(jsonPath);
    // Searches for the middle of the password alone. JSON would escape the line break and tab, so
    // a search for the whole password would miss even a leaked one.
    EXPECT_FALSE(file.contains("pass word"));
    // In the raw string, \n is the two characters of a JSON escape, not a line break. The exact
    // match also proves that no password key was written, not even an empty one.
    EXPECT_EQ(file, QByteArray(R"({"vimeo.com":{"username":"  me\nagain "}})"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(jsonPath).path()).constData(), &info), 0);
    // The mask drops the file type bits that stat puts in st_mode. What is left must be 0700: the
    // folder the store made is open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    AccountManager again(jsonPath, kBundleId);
    EXPECT_EQ(again.allWebsites(), QStringList{kDomainVimeo});
    const auto account = again.accountForWebsite(kDomainVimeo);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->value(kUser).toString(), user);
    EXPECT_EQ(account->value(kPasswd).toString(), password);
    // The download engine reads the same item.
    EXPECT_EQ(AccountSource::accountPassword(kBundleId, kDomainVimeo).value_or(QString()), password);
    // A site with no account gives an empty optional, not an empty map.
    EXPECT_FALSE(again.accountForWebsite(kDomainLynda));
}

TEST_F(AccountStore, RemovingTheLastAccountLeavesAnEmptyObjectAndClearsItsPassword)
{
    AccountManager store(jsonPath, kBundleId);
    ASSERT_TRUE(store.setAccount(QVariantMap{{kUser, "a"}, {kPasswd, "b"}}, kDomainLynda));
    // Passing nullopt in place of a map is how an account is removed.
    ASSERT_TRUE(store.setAccount(std::nullopt, kDomainLynda));
    // The file stays and holds an empty object; it isn't deleted with its last account.
    EXPECT_EQ(readAll(jsonPath), QByteArray("{}"));
    EXPECT_TRUE(store.allWebsites().isEmpty());
    // Asks the keyring directly, since a store that had merely forgotten the site would also list
    // nothing.
    EXPECT_FALSE(AccountSource::accountPassword(kBundleId, kDomainLynda));
}

TEST_F(AccountStore, AnEmptyDomainWritesNothing)
{
    AccountManager store(jsonPath, kBundleId);
    // An empty domain counts as success although nothing is saved, so callers can't take true as
    // proof that an account exists.
    EXPECT_TRUE(store.setAccount(QVariantMap{{kUser, "a"}, {kPasswd, "b"}}, QString()));
    EXPECT_FALSE(QFile::exists(jsonPath));
    EXPECT_TRUE(store.allWebsites().isEmpty());
}

TEST_F(AccountStore, AnOldFileHasItsPasswordsMovedIntoTheKeyring)
{
    // Has to be written before the store is built, because the move happens in the constructor.
    TestHome::writeFile(jsonPath, R"({"facebook.com":{"username":"old","password":"secret 1"},)"
                                  R"("vimeo.com":{"username":"v"}})");
    AccountManager store(jsonPath, kBundleId);
    // No setAccount has run yet, so construction alone rewrote the file. The Vimeo entry had no
    // password to move and comes through unchanged.
    EXPECT_EQ(readAll(jsonPath), QByteArray(R"({"facebook.com":{"username":"old"},"vimeo.com":{"username":"v"}})"));
    EXPECT_EQ(store.accountForWebsite(kDomainFacebook)->value(kPasswd).toString(), QStringLiteral("secret 1"));
    // A missing password reads as empty text, while the account itself is still found.
    EXPECT_EQ(store.accountForWebsite(kDomainVimeo)->value(kPasswd).toString(), QString());
}

TEST_F(AccountStore, AFailedWriteIsReportedAndChangesNothing)
{
    AccountManager store(jsonPath, kBundleId);
    ASSERT_TRUE(store.setAccount(QVariantMap{{kUser, "kept"}, {kPasswd, "old"}}, kDomainVimeo));
    // A folder where the file belongs: no file can take its place, whatever the rights.
    ASSERT_TRUE(QFile::remove(jsonPath));
    // The inner folder keeps the blocking one from being empty, so a plain rename or rmdir can't
    // clear it away.
    ASSERT_TRUE(QDir().mkpath(jsonPath + QStringLiteral("/in-the-way")));
    QString error;
    // The three failing calls cover a changed, a new and a removed account, since each could leave
    // a different half-finished state.
    EXPECT_FALSE(store.setAccount(QVariantMap{{kUser, "new"}, {kPasswd, "new"}}, kDomainVimeo, &error));
    EXPECT_TRUE(error.contains(jsonPath)) << qPrintable(error);
    EXPECT_FALSE(store.setAccount(QVariantMap{{kUser, "n"}, {kPasswd, "n"}}, kDomainLynda, &error));
    EXPECT_FALSE(store.setAccount(std::nullopt, kDomainVimeo, &error));

    EXPECT_TRUE(QFileInfo(jsonPath).isDir());
    // What the store holds in memory must match the last successful save, not the attempted ones.
    EXPECT_EQ(store.allWebsites(), QStringList{kDomainVimeo});
    EXPECT_EQ(store.accountForWebsite(kDomainVimeo)->value(kUser).toString(), QStringLiteral("kept"));
    // The password lives in the keyring, apart from the file. A save that fails on the file must
    // therefore leave the old password there, not "new".
    EXPECT_EQ(store.accountForWebsite(kDomainVimeo)->value(kPasswd).toString(), QStringLiteral("old"));
    // Likewise, the failed addition may leave no password behind for a site that has no account.
    EXPECT_FALSE(AccountSource::accountPassword(kBundleId, kDomainLynda));
}

TEST_F(AccountStore, AFolderThatCannotBeMadeIsReported)
{
    const QString blocker = folder.filePath(QStringLiteral("file"));
    TestHome::writeFile(blocker, "not a folder");
    // The path runs through a regular file, so making the folder fails even for a user who may
    // write anywhere.
    AccountManager store(blocker + QStringLiteral("/clients/accounts.json"), kBundleId);
    QString error;
    EXPECT_FALSE(store.setAccount(QVariantMap{{kUser, "a"}, {kPasswd, "b"}}, kDomainVimeo, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(store.allWebsites().isEmpty());
    // The password must not remain in the keyring when the file that should list its account
    // couldn't be written.
    EXPECT_FALSE(AccountSource::accountPassword(kBundleId, kDomainVimeo));
}

// With no keyring to take an older file's password, it stays in the file through later changes
// and can still be read; once a keyring answers, the next change moves it and the file drops it.
TEST_F(AccountStoreWithoutKeyring, AnOldPasswordNoKeyringTookIsKeptUntilOneDoes)
{
    TestHome::writeFile(jsonPath, R"({"facebook.com":{"username":"old","password":"secret 1"},)"
                                  R"("vimeo.com":{"username":"v","password":"secret 2"}})");
    {
        AccountManager store(jsonPath, kBundleId);
        // Removal has to work without a keyring, and it rewrites the whole file. That is the
        // moment when the Facebook password could be lost.
        ASSERT_TRUE(store.setAccount(std::nullopt, kDomainVimeo));
        // "secret 2" goes with its account and "secret 1" stays. The keys come out in alphabetical
        // order, so password now precedes username.
        EXPECT_EQ(readAll(jsonPath), QByteArray(R"({"facebook.com":{"password":"secret 1","username":"old"}})"));
        EXPECT_EQ(store.accountForWebsite(kDomainFacebook)->value(kPasswd).toString(), QStringLiteral("secret 1"));
    }
    // A second store shows that the kept password is read from the file and not from the first
    // store's memory.
    AccountManager again(jsonPath, kBundleId);
    EXPECT_EQ(again.accountForWebsite(kDomainFacebook)->value(kPasswd).toString(), QStringLiteral("secret 1"));
    EXPECT_EQ(again.userNameForWebsite(kDomainFacebook), QStringLiteral("old"));

    secret_service_disconnect(); // the next call finds the keyring started now
    // Held in the fixture's member so that TearDown stops it like one started by SetUp.
    keyring = std::make_unique<TestKeyring>(bus);
    ASSERT_TRUE(keyring->isRunning());
    // Saving a different site is enough to trigger the move; the Facebook account itself isn't
    // touched.
    ASSERT_TRUE(again.setAccount(QVariantMap{{kUser, "n"}, {kPasswd, "p"}}, kDomainNicovideo));
    EXPECT_EQ(readAll(jsonPath), QByteArray(R"({"facebook.com":{"username":"old"},"nicovideo.jp":{"username":"n"}})"));
    // Read through AccountSource because the store could still answer from memory. This shows that
    // the password reached the keyring before the file dropped it.
    EXPECT_EQ(AccountSource::accountPassword(kBundleId, kDomainFacebook).value_or(QString()),
              QStringLiteral("secret 1"));
}

// A new password is never put in the file as a fallback. That is done only for one that was
// already there.
TEST_F(AccountStoreWithoutKeyring, NothingIsSavedAndTheReasonIsGiven)
{
    AccountManager store(jsonPath, kBundleId);
    QString error;
    EXPECT_FALSE(store.setAccount(QVariantMap{{kUser, "a"}, {kPasswd, "b"}}, kDomainVimeo, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("keyring")));
    // Not even the user name is saved: an account is stored with its password or not at all.
    EXPECT_FALSE(QFile::exists(jsonPath));
    EXPECT_TRUE(store.allWebsites().isEmpty());
}

TEST_F(AccountStore, TheAccountsTabListsHoversEditsAndDeletes)
{
    AccountManager store(jsonPath, kBundleId);
    ASSERT_TRUE(store.setAccount(QVariantMap{{kUser, "vim"}, {kPasswd, "pw"}}, kDomainVimeo));
    // The callback allows downloads. The window works on the same store the test inspects, so the
    // store is declared first and outlives it.
    PreferenceWndCtr window([] { return true; }, &store);
    window.setupViewDefault();
    window.showWindow();
    // Toolbar items are found by tag, and 3 is the Accounts tab.
    window.toolBarItemChanged(window.toolBar()->toolBarItemWithTag(3));
    QTableWidget* table = window.accountsTable();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_FALSE(window.introBox()->isVisible());
    EXPECT_TRUE(window.addAccountButton()->isEnabled());
    EXPECT_EQ(window.logoViews().size(), 5);

    // Hovering a row puts Edit and Delete at its top-right corner; leaving the rows removes them.
    const QRect row = table->visualRect(table->model()->index(0, 0));
    QTest::mouseMove(table->viewport(), row.center());
    // The move is also sent by hand, since moving the pointer may not produce an event on every
    // platform. sendEvent returns after the handler has run, so no wait is needed.
    QMouseEvent move(QEvent::MouseMove, QPointF(row.center()), table->viewport()->mapToGlobal(QPointF(row.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    ASSERT_TRUE(window.actionView()->isVisible());
    QWidget* cell = table->cellWidget(0, 0);
    EXPECT_EQ(window.actionView()->parentWidget(), cell);
    // QRect's right edge is inclusive: in a cell 400 pixels wide the last column is x = 399.
    EXPECT_EQ(window.actionView()->geometry().topRight(), QPoint(cell->width() - 1, 0));
    // Two pixels above the bottom of the viewport, which lies below the single row.
    const QPoint below(row.center().x(), table->viewport()->height() - 2);
    QMouseEvent away(QEvent::MouseMove, QPointF(below), table->viewport()->mapToGlobal(QPointF(below)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &away);
    EXPECT_FALSE(window.actionView()->isVisible());

    // Edit moved to another site: the new site gets the account, the old one keeps its own.
    window.setAccountSheetRunner([](AccountEditWndCtrl* sheet) {
        // This callback runs in place of the modal sheet, and its return value is taken as the
        // user's answer.
        sheet->sitePullDown()->selectItemAtIndex(2); // Lynda
        // The sheet's path trims the name to "lyn", though the store would keep the spaces. The
        // password field is left alone, so "pw" must carry over from the edited account.
        sheet->userField()->setText(QStringLiteral("  lyn "));
        return kSheetContinue;
    });
    // Shows the buttons for a row without going through hover events again.
    window.displayActionViewForRow(0);
    QTest::mouseClick(window.editAccountButton(), Qt::LeftButton);
    EXPECT_EQ(store.allWebsites(), (QStringList{kDomainLynda, kDomainVimeo}));
    EXPECT_EQ(store.accountForWebsite(kDomainLynda)->value(kUser).toString(), QStringLiteral("lyn"));
    EXPECT_EQ(store.accountForWebsite(kDomainLynda)->value(kPasswd).toString(), QStringLiteral("pw"));
    EXPECT_EQ(store.accountForWebsite(kDomainVimeo)->value(kUser).toString(), QStringLiteral("vim"));
    ASSERT_EQ(table->rowCount(), 2);

    // Delete asks first; "NO" keeps the account, "Remove" removes it.
    for (const int answer : {2, 1}) {
        // Armed before the click, because the click doesn't return until the message box is
        // closed.
        ModalWait::whenShown<MGMessageBox>([answer](MGMessageBox& box) { box.done(answer); });
        window.displayActionViewForRow(0);
        QTest::mouseClick(window.deleteAccountButton(), Qt::LeftButton);
    }
    // Lynda is row 0 in both passes only if "NO" kept it. Had the first answer removed it, the
    // second would have removed Vimeo and left the list empty.
    EXPECT_EQ(store.allWebsites(), QStringList{kDomainVimeo});
    EXPECT_FALSE(AccountSource::accountPassword(kBundleId, kDomainLynda));
}

namespace {

// A stand-in for the download tool's login check: the password "right horse" is accepted, "slow"
// is accepted after 5 s, any other is refused as the site refuses it.
QString standInLoginTool(const QString& folder)
{
    const QString path = folder + QStringLiteral("/NimbrelCmd");
    // Takes the argument after --config-locations as a file and looks for the password line in it,
    // so the password must arrive there, in single quotes. The bare -- stops grep from reading the
    // dashes of the pattern as options. A refusal is an HTTP 401 message on stderr and exit code
    // 1.
    TestHome::writeFile(path, "#!/bin/bash\n"
                              "config=\"\"\n"
                              "while [ $# -gt 0 ]; do [ \"$1\" = --config-locations ] && config=\"$2\"; shift; done\n"
                              "case \"$(grep -- '^--password ' \"$config\")\" in\n"
                              "  \"--password 'right horse'\") exit 0 ;;\n"
                              "  \"--password 'slow'\") sleep 5; exit 0 ;;\n"
                              "esac\n"
                              "echo 'ERROR: [facebook] Unable to download webpage: HTTP Error 401: Unauthorized' >&2\n"
                              "exit 1\n");
    // A newly written file isn't executable, and the login check has to be able to start it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// Preferences, Accounts, "Add an account", through the download engine's own login check with a
// stand-in tool: Escape during a check stores nothing; a wrong password is refused with the
// sheet's sentence; the right one is stored and listed.
TEST_F(AccountStore, AnAccountIsAddedThroughTheEnginesLoginCheck)
{
    AccountManager store(jsonPath, kBundleId);
    // The checker is shared by the whole process, so it must be in place before a sheet logs in
    // and is taken out again at the end.
    AccountLogin::setChecker(std::make_shared<DrayfenAccountChecker>(
        QVariantMap{{DrayfenConstants::kPrefNimbrel, standInLoginTool(folder.path())}}));
    PreferenceWndCtr window([] { return true; }, &store);
    window.setupViewDefault();
    window.showWindow();
    window.toolBarItemChanged(window.toolBar()->toolBarItemWithTag(3));
    // The add sheet opens without blocking, so it can be fetched after the click. EXPECT is used
    // because ASSERT can't appear in a function that returns a value; callers assert the pointer.
    const auto openSheet = [&window] {
        QTest::mouseClick(window.addAccountButton(), Qt::LeftButton);
        auto* sheet = qobject_cast<AccountEditWndCtrl*>(QApplication::activeModalWidget());
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    };
    // Clears both fields first, because keyClicks types into what is there and the sheet is used
    // again after a refusal.
    const auto logIn = [](AccountEditWndCtrl* sheet, const QString& password) {
        sheet->userField()->clear();
        QTest::keyClicks(sheet->userField(), QStringLiteral("me@example.com"));
        sheet->securePasswordField()->clear();
        QTest::keyClicks(sheet->securePasswordField(), password);
        QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    };

    // The sheet may be deleted when it closes. QPointer then turns null, which is why later checks
    // accept either null or hidden.
    QPointer<AccountEditWndCtrl> sheet = openSheet();
    ASSERT_TRUE(sheet);
    // Five seconds of checking leave ample time for Escape to arrive while the tool is still
    // running.
    logIn(sheet, QStringLiteral("slow"));
    EXPECT_EQ(sheet->tipsLabel()->text(), QStringLiteral("Logging in, please wait..."));
    QTest::keyClick(sheet->userField(), Qt::Key_Escape);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // Waits for the worker to end, so that a late answer can't slip in after the checks below.
    ASSERT_TRUE(AccountLogin::queue()->waitForDone(30000));
    // waitForDone doesn't run the event loop. An answer queued for this thread would be delivered
    // only here.
    QTest::qWait(50); // a queued answer, if one were sent
    EXPECT_TRUE(store.allWebsites().isEmpty());
    EXPECT_EQ(window.accountsTable()->rowCount(), 0);

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    logIn(sheet, QStringLiteral("wrong horse"));
    // The button is disabled during a check, and its return signals that the refusal has been
    // handled.
    ASSERT_TRUE(TestWait::until([&] { return sheet->okButton()->isEnabled(); }, 30000));
    EXPECT_EQ(sheet->tipsLabel()->text(), QStringLiteral("Login failed, please check your account and try again."));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(store.allWebsites().isEmpty());

    logIn(sheet, QStringLiteral("right horse"));
    ASSERT_TRUE(TestWait::until([&] { return !sheet || !sheet->isVisible(); }, 30000));
    // No site was picked in the sheet, so this is also the one it offers first.
    EXPECT_EQ(store.allWebsites(), QStringList{kDomainFacebook});
    EXPECT_EQ(store.accountForWebsite(kDomainFacebook)->value(kPasswd).toString(), QStringLiteral("right horse"));
    ASSERT_EQ(window.accountsTable()->rowCount(), 1);
    auto* cell = qobject_cast<AccountTVC*>(window.accountsTable()->cellWidget(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblUser()->text(), QStringLiteral("me@example.com"));
    // The script lies in the fixture's temporary folder and disappears with it, so the checker
    // mustn't outlast this test.
    AccountLogin::setChecker(nullptr);
}
