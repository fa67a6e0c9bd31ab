// The file item's messages: their order and thread, and silence after removal or once the
// delegate is gone.

#include "TagravelTestSupport.h"

#include "Tagravel/MediaMetaManager.h"
#include "support/TestWait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TagravelTestSupport;

namespace {

// Makes an audio copy in the test's folder whose title is T, which lets a test tell the file's
// title from one it set itself.
QString audioFixture(const QTemporaryDir& folder, const QString& name = QString())
{
    return copyOfFixture(folder.path(), false, QStringLiteral("m4a"), {QStringLiteral("-metadata"), QStringLiteral("title=T")}, name);
}

// The worker is serial: once a later item has loaded, everything queued before it has run.
void drain(MediaMetaManager& manager, const QString& path)
{
    std::shared_ptr<MediaFileItem> barrier = manager.loadMediaItem(path);
    RecordingDelegate delegate;
    // A failed assertion here returns from drain alone; the calling test is marked failed but
    // carries on.
    ASSERT_TRUE(readAndWait(*barrier, delegate));
    QCoreApplication::processEvents(); // messages queued before the barrier's own
}

} // namespace

TEST(TagravelProtocol, MessagesArriveInOrderOnTheGuiThreadAndASaveWaitsForTheReadBeforeIt)
{
    QTemporaryDir folder;
    MediaMetaManager manager;
    ASSERT_TRUE(manager.startService());
    std::shared_ptr<MediaFileItem> item = manager.loadMediaItem(audioFixture(folder));
    RecordingDelegate delegate;
    ASSERT_TRUE(readAndWait(*item, delegate));
    // The new title exists in the record alone when the read and the save are queued. The read
    // brings back the file's T, so the title reaches the file only if the save uses a copy taken
    // at its call.
    item->metaData()->setTitle(QStringLiteral("Saved after the read"));
    item->readMetaInfo();
    item->saveMetaInfo();
    // Two events come from readAndWait above, and three from the read and save just queued.
    ASSERT_TRUE(TestWait::until([&] { return delegate.events.size() >= 5; }, 60000));
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("start"), QStringLiteral("load"), QStringLiteral("start"),
                                            QStringLiteral("load"), QStringLiteral("save")}));
    EXPECT_FALSE(delegate.offGuiThread);
    // The save copied the record when it was asked for, before the second read refreshed it.
    ASSERT_TRUE(readAndWait(*item, delegate));
    EXPECT_EQ(item->metaData()->title(), QStringLiteral("Saved after the read"));
}

TEST(TagravelProtocol, NothingArrivesAfterRemovalOrOnceTheDelegateIsGone)
{
    QTemporaryDir folder;
    const QString path = audioFixture(folder);
    MediaMetaManager manager;
    ASSERT_TRUE(manager.startService());

    std::shared_ptr<MediaFileItem> removed = manager.loadMediaItem(path);
    RecordingDelegate removedDelegate;
    removed->setDelegate(&removedDelegate);
    removed->readMetaInfo();
    // The read was requested just before, so it may be waiting or under way; even its start
    // message must not reach the delegate.
    manager.removeMediaItem(removed);

    std::shared_ptr<MediaFileItem> orphan = manager.loadMediaItem(path);
    QStringList heardByGone;
    // Writes to a list that outlives the listener, so a load message that arrived after its
    // destruction could still be noticed by the test.
    struct Listener : RecordingDelegate {
        QStringList* heard = nullptr;
        void mediaFileLoadFinish(MediaFileItem& item) override
        {
            heard->append(QStringLiteral("load"));
            RecordingDelegate::mediaFileLoadFinish(item);
        }
    };
    auto gone = std::make_unique<Listener>();
    gone->heard = &heardByGone;
    orphan->setDelegate(gone.get());
    orphan->readMetaInfo();
    // Destroys the delegate with the read outstanding and without clearing it on the item first.
    gone.reset();

    // Silence proves something only after both earlier reads have run and their messages have had
    // a chance to arrive.
    drain(manager, path);
    EXPECT_TRUE(removedDelegate.events.isEmpty()) << qPrintable(removedDelegate.events.join(QLatin1Char(',')));
    EXPECT_TRUE(heardByGone.isEmpty());
    EXPECT_EQ(removed->metaData(), nullptr);
}

TEST(TagravelProtocol, AStoppedServiceAnswersCode0)
{
    QTemporaryDir folder;
    MediaMetaManager manager; // never started
    std::shared_ptr<MediaFileItem> item = manager.loadMediaItem(audioFixture(folder));
    RecordingDelegate delegate;
    item->setDelegate(&delegate);
    item->readMetaInfo();
    ASSERT_TRUE(TestWait::until([&] { return !delegate.events.isEmpty(); }));
    // The failure is the sole event: no start message comes before it.
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("failed 0")});
}
