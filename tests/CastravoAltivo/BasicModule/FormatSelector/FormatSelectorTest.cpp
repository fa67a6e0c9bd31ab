/*
 * Tests the popup around the format list: opening, placing and closing it, passing on picks and
 * deletions, and repairing access to its support folder. The selector is a single shared object,
 * so the fixture gives it a fake list, a fake warning box and a recording delegate, and takes them
 * away after each test. A pick enters through the delegate that the selector installs on the list;
 * the selector stores the id, tells its own delegate and closes. The id to show has to be set
 * before the popup opens, as it is handed to the newly built list. The folder tests work on real
 * files and compare their permission bits.
 */
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/FormatSelector/EnCodecParamsManager.h"
#include "BasicModule/FormatSelector/EncSettingWindow.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorContent.h"
#include "BasicModule/FormatSelector/FormatSelectorDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/NotificationCenter.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include "FormatSelectorTestSupport.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The selector creates these through the factory and the test never holds one at that point, so
// the count and the ids shown are kept in static members.
class FakeContent : public FormatSelectorContent {
public:
    FakeContent()
    {
        // The window takes its size from this view, which is why the tests expect 400 by 300.
        m_view->resize(400, 300);
        ++made;
    }
    QWidget* view() override { return m_view; }
    void setFormatItemID(int32_t iD) override { shownIDs << iD; }
    void setDelegate(FormatSelectViewCtrlDelegate* delegate) override { this->delegate = delegate; }

    static inline int made = 0;
    static inline QList<int32_t> shownIDs;
    FormatSelectViewCtrlDelegate* delegate = nullptr;

private:
    QWidget* m_view = new QWidget;
};

class RecordingDelegate : public FormatSelectorDelegate {
public:
    void formatSelectorDidSelectItem(int32_t iD) override
    {
        // Reading the selector's id during the call shows whether it was stored before the
        // delegate was told; a late store would log the old id here.
        calls << QStringLiteral("select %1 formatID %2").arg(iD).arg(FormatSelector::sharedFormatSelector().formatID());
    }
    void formatSelectorWillDismiss() override { calls << QStringLiteral("willDismiss"); }
    void formatSelectorDidClose() override { calls << QStringLiteral("didClose"); }
    QStringList calls;
};

// A settings window that loses the focus to another window while it is being edited, which would
// normally close the popup behind it.
class ResignDuringEdit : public EncSettingWindow {
public:
    explicit ResignDuringEdit(QWidget* other) : m_other(other) {}
    void setDelegate(EncSettingWindowCtlDelegate*) override {}
    void setFormatItem(const std::shared_ptr<FormatItem>&, const tagEncodeParamEx&) override {}
    int runModal() override
    {
        m_other->activateWindow();
        // Activation changes arrive as events, so the loop has to run for a while before the popup
        // can react to them.
        QTest::qWait(50);
        // Kept in a static member, because the selector owns this window and the test cannot ask
        // it once the edit is over.
        shownDuringEdit = FormatSelector::sharedFormatSelector().isShown();
        return kEncSettingCancelResult;
    }
    tagEncodeParamEx encodeParam() const override { return {}; }
    std::shared_ptr<FormatItem> formatItem() const override { return nullptr; }
    QString title() const override { return {}; }
    bool hasCustomInput() const override { return false; }
    QRect frame() const override { return {}; }
    static inline bool shownDuringEdit = false;

private:
    QWidget* m_other;
};

class FormatSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FormatSelectorTestSupport::formats()->isLoaded());
        FakeContent::made = 0;
        FakeContent::shownIDs.clear();
        // Installed before any popup opens, since the list is made when the popup is shown.
        FormatSelectorContent::setFactory([] { return new FakeContent; });
        FormatSelectorWarning::setPresenter(
            [this](const QString& message, const QString&, const QString& button, const QRect&) {
                boxes << message;
                // Just a box with a "Fix" button gets the chosen answer; other boxes get 0. As
                // fixAnswer starts at 0, a test has to set it to 1 to accept the repair.
                return button == QLatin1String("Fix") ? fixAnswer : 0;
            });
        host.resize(800, 600);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        selector().setDelegate(&delegate);
    }
    void TearDown() override
    {
        // The popup is closed while the delegate is still set and alive, since closing reports to
        // it. The pointer is cleared afterwards, before the fixture's members are destroyed.
        if (selector().isShown()) {
            selector().dismiss();
        }
        selector().setDelegate(nullptr);
        FormatSelectorContent::setFactory({});
        FormatSelectorWarning::setPresenter({});
        EncSettingWindow::setFactory({});
    }
    static FormatSelector& selector() { return FormatSelector::sharedFormatSelector(); }
    // Gives null when no popup is open, and also when the open one holds a list that is not the
    // fake.
    FakeContent* content() const
    {
        return selector().window() ? dynamic_cast<FakeContent*>(selector().window()->viewController()) : nullptr;
    }

    QWidget host;
    RecordingDelegate delegate;
    QStringList boxes;
    int fixAnswer = 0;
};

} // namespace

TEST_F(FormatSelectorTest, TwoPopupsShowThenDismissAndEachShowBuildsANewList)
{
    selector().setFormatID(49);
    selector().popupAtLocation(QPoint(40, 50), &host);
    ASSERT_TRUE(selector().isShown());
    // A QPointer turns null when its object is deleted, which lets the test see that the closed
    // window is really destroyed.
    QPointer<NSWindowEx> first = selector().window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pos(), QPoint(40, 50));
    EXPECT_EQ(first->size(), QSize(400, 300));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Format Selector"));
    EXPECT_EQ(first->parentWidget(), &host);
    EXPECT_EQ(FakeContent::shownIDs, QList<int32_t>{49});

    // While the popup is open, a second call closes it and does not move it to the new place.
    selector().popupAtLocation(QPoint(300, 300), &host);
    EXPECT_FALSE(selector().isShown());
    EXPECT_EQ(delegate.calls, QStringList({"willDismiss", "didClose"}));
    // The window is deleted through a deferred event, which no running loop would deliver here, so
    // it is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);

    selector().popupAtLocation(QPoint(10, 10), &host);
    EXPECT_TRUE(selector().isShown());
    // Three calls made two lists, because the one in the middle closed the popup and built
    // nothing.
    EXPECT_EQ(FakeContent::made, 2);

    // Asked for near the screen's lower right corner: moved in just far enough to show whole.
    selector().popupAtLocation(QPoint(0, 0), &host);
    // The call above found the popup open and closed it, so the next one opens a new window near
    // the corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    selector().popupAtLocation(area.bottomRight() - QPoint(100, 50), &host);
    ASSERT_TRUE(selector().isShown());
    // At the place asked for, a window of 400 by 300 would reach about 300 too far right and 250
    // too low. It is moved until its frame, not just its content, meets the corner.
    EXPECT_EQ(selector().window()->frameGeometry().bottomRight(), area.bottomRight());
}

TEST_F(FormatSelectorTest, APickStoresTheIdThenTellsThenDismisses)
{
    selector().popupAtLocation(QPoint(0, 0), &host);
    ASSERT_TRUE(content());
    // Calls the delegate the selector installed on the list, which is the way a real click reports
    // its format.
    content()->delegate->selectedSubCategoryID(205);
    EXPECT_EQ(selector().formatID(), 205);
    // One comparison covers the order as well: the id is stored, the pick is told, and then the
    // two closing calls follow.
    EXPECT_EQ(delegate.calls, QStringList({"select 205 formatID 205", "willDismiss", "didClose"}));
    EXPECT_FALSE(selector().isShown());
}

TEST_F(FormatSelectorTest, ClickingOutsideDismissesButNotWhileEditing)
{
    QWidget other;
    other.resize(100, 100);
    other.move(900, 0);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    EncSettingWindow::setFactory([&other] { return std::make_unique<ResignDuringEdit>(&other); });
    selector().popupAtLocation(QPoint(0, 0), &host);
    // The popup must be active first, otherwise there is no loss of activation for the selector to
    // notice.
    ASSERT_TRUE(QTest::qWaitForWindowActive(selector().window()));
    // Returns after the fake settings window has finished, so the checks below see the state after
    // the edit.
    selector().editSubCategoryItemID(49, false);
    EXPECT_TRUE(ResignDuringEdit::shownDuringEdit);
    // The block on closing applies during the edit alone and must be lifted again when it ends.
    EXPECT_TRUE(selector().canDidmiss());
    ASSERT_TRUE(selector().window());
    // The popup has to regain the activation that the edit took away, or the next step could not
    // make it lose it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(selector().window()));

    other.activateWindow();
    // The close follows an activation event, so it is waited for, up to two seconds, and not
    // checked at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !FormatSelector::sharedFormatSelector().isShown(); }, 2000));
}

TEST_F(FormatSelectorTest, DeletingACustomFormatPostsTheReplacement)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    EncFormatMgrError error;
    tagEncodeParamEx record{};
    formats->formatItemForID(48)->getDefaultSettings(&record);
    const auto a =
        formats->addCustomFormatFromItem(formats->formatItemForID(48), QStringLiteral("Custom A"), &record, {}, &error);
    const auto b =
        formats->addCustomFormatFromItem(formats->formatItemForID(48), QStringLiteral("Custom B"), &record, {}, &error);
    ASSERT_TRUE(a && b);
    const int32_t aID = a->iD();
    const int32_t bID = b->iD();

    QList<QVariantMap> notices;
    // Serves as the observer's identity; its address is what counts, not its value.
    int owner = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, CustomFormatItemDidRemoveNotification,
                                                    [&notices](const Notification& n) { notices << n.userInfo; });
    selector().setFormatID(aID);
    // Deleting a format that is not the selected one leaves the selection alone.
    selector().deleteCustomSubItemID(bID, 47);
    EXPECT_EQ(selector().formatID(), aID);
    // Now the selected format itself goes, and the selection moves to the replacement, 47.
    selector().deleteCustomSubItemID(aID, 47);
    EXPECT_EQ(selector().formatID(), 47);
    // The observer writes to a local list, so it is removed before an ASSERT below can end the
    // test early.
    NotificationCenter::defaultCenter().removeObserver(&owner);

    EXPECT_FALSE(formats->formatItemForID(aID));
    EXPECT_FALSE(formats->formatItemForID(bID));
    // Each deletion posts its own notice, whether or not it touched the selected format.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].value(KeyRemovedFormatItemID).toInt(), bID);
    EXPECT_EQ(notices[1].value(KeyRemovedFormatItemID).toInt(), aID);
    EXPECT_EQ(notices[1].value(KeyDefaultFormatItemID).toInt(), 47);
}

TEST_F(FormatSelectorTest, OnlyWriteAccessFailuresOfferTheFix)
{
    const struct {
        // The first two codes must bring up the box with the offer to repair; the last two are
        // other failures and must stay silent.
        int code;
        bool box;
    } rows[] = {{513, true}, {-11102, true}, {640, false}, {2, false}};
    for (const auto& row : rows) {
        boxes.clear();
        EncFormatMgrError error;
        error.code = row.code;
        error.message = QStringLiteral("cannot write");
        selector().addCustomFormatFailed(error);
        EXPECT_EQ(boxes.size(), row.box ? 1 : 0) << row.code;
        if (row.box) {
            EXPECT_TRUE(boxes[0].contains(FormatSelector::supportFolder()));
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("cannot write")));
        }
    }
}

TEST_F(FormatSelectorTest, FixGivesTheOwnerAccessWithoutFollowingLinks)
{
    const QString root = FormatSelector::supportFolder();
    const QString outside = TestHome::path() + QStringLiteral("/outside.txt");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Formats")));
    TestHome::writeFile(root + QStringLiteral("/Formats/CustomFormat2.pro"), "{}");
    TestHome::writeFile(outside, "x");
    // The file outside can be read by its owner but not written. A repair that followed the link
    // would add the write bit, so this mode is the trap.
    ASSERT_EQ(chmod(QFile::encodeName(outside).constData(), 0400), 0);
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link.txt")));
    ASSERT_EQ(chmod(QFile::encodeName(root + QStringLiteral("/Formats/CustomFormat2.pro")).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(root + QStringLiteral("/Formats")).constData(), 0555), 0);

    fixAnswer = 1;
    EncFormatMgrError error;
    error.code = 513;
    selector().addCustomFormatFailed(error);
    EXPECT_EQ(boxes.size(), 1); // every entry is the user's own: no second message

    // Uses lstat so that a link would be reported itself and not its target, and keeps just the
    // nine permission bits.
    const auto mode = [](const QString& path) {
        struct stat info {};
        lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    // The owner's bits are added and the rest stay as they were: a folder gains 0700, so 0555
    // becomes 0755, and a file gains 0600, so 0444 becomes 0644.
    EXPECT_EQ(mode(root + QStringLiteral("/Formats")), 0755u);
    EXPECT_EQ(mode(root + QStringLiteral("/Formats/CustomFormat2.pro")), 0644u);
    // Still 0400 and not 0600, so the link was not followed.
    EXPECT_EQ(mode(outside), 0400u);
}

TEST_F(FormatSelectorTest, OneFixRepairsNestedUnreadableFoldersAsAPlainUser)
{
    // Root reads any folder, so the repair runs as an ordinary user: in this process when it is
    // one, else in a child that became "nobody".
    const passwd* nobody = getpwnam("nobody");
    const bool asRoot = geteuid() == 0;
    if (asRoot && !nobody) {
        GTEST_SKIP() << "running as root and there is no user nobody to drop to";
    }
    // mkdtemp replaces the six X characters in place, so it needs a buffer it can write to.
    QByteArray base = QFile::encodeName(QDir::tempPath() + QStringLiteral("/fixXXXXXX"));
    ASSERT_TRUE(mkdtemp(base.data()));
    const QString root = QFile::decodeName(base) + QStringLiteral("/Ostrelle");
    if (asRoot) {
        // mkdtemp makes the folder private to its creator, so the ordinary user could not build
        // the tree in it without owning it.
        ASSERT_EQ(chown(base.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const auto mode = [](const QString& path) {
        struct stat info {};
        // A failed lookup gives 07777, a value that none of the checks expects, so a missing entry
        // counts as not repaired.
        return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 07777u;
    };
    const QString deepest = root + QStringLiteral("/Formats/Old/Older");
    const QStringList folders = {root + QStringLiteral("/Formats"), root + QStringLiteral("/Formats/Old"), deepest};
    const QString file = deepest + QStringLiteral("/CustomFormat.pro");
    // The tree made unreadable from the inside out, then repaired with one call; 0 when every
    // entry came back to its owner.
    const auto body = [&]() -> int {
        if (!QDir().mkpath(deepest)) {
            return 2;
        }
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write("{}") != 2) {
            return 3;
        }
        out.close();
        // The file comes before its folders: once a folder has mode 0, an ordinary owner can no
        // longer reach what is inside it.
        chmod(QFile::encodeName(file).constData(), 0);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            chmod(QFile::encodeName(*it).constData(), 0);
        }
        // The repair returns the entries it could not fix. One call must be enough although each
        // folder can be listed only after it has itself been repaired.
        if (!FormatSelector::repairSupportFolder(root).isEmpty()) {
            return 4;
        }
        for (const QString& folder : folders) {
            // Starting from mode 0, adding the owner's bits gives exactly 0700 for a folder and
            // 0600 for the file.
            if (mode(folder) != 0700u) {
                return 5;
            }
        }
        return mode(file) == 0600u ? 0 : 6;
    };
    int result = -1;
    if (!asRoot) {
        result = body();
    } else {
        // The switch of user cannot be undone, so it happens in a child and the test process stays
        // root.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The user id is changed last, because the process loses the right to change its
            // groups once it is no longer root.
            if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
                _exit(1);
            }
            // Leaves at once with the result as exit status, without running the parent's exit
            // handlers or reporting test results a second time.
            _exit(body());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit status to read.
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    }
    EXPECT_EQ(result, 0) << "1 no drop, 2/3 no tree, 4 foreign entries, 5 a folder, 6 the file left unrepaired";
    EXPECT_EQ(mode(file), 0600u);
    QDir(QFile::decodeName(base)).removeRecursively();
}

TEST_F(FormatSelectorTest, AFormatAddedMeanwhileShowsAtTheNextPopup)
{
    FormatSelectorContent::setFactory({}); // the real list view
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    selector().setFormatID(48);
    selector().popupAtLocation(QPoint(0, 0), &host);
    // The cast gives null if the factory still supplied the fake, and the test then stops at the
    // check below.
    auto* list =
        selector().window() ? dynamic_cast<FormatSelectViewCtrl*>(selector().window()->viewController()) : nullptr;
    ASSERT_TRUE(list);
    const int before = int(list->formatItemList().size());

    EncFormatMgrError error;
    tagEncodeParamEx record{};
    // The copy is based on 48, the format being shown, so it joins the same sub-category and the
    // two list sizes can be compared.
    formats->formatItemForID(48)->getDefaultSettings(&record);
    const auto added =
        formats->addCustomFormatFromItem(formats->formatItemForID(48), QStringLiteral("Later"), &record, {}, &error);
    ASSERT_TRUE(added);
    // The popup is still open, so this call closes it, and the old list pointer must not be used
    // from here on.
    selector().popupAtLocation(QPoint(0, 0), &host);
    selector().setFormatID(added->iD());
    selector().popupAtLocation(QPoint(0, 0), &host);
    list = dynamic_cast<FormatSelectViewCtrl*>(selector().window()->viewController());
    ASSERT_TRUE(list);
    // The new list reads the formats again and has exactly one more row than before.
    EXPECT_EQ(list->formatItemList().size(), before + 1);
    EXPECT_EQ(list->formatID(), added->iD());
}
