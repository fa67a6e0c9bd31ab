/*
 * Drives the downloaded list through its public calls and checks the rows it shows, the records in
 * the store and the questions it asks its services. The fixture first clears the sort, delete and
 * convert settings and the store the whole process shares; open() then builds a list whose player,
 * dialogs and beep are lambdas that record into the fixture. Records enter through
 * addFinishedDownload(): one whose file is missing is stored at once, while one whose file exists
 * is probed in the background, so cases call waitProbed() before they look at it. One case starts
 * this test program again to read the store in a new process.
 */
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "DataModule/Download/View/IntroduceViewCtrl.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/ThumbnailCenter.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// Bound in milliseconds for the waits on probing and thumbnail making, which finish
// asynchronously.
constexpr int kWaitMs = 60000;
// Carries the parent's data folder to the child process. When it is unset the child case skips
// itself, so an ordinary run of all cases is not disturbed by it.
const char* const kChildStoreVariable = "CASTRAVO_DOWNLOADED_STORE_HOME";

// The counter gives each call a new folder within this process, so that m1.mp4 in one case and
// m1.mp4 in another are two different paths.
QString freshFolder()
{
    static int made = 0;
    const QString folder = TestHome::path() + QStringLiteral("/downloaded%1").arg(++made);
    QDir().mkpath(folder);
    return folder;
}

// A real one-second clip (160 x 120) under `name` in a folder of its own.
QString clipNamed(const QString& name, const QString& folder = freshFolder())
{
    // C++ evaluates the default argument at each call, so two clips made without naming a folder
    // land in separate ones.
    const QString path = folder + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so the name has to be new in a folder that the caller passes
    // in.
    QFile::copy(MediaFixtures::videoWithAudio(), path);
    return path;
}

// The default content is four bytes that no media reader can open. That is enough for cases that
// need the file to exist but do not look at its length or picture.
QString makeFile(const QString& path, const QByteArray& data = "data")
{
    TestHome::writeFile(path, data);
    return path;
}

// The playlist id is derived from the name, so records given "Mix" all share "PL-Mix" and form one
// playlist. Without a name the index is ignored. The add date is the moment of the call, which
// puts later records above earlier ones in the default newest-first order.
std::shared_ptr<DownloadedItem> recordFor(const QString& path, const QString& page = QString(),
                                          const QString& playlist = QString(), int64_t index = 0)
{
    auto record = std::make_shared<DownloadedItem>();
    record->setFilePath(path);
    record->setPageURL(page);
    record->setAddDate(QDateTime::currentDateTime());
    if (!playlist.isEmpty()) {
        record->setPlaylistName(playlist);
        record->setPlaylistUId(QStringLiteral("PL-") + playlist);
        record->setPlaylistIndex(index);
    }
    return record;
}

// Reads the store afresh at each call, so it shows what was really written and not what the list
// keeps in memory. A read that yields no value comes back as an empty list.
QList<std::shared_ptr<DownloadedItem>> stored()
{
    return DataBaseManager::defaultManager().getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>());
}

// A node without a record gives an empty string instead of being left out, so positions in the
// result stay equal to row numbers.
QStringList names(const DownloadNode::NodeList& nodes)
{
    QStringList out;
    for (const auto& node : nodes) {
        out << (node->downloadItem() ? node->downloadItem()->fileName() : QString());
    }
    return out;
}

// A second connection to the store, for making it refuse writes as a read-only store would.
bool storeExec(const char* sql)
{
    sqlite3* db = nullptr;
    const bool opened = sqlite3_open(QFile::encodeName(DataBaseManager::databasePath()).constData(), &db) == SQLITE_OK;
    const bool done = opened && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite may hand out a handle even when opening fails, and it has to be closed then too;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return done;
}

// Counts the calls only; cases read the number through the fixture.
class CountingDelegate : public DownloadedViewCtrlDelegate {
public:
    void downloadedItemCountDidChange() override { ++changes; }
    int changes = 0;
};

// Holds the list under test, the delegate it reports to and a record of what its services were
// asked. The service lambdas capture the fixture and read missingAnswer and deleteAnswer when they
// are called, so a case may change an answer after open() as well.
class DownloadedList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        // These settings outlive a single case. A sort key left behind by the sorting case, for
        // example, would change the row order that later cases expect.
        UserDefaults& defaults = UserDefaults::standard();
        for (const QString& key :
             {kDoNotRemindDelete4Downloaded, kDeleteSrcFile4Downloaded, QStringLiteral("SortByKey"),
              QStringLiteral("SortByOrder"), QStringLiteral("values.DownAndConvertOneMode")}) {
            defaults.removeObject(key);
        }
        // One store per process: a case starts with it empty.
        for (const auto& record : stored()) {
            // stored() returned a list of its own, so deleting rows from the store does not
            // disturb this loop.
            DataBaseManager::defaultManager().deleteDownloadedItem(*record);
        }
    }

    // Members are destroyed in reverse order, so the delegate and the recording lists, declared
    // after the list, would go before it. Ending the list here means it cannot call into members
    // that are already gone.
    void TearDown() override { list.reset(); }

    // Builds a new list and drops the one before it. The delegate and services are in place before
    // the refresh at the end, so calls made by that first refresh are recorded. Records inserted
    // in the store beforehand are listed by the same refresh.
    DownloadedViewCtrl& open()
    {
        list = std::make_unique<DownloadedViewCtrl>();
        list->setDelegate(&delegate);
        DownloadedListServices services;
        services.play = [this](const MediaListFiles::PlayItem& item) { played << item.filePath; };
        services.revealFile = [this](const QString& path) { revealed << path; };
        services.askMissingFile = [this](const QString&, const QRect&) { return missingAnswer; };
        services.confirmDelete = [this](const QRect&, bool* doNotRemind) {
            ++confirmations;
            *doNotRemind = false;
            return deleteAnswer;
        };
        // The case that calls collateFile() expects, under this fixed answer, that the row without
        // a file goes and the others stay.
        services.askCollate = [](const QRect&) { return 2; };
        services.warning = [this](const QString& message, const QString&, const QRect&) { warnings << message; };
        services.beep = [this] { ++beeps; };
        list->setServices(std::move(services));
        list->view()->resize(900, 600);
        // Qt reports a child widget as visible only when its parents are shown, which the check on
        // the introduction depends on.
        list->view()->show();
        list->refreshDownloadedTableView();
        return *list;
    }

    // Asks for both an empty queue and no running probe, so that the last result has arrived
    // before a case looks at the rows. Gives false when the time limit passes first.
    bool waitProbed()
    {
        return TestWait::until([&] { return list->probeQueue().isEmpty() && !list->isProbing(); }, kWaitMs);
    }

    // The false argument replaces the current selection. The menu table depends on this when it
    // goes from one set of rows to the next.
    void select(int row) { list->tableView()->selectRowIndexes({row}, false); }

    // Runs the list's own validation on the entry with this title, against the rows selected at
    // that moment. A title that is not in the menu counts as disabled.
    bool enabled(const char* title)
    {
        const auto item = list->menu()->itemWithTitle(QString::fromLatin1(title));
        return item && list->validateCMMenuItem(item.get());
    }

    std::unique_ptr<DownloadedViewCtrl> list;
    CountingDelegate delegate;
    QStringList played;
    QStringList revealed;
    QStringList warnings;
    int missingAnswer = 3;
    int deleteAnswer = 1;
    int confirmations = 0;
    int beeps = 0;
};

} // namespace

TEST_F(DownloadedList, TaskValuesFillTheRecordAndTheNoQualityValueLeavesTheResolutionUnset)
{
    const struct {
        int32_t quality;
        int32_t index;
        int32_t resolution;
        int64_t playlistIndex;
    } cases[] = {{DownloadedViewCtrl::kNoExpectedQuality, 0, 0, 0}, {720, 3, 720, 3}};
    // With kNoExpectedQuality the record's resolution stays 0; with 720 it becomes 720, and index
    // 3 is taken over as playlist index 3.
    for (const auto& c : cases) {
        DownloadedTaskValues values;
        values.filePath = QStringLiteral("/d/clip.mp4");
        values.pageURL = QStringLiteral("https://video.example/watch?v=1");
        values.expectMediaQuality = c.quality;
        values.indexInPlaylist = c.index;
        values.playlistName = QStringLiteral("Mix");
        const auto record = DownloadedViewCtrl::createDownloadItemWithTask(values);
        EXPECT_EQ(record->resolution(), c.resolution);
        EXPECT_EQ(record->playlistIndex(), c.playlistIndex);
        EXPECT_EQ(record->videoPaths(), QStringList{values.filePath});
        EXPECT_EQ(record->pageURL(), values.pageURL);
        EXPECT_TRUE(record->addDate().isValid());
    }
}

TEST_F(DownloadedList, EmptyListShowsTheIntroductionAndCountsNothing)
{
    open();
    ASSERT_NE(list->introduceViewCtrl(), nullptr);
    EXPECT_TRUE(list->introduceViewCtrl()->view()->isVisible());
    EXPECT_EQ(list->displayItemCount(), 0u);
    // The refresh inside open() already reports to the delegate, although the count is zero before
    // and after it.
    EXPECT_GT(delegate.changes, 0);
}

TEST_F(DownloadedList, MissingFileIsStoredAtOnceAndProbedOnesGoOnTopOneAfterTheOther)
{
    open();
    int scheduled = 0;
    NotificationCenter::defaultCenter().addObserver(this, kTimeForScheduledTask,
                                                    [&](const Notification&) { ++scheduled; });
    // There is no file to probe, so the record skips the queue and gets its row and its store id
    // within this call. That is why the checks below need no wait.
    list->addFinishedDownload(recordFor(freshFolder() + QStringLiteral("/gone.mp4")));
    EXPECT_TRUE(list->probeQueue().isEmpty());
    ASSERT_EQ(list->displayNodeArr().size(), 1);
    EXPECT_GT(list->displayNodeArr().first()->downloadID(), 0);

    const QString first = clipNamed(QStringLiteral("first.mp4"));
    const QString second = clipNamed(QStringLiteral("second.mp4"));
    auto firstRecord = recordFor(first);
    firstRecord->setResolution(0);
    list->addFinishedDownload(firstRecord);
    // The record being probed stays in the queue until its probe ends, so two additions give a
    // queue of two and not of one.
    list->addFinishedDownload(recordFor(second));
    // The second waits while the first is probed; nothing is shown before its probe ends.
    EXPECT_EQ(list->probeQueue().size(), 2);
    EXPECT_TRUE(list->isProbing());
    EXPECT_EQ(list->displayNodeArr().size(), 1);
    ASSERT_TRUE(waitProbed());
    // The result is not checked here; the count is checked at the end of the case, after the
    // observer is gone.
    TestWait::until([&] { return scheduled > 0; }, 2000);
    // The observer refers to a local variable, so it has to be removed before the case ends, or a
    // later notification would write to memory that is no longer there.
    NotificationCenter::defaultCenter().removeObserver(this);

    // Each finished probe puts its row on top, so the order is the reverse of the order in which
    // the records were finished.
    EXPECT_EQ(names(list->displayNodeArr()),
              (QStringList{QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("gone")}));
    const auto top = list->displayNodeArr().first()->downloadItem();
    EXPECT_GT(top->time(), 0.5);
    // The clip is 160 x 120, and the resolution is its height.
    EXPECT_EQ(top->resolution(), 120);
    EXPECT_EQ(top->videoSize(), QFileInfo(second).size());
    // The list fills in the very record it was given and not a copy, so the caller's pointer sees
    // the probed value replace the 0.
    EXPECT_EQ(firstRecord->resolution(), 120);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(list->displayItemCount(), 3u);
    EXPECT_GE(scheduled, 1);
}

TEST_F(DownloadedList, AnUnreadableDownloadIsKeptWithItsSizeAndNoLength)
{
    open();
    // The name says video but the bytes do not, so the probe finds no length. The size, 5000,
    // still comes from the file, and the record is shown and stored as usual.
    const QString broken = makeFile(freshFolder() + QStringLiteral("/broken.mp4"), QByteArray(5000, 'x'));
    list->addFinishedDownload(recordFor(broken));
    ASSERT_TRUE(waitProbed());
    ASSERT_EQ(list->displayNodeArr().size(), 1);
    const auto record = list->displayNodeArr().first()->downloadItem();
    EXPECT_EQ(record->filePath(), broken);
    EXPECT_EQ(record->videoSize(), 5000);
    EXPECT_EQ(record->time(), 0.0);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->filePath(), broken);
}

TEST_F(DownloadedList, AFailedInsertKeepsTheRowAndTheNextWriteStoresIt)
{
    open();
    // The trigger aborts each insert into the table while reads and deletes keep working. It
    // belongs to the database itself, so it would also block later cases if it were not dropped
    // below.
    ASSERT_TRUE(storeExec("CREATE TRIGGER refuse BEFORE INSERT ON Downloaded BEGIN SELECT RAISE(ABORT, 'read-only'); "
                          "END;"));
    const QString path = freshFolder() + QStringLiteral("/later.mp4");
    // The file does not exist, so the insert is tried, and fails, within this call without a probe
    // in between.
    list->addFinishedDownload(recordFor(path));
    ASSERT_EQ(list->displayNodeArr().size(), 1);
    const auto node = list->displayNodeArr().first();
    // An id of 0 marks a record that the store does not hold yet. The row is shown all the same.
    EXPECT_EQ(node->downloadItem()->downloadID(), 0);
    EXPECT_TRUE(stored().isEmpty());

    ASSERT_TRUE(storeExec("DROP TRIGGER refuse;"));
    // For a record whose id is still 0 the update ends in an insert, which gives it its id.
    EXPECT_TRUE(list->downloadedItemNeedUpdate(node));
    EXPECT_GT(node->downloadItem()->downloadID(), 0);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->filePath(), path);
}

// Run by the next case in a process of its own, over that case's data folder.
TEST(DownloadedListChild, ListsWhatTheStoreHolds)
{
    const QByteArray home = qgetenv(kChildStoreVariable);
    if (home.isEmpty()) {
        GTEST_SKIP() << "only as the child of ANewProcessListsTheStoredDownloads";
    }
    // Set before the list is built, so that the store is looked for in the parent's data folder.
    qputenv("XDG_DATA_HOME", home);
    DownloadedViewCtrl list;
    list.refreshDownloadedTableView();
    for (const auto& node : list.displayNodeArr()) {
        // The parent searches the output for "listed " followed by the path, so this wording and
        // the parent's check have to change together.
        std::printf("listed %s\n", qPrintable(node->filePath()));
    }
}

TEST_F(DownloadedList, ANewProcessListsTheStoredDownloads)
{
    open();
    const QString clip = clipNamed(QStringLiteral("kept.mp4"));
    list->addFinishedDownload(recordFor(clip));
    list->addFinishedDownload(recordFor(freshFolder() + QStringLiteral("/missing.mp4")));
    ASSERT_TRUE(waitProbed());
    // The list is ended before the child starts, so what the child prints can come only from what
    // was stored.
    list.reset();

    QProcess child;
    // setProcessEnvironment replaces the child's whole environment, so it starts from a copy of
    // this one and adds a single variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildStoreVariable), qEnvironmentVariable("XDG_DATA_HOME"));
    child.setProcessEnvironment(environment);
    // The filter limits the child to one case. Without it the child would run the fixture's cases
    // too, which empty the store and would start children of their own.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DownloadedListChild.ListsWhatTheStoreHolds")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().constData();
    // A skipped case also exits with 0, so the exit code alone does not show that the rows were
    // listed; the output does.
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("listed ") + clip)) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("/missing.mp4"))) << qPrintable(output);
}

TEST_F(DownloadedList, APlaylistOfThreeIsOneRowCollapsedAndThreeExpanded)
{
    open();
    const QString folder = freshFolder();
    // Added out of order on purpose: the last one to arrive is m2, yet the header has to be m1,
    // the member with the lowest playlist index. None of the files exist, so no probe has to be
    // awaited.
    for (const int index : {3, 1, 2}) {
        list->addFinishedDownload(
            recordFor(folder + QStringLiteral("/m%1.mp4").arg(index), QString(), QStringLiteral("Mix"), index));
    }
    ASSERT_EQ(list->displayNodeArr().size(), 1);
    // The count is of downloads and not of rows: it is 3 while one row is shown, and still 3 once
    // the playlist is expanded.
    EXPECT_EQ(list->displayItemCount(), 3u);
    EXPECT_EQ(list->getPlaylistCountByID(QStringLiteral("PL-Mix")), 3u);
    const auto header = list->displayNodeArr().first();
    EXPECT_TRUE(header->isPlaylistNode());
    EXPECT_EQ(header->downloadItem()->fileName(), QStringLiteral("m1"));
    EXPECT_EQ(list->tableViewHeightOfRow(list->tableView(), 0), 117);

    select(0);
    list->clickExpandMenuItem();
    ASSERT_EQ(list->displayNodeArr().size(), 3);
    EXPECT_EQ(names(list->displayNodeArr()), (QStringList{"m1", "m2", "m3"}));
    EXPECT_EQ(list->displayItemCount(), 3u);
    // A member below the header is 81 high, against 117 for the collapsed header checked above.
    EXPECT_EQ(list->tableViewHeightOfRow(list->tableView(), 1), 81);
    EXPECT_EQ(list->tableViewHeightOfRow(list->tableView(), 2), 81);
}

TEST_F(DownloadedList, SearchIsTrimmedLiteralAndIgnoresCaseAndMarks)
{
    open();
    SearchField field;
    list->setSearchFeild(&field);
    const QString folder = freshFolder();
    // The second name has an accented i. The last holds a quote and a backslash, which have
    // meaning in queries and patterns and must be matched as plain characters.
    for (const char* name : {"clip", "Cl\u00EDp", "other", "it's \\ here"}) {
        list->addFinishedDownload(recordFor(folder + QLatin1Char('/') + QString::fromUtf8(name) + ".mp4"));
    }
    // The first letter decides the playlist index: a1 gets 1 and is the header, zz-clip-member
    // gets 2.
    for (const char* member : {"a1", "zz-clip-member"}) {
        list->addFinishedDownload(recordFor(folder + QLatin1Char('/') + member + ".mp4", QString(),
                                            QStringLiteral("List"), member[0] == 'a' ? 1 : 2));
    }
    const struct {
        QString search;
        int rows;
    } cases[] = {{QStringLiteral("CLIP"), 3},
                 {QStringLiteral("  it's \\"), 1},
                 {QStringLiteral("' OR 1=1"), 0},
                 {QStringLiteral(" \t "), 5}};
    // "CLIP" finds clip, its accented twin and the playlist through its second member, which makes
    // 3 rows. The quoted query text is searched for literally and finds nothing. Blanks alone trim
    // to no search, so all rows return: four single ones and one collapsed playlist, 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.search));
        field.setStringValue(c.search);
        list->refreshDownloadedTableView();
        EXPECT_EQ(list->displayNodeArr().size(), c.rows) << qPrintable(names(list->displayNodeArr()).join(u','));
    }
    // Only the playlist's second member matches: it becomes the header.
    field.setStringValue(QStringLiteral("member"));
    list->refreshDownloadedTableView();
    ASSERT_EQ(list->displayNodeArr().size(), 1);
    EXPECT_TRUE(list->displayNodeArr().first()->isPlaylistNode());
    // The field is a local that ends with this case, while the list lives on until TearDown, so
    // the list must let go of it first.
    list->setSearchFeild(nullptr);
}

TEST_F(DownloadedList, SortKeysInBothDirectionsWithHostlessRowsLast)
{
    open();
    const QString folder = freshFolder();
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* name;
        const char* page;
        int secondsAgo;
        double time;
        int64_t size;
    } rows[] = {
        {"b", "https://b.example/v", 10, 30, 300}, {"a", "", 30, 10, 200}, {"c", "https://a.example/v", 20, 20, 100}};
    // None of these files exist, so no probe runs and the length and size set here by hand are the
    // ones that get sorted.
    for (const auto& r : rows) {
        auto record = recordFor(folder + QLatin1Char('/') + r.name + ".mp4", QString::fromLatin1(r.page));
        record->setAddDate(now.addSecs(-r.secondsAgo));
        record->setTime(r.time);
        record->setVideoSize(r.size);
        list->addFinishedDownload(record);
    }
    // No stored setting: newest first, the setting is written and the menu checks it.
    EXPECT_EQ(names(list->displayNodeArr()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("SortByKey")), QStringLiteral("Date"));
    QStringList checked;
    // One key and one order are expected to be checked, so an entry left checked from another
    // choice would show up as an extra title.
    for (const auto& item : list->sortMenu()->itemArray()) {
        if (item->state() == 1) {
            checked << item->title();
        }
    }
    EXPECT_EQ(checked, (QStringList{"Date", "Descending"}));
    // Site compares hosts, so c (a.example) comes before b (b.example), and a, which has no page,
    // stays last in both directions. Format is equal for the three .mp4 rows, and "Namen" is not a
    // known key; both give b, c, a, which is newest first even though the order says Ascending.
    const struct {
        const char* key;
        const char* order;
        QStringList expected;
    } cases[] = {{"Name", "Ascending", {"a", "b", "c"}},   {"Name", "Descending", {"c", "b", "a"}},
                 {"Length", "Ascending", {"a", "c", "b"}}, {"Size", "Descending", {"b", "a", "c"}},
                 {"Date", "Ascending", {"a", "c", "b"}},   {"Site", "Ascending", {"c", "b", "a"}},
                 {"Site", "Descending", {"b", "c", "a"}},  {"Format", "Ascending", {"b", "c", "a"}},
                 {"Namen", "Ascending", {"b", "c", "a"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.order);
        // setObject takes the value first and the key second.
        UserDefaults::standard().setObject(QString::fromLatin1(c.key), QStringLiteral("SortByKey"));
        UserDefaults::standard().setObject(QString::fromLatin1(c.order), QStringLiteral("SortByOrder"));
        list->refreshDownloadedTableView();
        EXPECT_EQ(names(list->displayNodeArr()), c.expected);
    }
    // The selection follows its rows across a sort.
    UserDefaults::standard().setObject(QStringLiteral("Ascending"), QStringLiteral("SortByOrder"));
    list->refreshDownloadedTableView();
    // The key is still "Namen", so row 0 is b. By name b is in the middle in either direction, so
    // a selection kept by row number would end up on another file.
    select(0);
    const QString selected = list->selectedNodes().first()->filePath();
    list->sortByName();
    ASSERT_EQ(list->selectedNodes().size(), 1);
    EXPECT_EQ(list->selectedNodes().first()->filePath(), selected);
}

TEST_F(DownloadedList, MenuRulesForOneRowSeveralRowsAndACollapsedHeader)
{
    open();
    const QString folder = freshFolder();
    auto busy = recordFor(clipNamed(QStringLiteral("busy.mp4"), folder));
    busy->setStatus(1);
    // The older date puts this row last, whenever its probe ends.
    busy->setAddDate(QDateTime::currentDateTime().addSecs(-100));
    list->addFinishedDownload(recordFor(folder + QStringLiteral("/gone.mp4")));
    list->addFinishedDownload(busy);
    ASSERT_TRUE(waitProbed());
    list->addFinishedDownload(recordFor(folder + QStringLiteral("/p1.mp4"), QString(), QStringLiteral("P"), 1));
    list->addFinishedDownload(recordFor(folder + QStringLiteral("/p2.mp4"), QString(), QStringLiteral("P"), 2));
    // Newest first: header p1, gone, busy.
    ASSERT_EQ(names(list->displayNodeArr()), (QStringList{"p1", "gone", "busy"}));

    // Row 0 is the collapsed header, row 1 has no file and row 2 has status 1. That status turns
    // off Delete, Rename and Delete All, also when row 1 is selected with it, but not adding to
    // the convert list, which row 1 fails for want of a file. Show in Finder refuses both two rows
    // and none.
    const struct {
        QList<int> rows;
        const char* entry;
        bool enabled;
    } cases[] = {
        {{2}, "Delete", false},
        {{2}, "Rename", false},
        {{2}, "Delete All", false},
        {{2}, "Add to Convert List", true},
        {{1}, "Delete", true},
        {{1}, "Add to Convert List", false},
        {{0}, "Rename", false},
        {{0}, "Expand Playlist", true},
        {{0}, "Collapse Playlist", false},
        {{1}, "Expand Playlist", false},
        {{0, 1}, "Show in Finder", false},
        {{0, 1}, "Delete", true},
        {{1, 2}, "Delete", false},
        {{0, 1}, "Play", true},
        {{}, "Show in Finder", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        list->tableView()->selectRowIndexes(c.rows, false);
        EXPECT_EQ(enabled(c.entry), c.enabled) << c.rows.size();
    }
    EXPECT_FALSE(list->menu()->itemWithTitle(QStringLiteral("Add to Burn List")));
}

TEST_F(DownloadedList, DeleteWithBothSettingsOnTrashesFilesButKeepsTheConvertedOne)
{
    // The first setting suppresses the question, hence the 0 confirmations below; the second makes
    // the files go together with the record.
    UserDefaults::standard().setBool(true, kDoNotRemindDelete4Downloaded);
    UserDefaults::standard().setBool(true, kDeleteSrcFile4Downloaded);
    open();
    const QString folder = freshFolder();
    const QString video = makeFile(folder + QStringLiteral("/v.mp4"));
    const QString subtitle = makeFile(folder + QStringLiteral("/v.srt"));
    const QString converted = makeFile(folder + QStringLiteral("/v_MP4.mp4"));
    auto record = recordFor(video);
    record->setSubtitlePath(subtitle);
    // The record knows the converted copy just as it knows the subtitle, so its survival below
    // shows that deleting leaves it out.
    record->setCovertedFilePath(converted);
    list->addFinishedDownload(record);
    ASSERT_TRUE(waitProbed());
    ASSERT_EQ(stored().size(), 1);
    select(0);
    list->deleteItem(true);
    EXPECT_EQ(confirmations, 0);
    EXPECT_TRUE(list->downloadedNodeArr().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(QFile::exists(video));
    EXPECT_FALSE(QFile::exists(subtitle));
    EXPECT_TRUE(QFile::exists(converted));
}

TEST_F(DownloadedList, DeletingACollapsedHeaderTakesItsPlaylistAndAnotherTablesKeyIsIgnored)
{
    open();
    const QString folder = freshFolder();
    for (int index = 1; index <= 3; ++index) {
        list->addFinishedDownload(
            recordFor(folder + QStringLiteral("/m%1.mp4").arg(index), QString(), QStringLiteral("Mix"), index));
    }
    list->addFinishedDownload(recordFor(folder + QStringLiteral("/single.mp4")));
    // Two rows stand for four records: the collapsed playlist of three and the single file.
    // downloadedNodeArr() holds the records one by one, so it has 4.
    ASSERT_EQ(list->displayNodeArr().size(), 2);

    DownloadTableView other;
    // A row is selected so that a notification wrongly taken as the list's own would have
    // something to delete.
    select(0);
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification, NotificationCenter::objectRef(&other));
    // Lets any reaction that was put off to the event loop run before the checks that nothing
    // happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->downloadedNodeArr().size(), 4);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(confirmations, 0);

    select(1); // the playlist's header: "single" is newer
    list->deleteItem(false);
    // One question covers the three records behind the header.
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(names(list->downloadedNodeArr()), QStringList{"single"});
    EXPECT_EQ(stored().size(), 1);
    // The playlist's node stays in the array after its last member is gone; it just has no
    // children.
    EXPECT_TRUE(list->playlistNodeArray().first()->childrenNode().isEmpty());
}

TEST_F(DownloadedList, RenameTable)
{
    open();
    const struct {
        QString from;
        QString to;
        QString expectedName;
        int warnings;
    } cases[] = {
        {QStringLiteral("clip"), QStringLiteral("Clip"), QStringLiteral("Clip"), 0},
        {QStringLiteral("long"), QString(250, u'x'), QString(200, u'x'), 0},
        {QStringLiteral("colon"), QStringLiteral("a:b"), QStringLiteral("colon"), 1},
        {QStringLiteral("blank"), QStringLiteral("   "), QStringLiteral("blank"), 0},
    };
    // A change of case alone is a real rename, a name of 250 characters is cut to 200, a colon is
    // refused with one warning, and a name of blanks leaves the old one without a warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.from));
        warnings.clear();
        const QString folder = freshFolder();
        const QString path = makeFile(folder + QLatin1Char('/') + c.from + QStringLiteral(".mp4"));
        list->addFinishedDownload(recordFor(path));
        ASSERT_TRUE(waitProbed());
        const auto node = list->findDownloadedNodebyVideoPath(path);
        ASSERT_NE(node, nullptr);
        list->changeDidEnd(node, c.to);
        const QString expected = folder + QLatin1Char('/') + c.expectedName + QStringLiteral(".mp4");
        EXPECT_EQ(node->downloadItem()->filePath(), expected);
        // The directory listing gives names as they are spelt on disk, so the step from clip to
        // Clip is checked even where the file system ignores case.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).contains(c.expectedName + QStringLiteral(".mp4")));
        EXPECT_EQ(warnings.size(), c.warnings);
        // The store also holds the records of the earlier table rows, so the right one is found by
        // id.
        const auto rows = stored();
        const auto storedRecord = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) {
            return r->downloadID() == node->downloadItem()->downloadID();
        });
        ASSERT_NE(storedRecord, rows.cend());
        EXPECT_EQ((*storedRecord)->filePath(), expected);
    }
}

TEST_F(DownloadedList, ClearInvalidInsideAPlaylistAndPlayerStepsOverTheListsOwnOrder)
{
    open();
    const QString folder = freshFolder();
    for (int index = 1; index <= 3; ++index) {
        const QString path = folder + QStringLiteral("/m%1.mp4").arg(index);
        // m2 gets no file and is therefore the one entry that collating has to remove.
        if (index != 2) {
            makeFile(path);
        }
        list->addFinishedDownload(recordFor(path, QString(), QStringLiteral("Mix"), index));
    }
    ASSERT_TRUE(waitProbed());
    select(0);
    list->clickExpandMenuItem();
    ASSERT_EQ(list->displayNodeArr().size(), 3);
    // The missing member has to disappear from three places: the rows shown, the playlist's
    // children and the store.
    list->collateFile();
    EXPECT_EQ(list->displayNodeArr().size(), 2);
    EXPECT_EQ(list->playlistNodeArray().first()->childrenNode().size(), 2);
    EXPECT_EQ(stored().size(), 2);

    // The list's own order is newest first: m3, m1. Playing the last has no next; next wraps.
    const auto last = list->downloadedNodeArr().last();
    list->playWillStart(last);
    ASSERT_EQ(played.size(), 1);
    // The last item reports no next one, which governs the button, yet nextPlayItem() goes round
    // to the first.
    EXPECT_FALSE(list->nextPlayItemEnabled());
    const auto next = list->nextPlayItem();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->filePath(), list->downloadedNodeArr().first()->filePath());

    // With no records left there is nothing to go round to, so both directions give null.
    list->deleteAll();
    EXPECT_TRUE(list->downloadedNodeArr().isEmpty());
    EXPECT_FALSE(list->nextPlayItemEnabled());
    EXPECT_EQ(list->nextPlayItem(), nullptr);
    EXPECT_EQ(list->previousItem(), nullptr);
}

TEST_F(DownloadedList, HandOffsTakeACollapsedPlaylistAndLeaveBusyItemsOut)
{
    open();
    const QString folder = freshFolder();
    for (int index = 1; index <= 3; ++index) {
        list->addFinishedDownload(recordFor(makeFile(folder + QStringLiteral("/m%1.mp4").arg(index)), QString(),
                                            QStringLiteral("Mix"), index));
    }
    ASSERT_TRUE(waitProbed());
    const auto header = list->displayNodeArr().first();
    // A collapsed header stands for its whole playlist.
    EXPECT_EQ(DownloadedViewCtrl::handOffItems({header}).size(), 3);

    MainWindowHandOff::DownloadedItemList posted;
    QVariantMap userInfo;
    NotificationCenter::defaultCenter().addObserver(
        this, MainWindowHandOff::kAddToConverterNotification, [&](const Notification& note) {
            posted = note.object.value<MainWindowHandOff::DownloadedItemList>();
            userInfo = note.userInfo;
        });
    list->downloadedItemAddToConverter(header);
    EXPECT_EQ(posted.size(), 3);
    // Adding through a row passes a frame along with the list; the menu command further down does
    // not.
    EXPECT_TRUE(userInfo.contains(MainWindowHandOff::kAminFrame));

    select(0);
    list->clickExpandMenuItem();
    list->playlistNodeArray().first()->childrenNode().at(1)->downloadItem()->setTaskStatus(
        DownloadedItemTaskStatusRunning);
    // Once the playlist is expanded the header stands for its own record only. If it still took
    // the playlist the result would be 2, since one of the three is running.
    EXPECT_EQ(DownloadedViewCtrl::handOffItems({header}).size(), 1);
    list->tableView()->selectRowIndexes({0, 1, 2}, false);
    list->addToConverterItem();
    NotificationCenter::defaultCenter().removeObserver(this);
    // Three rows are selected and the running one is left out.
    EXPECT_EQ(posted.size(), 2);
    EXPECT_FALSE(userInfo.contains(MainWindowHandOff::kAminFrame));
}

TEST_F(DownloadedList, AMissingThumbnailIsReplacedAndStoredAndAnEarlyOneIsRemembered)
{
    const QString clip = clipNamed(QStringLiteral("thumb.mp4"));
    auto record = recordFor(clip);
    record->setThumbnailPath(freshFolder() + QStringLiteral("/deleted.jpg"));
    // Inserted straight into the store before open(), so the list reads it in its first refresh,
    // with a thumbnail path that leads to no file.
    ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*record), 0);
    open();
    list->delayGetThumbnail();
    const auto node = list->findDownloadedNodebyVideoPath(clip);
    ASSERT_NE(node, nullptr);
    // The picture is made in the background, so the wait is for the record to point at a file that
    // exists.
    ASSERT_TRUE(TestWait::until([&] { return QFileInfo::exists(node->downloadItem()->thumbnailPath()); }, kWaitMs));
    EXPECT_TRUE(node->downloadItem()->thumbnailPath().startsWith(MediaListFiles::thumbnailFolder()));
    EXPECT_EQ(stored().first()->thumbnailPath(), node->downloadItem()->thumbnailPath());

    // A thumbnail for a file not listed yet waits for it.
    const QString early = clipNamed(QStringLiteral("early.mp4"));
    // The list is named as the receiver, but no row has this path yet, so the answer is kept in
    // thumbnailDic() under the media path.
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(early, list.get(), ThumbnailCenter::kDefaultSize);
    ASSERT_TRUE(TestWait::until([&] { return list->thumbnailDic().contains(early); }, kWaitMs));
    list->addFinishedDownload(recordFor(early));
    ASSERT_TRUE(waitProbed());
    // The row takes over the remembered picture when its file is finally added.
    EXPECT_EQ(list->findDownloadedNodebyVideoPath(early)->downloadItem()->thumbnailPath(),
              list->thumbnailDic().value(early));
}
