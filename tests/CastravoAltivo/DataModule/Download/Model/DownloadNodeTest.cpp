/*
 * Builds DownloadNode objects over in-memory records and checks how they sort under a parent,
 * answer for a whole playlist and pass record changes on to a row. The paths in these records are
 * only text, since no test here creates a file. In the relay test a fake conversion task tells the
 * record, the record tells the node, and the node calls the row. A message from a worker thread
 * reaches the row only when processEvents runs, so the worker is joined before the counts are
 * read.
 */
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadNode+DownloadedUI.h"
#include "DataModule/Download/Model/DownloadNodeRow.h"
#include "DataModule/Download/Model/DownloadedItem.h"

#include "ModelTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Stands in for a visible row. guiThread starts true and is combined with the result of each call,
// so a single call from a wrong thread leaves it false for the rest of the test. The counters are
// atomic because such a wrong call would write them from the worker.
class FakeRow : public DownloadNodeRow {
public:
    void displayViewCtroller(const std::shared_ptr<DownloadedItem>& item) override
    {
        ++layouts;
        seen = item;
        guiThread = guiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    void taskProgressChanged(const std::shared_ptr<DownloadedItem>& item) override
    {
        ++progressCalls;
        seen = item;
        // -1 marks a call that came without a record, which keeps it apart from a real 0 percent.
        shownPercent = item ? item->percent() : -1;
        guiThread = guiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    std::atomic<int> layouts{0};
    std::atomic<int> progressCalls{0};
    std::atomic<int> shownPercent{-1};
    std::atomic<bool> guiThread{true};
    // Not atomic, unlike the counters, so the tests read it only after the call that sets it has
    // finished on their own thread.
    std::shared_ptr<DownloadedItem> seen;
};

std::shared_ptr<DownloadedItem> record(const QString& path, double seconds = 0, int64_t bytes = 0,
                                       const QDateTime& added = {}, int64_t index = 0)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(path);
    item->setTime(seconds);
    item->setVideoSize(bytes);
    item->setAddDate(added);
    item->setPlaylistIndex(index);
    return item;
}

// The day is the same in every result, so two dates differ only by their time.
QDateTime at(const char* time)
{
    return QDateTime::fromString(QStringLiteral("2026-12-20 ") + QLatin1String(time),
                                 QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

TEST(DownloadNode, GroupKeepsMembersInPlaylistOrder)
{
    auto group = std::make_shared<DownloadNode>(nullptr, QStringLiteral("Mix"), QStringLiteral("PL1"));
    EXPECT_TRUE(group->childrenNode().isEmpty());
    std::vector<std::shared_ptr<DownloadNode>> members;
    // Added as 3, 1, 2, so a group that merely appended its members would fail the order check.
    for (int64_t index : {3, 1, 2}) {
        members.push_back(
            std::make_shared<DownloadNode>(record(QStringLiteral("/m/%1.mp4").arg(index), 0, 0, {}, index),
                                           QStringLiteral("Mix"), QStringLiteral("PL1")));
        group->addChildrenNode(members.back());
    }
    // A null child is ignored, and the count stays at 3.
    group->addChildrenNode(nullptr);
    ASSERT_EQ(group->childrenNode().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group->childrenNode().at(i)->downloadItem()->playlistIndex(), i + 1);
        EXPECT_EQ(group->childrenNode().at(i)->parentNode(), group);
    }

    // The shown list is separate from the list of children. Removing the member with index 3
    // leaves two children and clears that member's parent, but all three nodes stay in the shown
    // list until someone changes it.
    group->displayNodeArray() = group->childrenNode();
    group->removeChildrenNode(members.front());
    EXPECT_EQ(members.front()->parentNode(), nullptr);
    EXPECT_EQ(group->childrenNode().size(), 2);
    EXPECT_EQ(group->displayNodeArray().size(), 3);
}

TEST(DownloadNode, HeaderAnswersForItsPlaylist)
{
    auto group = std::make_shared<DownloadNode>(nullptr, QStringLiteral("Mix"), QStringLiteral("PL1"));
    auto header = std::make_shared<DownloadNode>(record(QStringLiteral("/m/song.mp3"), 1.7, 1000, at("10:05"), 1),
                                                 QStringLiteral("Mix"), QStringLiteral("PL1"));
    auto second = std::make_shared<DownloadNode>(record(QStringLiteral("/m/two.mp3"), 1.7, 2000, at("10:01"), 2),
                                                 QStringLiteral("Mix"), QStringLiteral("PL1"));
    auto third = std::make_shared<DownloadNode>(record(QStringLiteral("/m/three.mp3"), 0, 500, at("10:09"), 3),
                                                QStringLiteral("Mix"), QStringLiteral("PL1"));
    for (const auto& node : {header, second, third}) {
        group->addChildrenNode(node);
    }
    // From here on this node answers for the nodes shown in its parent, while the other two go on
    // answering for their own records.
    header->setIsPlaylistNode(true);

    // Two records of 1.7 s shown: summed first, truncated once.
    group->displayNodeArray() = {header, second};
    // 1.7 + 1.7 = 3.4, which is cut to 3; cutting each time first would give 1 + 1 = 2.
    EXPECT_EQ(header->time(), 3);
    EXPECT_EQ(header->getAllChildrenTime(), 3);
    EXPECT_EQ(second->time(), 1);

    group->displayNodeArray() = {header, second, third};
    // The header puts the playlist name directly before its own base name, without a separator.
    EXPECT_EQ(header->fileName(), QStringLiteral("Mixsong"));
    EXPECT_EQ(second->fileName(), QStringLiteral("two"));
    // The earliest of 10:05, 10:01 and 10:09, not the header's own 10:05.
    EXPECT_EQ(header->addDate(), at("10:01"));
    EXPECT_EQ(second->addDate(), at("10:01"));
    // 1000 + 2000 + 500, and the sort key must give the same sum so that sorting agrees with what
    // is displayed.
    EXPECT_EQ(header->videoSize(), 3500);
    EXPECT_EQ(header->valueForSortKey(DownloadedUI::kSortKeyVideoSize).toLongLong(), 3500);
    EXPECT_EQ(header->valueForSortKey(DownloadedUI::kSortKeyFileSuffix).toString(), QStringLiteral("mp3"));

    // Without a shown group the answers fall to nothing.
    group->displayNodeArray().clear();
    EXPECT_EQ(header->getAllChildrenTime(), 0);
    EXPECT_EQ(header->geChildrenFilesize(), 0);
    // The date is the exception: with no shown nodes it falls back to the header's own record
    // instead of becoming invalid.
    EXPECT_EQ(header->getFirstAddData(), at("10:05"));

    // A node outside any playlist answers with its own record.
    DownloadNode single(record(QStringLiteral("/m/solo.mkv"), 61.9, 42));
    EXPECT_EQ(single.time(), 61);
    EXPECT_EQ(single.videoSize(), 42);
    EXPECT_EQ(single.fileName(), QStringLiteral("solo"));
}

TEST(DownloadNode, HostOfThePageAddress)
{
    auto item = record(QStringLiteral("/m/a.mp4"));
    DownloadNode node(item);
    EXPECT_TRUE(node.hostURL().isNull());
    // The address is set after the node was built, so the node has to read it from the record at
    // each call and must not keep an earlier answer.
    item->setPageURL(QStringLiteral("https://video.example.org/watch?v=1"));
    EXPECT_EQ(node.hostURL(), QStringLiteral("video.example.org"));
    EXPECT_EQ(node.valueForSortKey(DownloadedUI::kSortKeyHostURL).toString(), QStringLiteral("video.example.org"));
    // Text without a host gives the same null string as a missing address.
    item->setPageURL(QStringLiteral("not a link"));
    EXPECT_TRUE(node.hostURL().isNull());
}

TEST(DownloadNode, RelaysRecordChangesToTheRowOnTheGuiThread)
{
    auto item = record(QStringLiteral("/m/a.mp4"));
    auto node = std::make_shared<DownloadNode>(item);
    auto row = std::make_shared<FakeRow>();
    node->setDownloadViewCtrl(row);
    item->addDelegate(node);
    auto task = std::make_shared<FakeConvertTask>();
    item->setConverterItem(task);

    // From a worker: later, once, on the GUI thread.
    std::thread engine([&] { task->progress(42, 10); });
    engine.join();
    EXPECT_EQ(row->progressCalls.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->progressCalls.load(), 1);
    EXPECT_EQ(row->shownPercent.load(), 42);
    EXPECT_EQ(row->seen, item);

    // On the GUI thread: before the call returns.
    task->progress(50, 8);
    EXPECT_EQ(row->progressCalls.load(), 2);
    // A start is a change of state, so it goes to displayViewCtroller. The count of 1 also shows
    // that the two progress reports before it caused no layout.
    task->start();
    EXPECT_EQ(row->layouts.load(), 1);
    EXPECT_TRUE(row->guiThread.load());

    // A node dropped before its queued call runs is skipped. (A record's own notification holds
    // the node until the GUI thread has run it, so the message comes straight to the node here.)
    std::thread late([&] { node->taskDidChangeState(*item); });
    late.join();
    node.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(row->layouts.load(), 1);
}
