/*
 * Tests the tree behind the downloading list, where a playlist is one head row that can unfold
 * into its members, and how that tree stays in step with the engine's flat list of tasks. A small
 * shell script takes the place of the download tool: one that sleeps keeps tasks unfinished, one
 * that exits with an error makes them fail. Each start leaves a line in a log, so retries can be
 * counted. The fixture empties the shared task store before and after a test, and the tests work
 * through menu actions, clicks and notifications as well as direct calls.
 */
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Download/Controller/DLoadingItemViewCtr.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace DrayfenConstants;
using TaskPtr = DownloadingViewCtr::TaskPtr;

namespace {

// A download tool that counts its runs in `record` and then runs `body`.
QString tool(const QString& body, const QString& record)
{
    // Each call writes a new file, so a script that is still running is never overwritten.
    static int count = 0;
    const QString path = TestHome::path() + QStringLiteral("/tree-tool%1").arg(++count);
    // The log line is written before the body runs, so a start counts even while the body sleeps
    // or after it fails. The record path sits in single quotes and must not contain one itself.
    TestHome::writeFile(path, "#!/bin/bash\necho run >> '" + record.toUtf8() + "'\n" + body.toUtf8() + "\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// One line per start, so counting line breaks counts starts. A log that does not exist yet means
// no start and gives 0.
int runsIn(const QString& record)
{
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

class DownloadingNodeTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int count = 0;
        record = TestHome::path() + QStringLiteral("/tree-runs%1").arg(++count);
        // With one slot the first task runs and the others wait, which the order test relies on. A
        // test that wants more raises the number before make().
        UserDefaults::standard().setObject(1, kUDKeyMaxDownlingTaskCount);
        UserDefaults::standard().setBool(false, kUDKeyAlertWhenDeleteDownloading);
    }
    void TearDown() override
    {
        // The store is the process's: the next test starts without these tasks.
        if (list) {
            list->mediaDownloadDispatcher()->removeTasks();
        }
        list.reset();
        // The factory is static and holds the path of this test's script, so it is emptied for
        // whatever runs next.
        DownloadingViewCtr::setDispatcherFactory({});
    }

    // Each test calls this first, because list is null until then. The factory must be set before
    // the list is built, so that the engine starts with the script instead of the real tool.
    void make(const QString& toolBody)
    {
        const QString path = tool(toolBody, record);
        // The path is captured by value, since the factory is used after this function has
        // returned.
        DownloadingViewCtr::setDispatcherFactory([path](const QVariantMap&) {
            return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
                {{kPrefNimbrel, path}, {kPrefFFmpeg, QStringLiteral("/usr/bin/ffmpeg")}});
        });
        list = std::make_unique<DownloadingViewCtr>();
        list->view()->resize(860, 600);
        // Tasks left in the store by an earlier test may have been loaded with the list; they are
        // removed and the view is brought up to date before counting begins.
        list->mediaDownloadDispatcher()->removeTasks();
        list->updateUi();
    }

    // Adds one task per title under a common list address. The position gives the page address, so
    // the third title gets clip2. Nothing has to answer at these addresses, because the script
    // never connects.
    QList<TaskPtr> playlist(const QStringList& titles)
    {
        QList<QVariantMap> entries;
        for (int i = 0; i < titles.size(); ++i) {
            entries.append({{kEntryTitle, titles.at(i)},
                            {kEntryDuration, 10},
                            {kEntryPageUrl, QStringLiteral("http://127.0.0.1:9/clip%1").arg(i)}});
        }
        return list->addMediaDownloadTasks(entries, QStringLiteral("http://127.0.0.1:9/list"), {});
    }

    // A single link has no title before it has been analysed, so its address takes the title's
    // place in the comparison.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const auto& node : list->displayNodeArray()) {
            const auto& task = node->mediaDownloadTask();
            titles << (task->mediaTitle().isEmpty() ? task->pageUrl() : task->mediaTitle());
        }
        return titles;
    }

    // Needs at least one playlist in the list, as first() must not be called on an empty one.
    std::shared_ptr<DownloadNode> group() const { return list->playlistNodeArray().first(); }

    QString record;
    std::unique_ptr<DownloadingViewCtr> list;
};

QStringList titlesOf(const QList<TaskPtr>& tasks)
{
    QStringList titles;
    for (const TaskPtr& task : tasks) {
        titles << task->mediaTitle();
    }
    return titles;
}

} // namespace

TEST_F(DownloadingNodeTree, PlaylistCollapsesExpandsAndDeletesBySet)
{
    // Sleeping for longer than the test needs keeps the tasks from finishing or failing while rows
    // are counted.
    make(QStringLiteral("sleep 30; exit 1"));
    const QList<TaskPtr> tasks = playlist({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    ASSERT_EQ(tasks.size(), 3);
    list->addMediaDownloadTask(QStringLiteral("http://127.0.0.1:9/single"), {});
    // Four tasks, but two rows below: the three playlist members share one.
    ASSERT_EQ(list->tasksCount(), 4);

    // Collapsed: one 117-point head row for the playlist, the lowest index first.
    EXPECT_EQ(shownTitles().size(), 2);
    EXPECT_EQ(shownTitles().first(), QStringLiteral("one"));
    EXPECT_EQ(list->tableViewHeightOfRow(list->tableView(), 0), DownloadingViewCtr::kHeadRowHeight);
    EXPECT_EQ(list->tableViewHeightOfRow(list->tableView(), 1), DownloadingViewCtr::kRowHeight);
    const auto* head = list->displayNodeArray().first()->downloadingItemViewCtr().get();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->playlistCountLable()->text(), QStringLiteral("3"));
    EXPECT_EQ(head->secondTitleField()->text(), QStringLiteral("two"));

    // The head of a collapsed playlist: the menu and the row delete take the whole playlist.
    list->tableView()->selectRowIndexes({0}, false);
    // The head comes last in this order, after the members it stands for.
    EXPECT_EQ(titlesOf(list->tasksToDeleteForSelection()),
              QStringList({QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("one")}));
    EXPECT_EQ(titlesOf(list->tasksToDeleteForRow(list->displayNodeArray().first())).size(), 3);

    // Expanded from the menu: the members right after the head, in playlist order.
    list->clickExpandMenuItem();
    EXPECT_EQ(shownTitles(), QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                          QStringLiteral("http://127.0.0.1:9/single")}));
    // Once unfolded, the two ways of deleting differ: the selection means the head's own task
    // alone, while deleting from the head's row still takes all three.
    list->tableView()->selectRowIndexes({0}, false);
    EXPECT_EQ(titlesOf(list->tasksToDeleteForSelection()), QStringList{QStringLiteral("one")});
    EXPECT_EQ(titlesOf(list->tasksToDeleteForRow(list->displayNodeArray().first())).size(), 3);

    // Collapsed again through the head's disclosure: a real click.
    QTest::mouseClick(list->displayNodeArray().first()->downloadingItemViewCtr()->disclosureButton(), Qt::LeftButton);
    EXPECT_FALSE(group()->isExtend());
    EXPECT_EQ(shownTitles().size(), 2);

    // A key delete from another list's table is not ours; our own table's deletes the selection.
    list->tableView()->selectRowIndexes({1}, false);
    // Serves only as an address that is not the list's table; the notification's object is
    // compared by identity, so its type does not matter.
    int otherTable = 0;
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification,
                                                         NotificationCenter::objectRef(&otherTable));
    EXPECT_EQ(list->tasksCount(), 4);
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification,
                                                         NotificationCenter::objectRef(list->tableView()));
    // The 4 tasks become 3. The removal may finish after the notification returns, hence the wait,
    // while the foreign one above must change nothing.
    ASSERT_TRUE(TestWait::until([&] { return list->tasksCount() == 3; }, 10000));
}

TEST_F(DownloadingNodeTree, PriorityMovesWaitingRowsAndTheEngineHearsTheOrderLater)
{
    make(QStringLiteral("sleep 30; exit 1"));
    for (int i = 0; i < 4; ++i) {
        list->addMediaDownloadTask(QStringLiteral("http://127.0.0.1:9/clip%1").arg(i), {});
    }
    ASSERT_EQ(list->tasksCount(), 4);
    // One runs (max tasks 1), the others wait.
    ASSERT_TRUE(TestWait::until([&] { return list->isAnyTaskRunning(); }, 10000));
    const QList<TaskPtr> before = list->mediaDownloadDispatcher()->tasks();
    // Status 1 is the running state. The loop keeps the index that has it, or -1 if none does, and
    // the test needs it to be 0 so that the selection below contains a running row.
    int running = -1;
    for (int i = 0; i < before.size(); ++i) {
        running = before.at(i)->downloadStatus() == 1 ? i : running;
    }
    ASSERT_EQ(running, 0);
    // Rows 0 (running) and 2, 3 (waiting) are selected: only the waiting ones move, in row order.
    list->tableView()->selectRowIndexes({0, 2, 3}, false);
    list->clickPriorityMenuItem();
    // From the order 0, 1, 2, 3 the waiting rows 2 and 3 go to the front and keep their own order.
    // Row 0 was selected too but is not lifted along with them.
    const auto first = list->downloadTaskNodeArray().first()->mediaDownloadTask();
    EXPECT_EQ(first, before.at(2));
    EXPECT_EQ(list->downloadTaskNodeArray().at(1)->mediaDownloadTask(), before.at(3));
    // The engine still has its old order until the queued step runs.
    EXPECT_EQ(list->mediaDownloadDispatcher()->tasks().first(), before.at(0));
    ASSERT_TRUE(
        TestWait::until([&] { return list->mediaDownloadDispatcher()->tasks().first() == before.at(2); }, 5000));
    EXPECT_EQ(list->mediaDownloadDispatcher()->tasks().at(1), before.at(3));
}

TEST_F(DownloadingNodeTree, RetryAllAndAPlaylistWhoseMembersAllFailed)
{
    // Raised from the fixture's 1 before the list is made, so that both members can be tried
    // without waiting for a slot.
    UserDefaults::standard().setObject(4, kUDKeyMaxDownlingTaskCount);
    make(QStringLiteral("echo 'ERROR: [generic] Unable to extract the video' >&2; exit 1"));
    const QList<TaskPtr> tasks = playlist({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(TestWait::until(
        [&] {
            // Status 3 is failed. Both members must get there before the head's summary is read.
            return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskPtr& t) { return t->downloadStatus() == 3; });
        },
        30000));
    // Brings the rows up to date with the engine, so the checks do not depend on a refresh that is
    // still to come.
    list->refreshDownloadingItem();
    const auto* head = list->displayNodeArray().first()->downloadingItemViewCtr().get();
    ASSERT_NE(head, nullptr);
    // Only the playlist's Retry shows, with the failures counted in orange.
    EXPECT_FALSE(head->retryPlaylistButton()->isHidden());
    EXPECT_TRUE(head->pausePlaylistButton()->isHidden());
    EXPECT_TRUE(head->resumePlaylistButton()->isHidden());
    EXPECT_TRUE(head->taskInfoField()->text().contains(QStringLiteral("Failed: 2Tasks")));

    // Retry All presses Retry on the rows that were shown: the collapsed member "b" was never
    // displayed and has no row, so it is skipped.
    const int runs = runsIn(record);
    list->clickRetryAllMenuItem();
    // The status is already 3 from the first round, so it proves nothing alone; the extra log line
    // shows that the retry really started.
    ASSERT_TRUE(
        TestWait::until([&] { return runsIn(record) >= runs + 1 && tasks.at(0)->downloadStatus() == 3; }, 20000));
    // Always runs the full 500 ms, which gives an unwanted start of "b" time to show up in the
    // log.
    TestWait::until([] { return false; }, 500);
    EXPECT_EQ(runsIn(record), runs + 1);
    EXPECT_EQ(tasks.at(1)->downloadStatus(), 3);
    EXPECT_EQ(list->displayNodeArray().size(), 1);

    // The playlist's Retry tries every failed member again.
    QTest::mouseClick(list->displayNodeArray().first()->downloadingItemViewCtr()->retryPlaylistButton(),
                      Qt::LeftButton);
    // One start came from Retry All and two more come from this button, hence three above the
    // baseline: from 2 to 3 and then to 5, for example.
    ASSERT_TRUE(TestWait::until([&] { return runsIn(record) >= runs + 3; }, 20000));
}

TEST(DownloadingDeleteConfirmation, AskedOnlyForBusyStatuses)
{
    for (int32_t status = 0; status <= 9; ++status) {
        // Statuses 1, 4, 5, 6 and 8 count as busy. Each is paired with a failed task, 3, to show
        // that one busy task in the selection is enough for the question.
        const bool busy = status == 1 || status == 4 || status == 5 || status == 6 || status == 8;
        EXPECT_EQ(DownloadingViewCtr::deleteAsksFirst(true, {3, status}), busy) << status;
        // With the setting off, no status leads to a question.
        EXPECT_FALSE(DownloadingViewCtr::deleteAsksFirst(false, {status})) << status;
    }
    EXPECT_FALSE(DownloadingViewCtr::deleteAsksFirst(true, {}));
}

TEST_F(DownloadingNodeTree, DroppedLinksRightClicksAndLoginSites)
{
    make(QStringLiteral("sleep 30; exit 1"));
    // Only web links are taken, and they go to the page as the link's text.
    QString posted;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("DragURLToMainApp"),
                                                    [&](const Notification& n) { posted = n.object.toString(); });
    EXPECT_FALSE(list->acceptsDroppedLink(QStringLiteral("ftp://127.0.0.1/clip")));
    EXPECT_FALSE(list->acceptsDroppedLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(list->acceptsDroppedLink(QStringLiteral("https://127.0.0.1/clip")));
    // Dropping applies the same test as accepting: a refused link returns false and posts nothing.
    EXPECT_FALSE(list->dropLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(list->dropLink(QStringLiteral("http://127.0.0.1:9/dropped")));
    EXPECT_EQ(posted, QStringLiteral("http://127.0.0.1:9/dropped"));
    NotificationCenter::defaultCenter().removeObserver(this);

    // A right click on a row's title opens the list's menu for that row; an empty list has none.
    EXPECT_EQ(list->tableView()->cmMenu(), nullptr);
    list->addMediaDownloadTask(QStringLiteral("http://127.0.0.1:9/a"), {});
    // This address is only looked at, not fetched, because the script sleeps instead of
    // connecting.
    list->addMediaDownloadTask(QStringLiteral("https://www.youtube.com/watch?v=x"), {});
    // Shown before the click below, which is sent to a real widget in a row.
    list->view()->show();
    ASSERT_EQ(list->tableView()->cmMenu(), list->cmMenu());
    auto* second = list->displayNodeArray().at(1)->downloadingItemViewCtr().get();
    ASSERT_NE(second, nullptr);
    // The click lands on the title label inside the row and not on the table itself, yet it must
    // select row 1 and open the menu there.
    QTest::mouseClick(second->titleField(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(list->tableView()->selectedRowIndexes(), QList<int>{1});
    EXPECT_TRUE(list->cmMenu()->isOpen());
    // Closes the menu again so that it does not stay open beyond this test.
    list->cmMenu()->cancelTracking();

    // The video site's link is one of the login sites of Info.plist; the loopback one is not.
    EXPECT_TRUE(DLoadingItemViewCtr::factsOf(*second->task()).loginSite);
    EXPECT_TRUE(DLoadingItemViewCtr::factsOf(*second->task()).youTube);
    EXPECT_FALSE(DLoadingItemViewCtr::factsOf(*list->displayNodeArray().at(0)->mediaDownloadTask()).loginSite);
}
