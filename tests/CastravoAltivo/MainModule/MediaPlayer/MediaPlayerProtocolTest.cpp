/*
 * Drives the player window against a stream engine that plays nothing and only logs the commands
 * it gets. A fixture builds the window with a factory for that engine, opens an item, then sends
 * delegate reports by hand and compares the logged commands with an expected list. Reports and
 * open completions pass through the event loop, so each step has to be followed by event
 * processing before its result can be checked. One test uses the window's own engine instead, and
 * the static rules are checked without a window.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/SnapshotFolder.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Lumivar/Widgets/MediaCastDevice.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSlider.h"
#include "Questrel/IM_MediaItem.h"

#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A stream player whose state the test sets and whose reports the test sends.
class FakeStream : public MediaPlayerStreamEngine {
public:
    // Outlives the single engines: each one enters itself in made when constructed and leaves when
    // destroyed, while calls keeps one log across all of them.
    struct Shared {
        QStringList calls;
        QList<FakeStream*> made;
    };
    explicit FakeStream(Shared& shared) : m_shared(shared) { m_shared.made << this; }
    ~FakeStream() override { m_shared.made.removeAll(this); }

    void setDelegate(QVUltraPlayerDelegate* d) override { delegate = d; }
    void setCastDevice(MediaCastDevice*) override {}
    void open(const QString& path, int32_t, int32_t playType, int32_t, Completion completion) override
    {
        log(QStringLiteral("open %1 %2").arg(QFileInfo(path).fileName()).arg(playType));
        // The completion runs from the event loop, not inside open, so the caller returns first.
        // With this as the context object, a stream destroyed before then drops its completion.
        QTimer::singleShot(0, this, [completion] { completion(true); });
    }
    int32_t playStatus() const override { return status; }
    double duration() const override { return durationSeconds; }
    bool seekabled() const override { return seekable; }
    bool videoEnabled() const override { return true; }
    QList<QVUltraSubtitle> innerSubtitles() const override { return inner; }
    QWidget* playView() const override { return nullptr; }
    bool play() override { return log(QStringLiteral("play")), true; }
    void seek(double s) override { log(QStringLiteral("seek %1").arg(s)); }
    void pause() override { log(QStringLiteral("pause")); }
    void resume() override { log(QStringLiteral("resume")); }
    void stop() override {}
    void close() override {}
    void setVolume(int) override {}
    void setAudioStream(int32_t) override {}
    void setSubtitleStream(int32_t id, const QString& file) override
    {
        // Only the file name is logged, so a stream subtitle, which comes with no file, leaves a
        // trailing space: "subtitle 5 ".
        log(QStringLiteral("subtitle %1 %2").arg(id).arg(QFileInfo(file).fileName()));
    }
    bool captureImage2File(const QString& path) override
    {
        // A real file of four bytes is written, because the snapshot numbering is tested against
        // what exists on disk. A failed open or a short write returns false.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4;
    }
    void setHostWindowHandle(uintptr_t) override {}
    void setBufferPath(const QString&) override {}

    void log(const QString& call) { m_shared.calls << call; }

    QVUltraPlayerDelegate* delegate = nullptr;
    // The tests use 3 for playing and 4 for paused. Nothing here changes the value on pause or
    // resume, so a test that needs another state must set it.
    int32_t status = 3;
    double durationSeconds = 60.0;
    bool seekable = true;
    QList<QVUltraSubtitle> inner;

private:
    Shared& m_shared;
};

class Device : public MediaCastDevice {
public:
    uintptr_t deviceHandle() const override { return 7; }
    QString deviceName() const override { return QStringLiteral("Den"); }
};

// A list that remembers which rows it was asked to move to. The steps tell a move through the list
// apart from an item opened directly.
class RecordingList : public MediaPlayerListDelegate {
public:
    explicit RecordingList(int rows, int index = 0) : rows(rows), index(index) {}
    // False on the last row although nextPlayItem would still wrap from there. The window needs
    // this to tell an automatic advance, which stops, from a click on next, which goes round.
    bool nextPlayItemEnabled() override { return index < rows - 1; }
    std::shared_ptr<MediaPlayerItem> nextPlayItem() override
    {
        // With 3 rows, index 1 goes to 2 and index 2 goes back to 0. The index moves first, so
        // steps holds the row arrived at, not the one left.
        index = index + 1 >= rows ? 0 : index + 1;
        steps << index;
        return MediaPlayerItem::playItemWithFilePath(QStringLiteral("/clips/%1.mp4").arg(index), {});
    }
    std::shared_ptr<MediaPlayerItem> previousItem() override
    {
        // Wraps the other way: from row 0 of 3 it lands on row 2.
        index = index - 1 < 0 ? rows - 1 : index - 1;
        steps << index;
        return MediaPlayerItem::playItemWithFilePath(QStringLiteral("/clips/%1.mp4").arg(index), {});
    }
    int rows;
    int index;
    QList<int> steps;
};

// Owns the window and collects everything it would otherwise show to a user: questions, messages
// and folders to open go into lists, so no dialog blocks a test.
struct StreamFixture {
    StreamFixture()
        : window([this] { return std::make_unique<FakeStream>(shared); })
    {
        window.setQuestionBox([this](const QString& message, const QString&, const QString&, const QString&) {
            questions << message;
            return answer;
        });
        window.setOpenFolder([this](const QString& folder) { opened << folder; });
        window.setMessageBox([this](const QString& message) { messages << message; });
    }
    // The newest engine still alive. One must exist, so call this only after the window has made
    // its stream.
    FakeStream& stream() { return *shared.made.last(); }
    void play(const QString& path, MediaCastDevice* device = nullptr)
    {
        window.playItemWithDevice(MediaPlayerItem::playItemWithFilePath(path, files), device);
        // Lets the queued open completion run, then the log is cleared, so a test sees only the
        // commands that follow the opening.
        QCoreApplication::processEvents();
        shared.calls.clear();
    }
    // Sends a report as the player would and lets the window apply it.
    template <class F> void report(F send)
    {
        send(*stream().delegate);
        QCoreApplication::processEvents();
    }

    // Must stay declared before window: engines add and remove themselves here, so the struct has
    // to be built before the window and destroyed after it.
    FakeStream::Shared shared;
    MediaPlayerWinCtrl window;
    QStringList files;
    QStringList questions;
    QStringList opened;
    QStringList messages;
    // The reply to every question; 2 is the "NO" choice, so by default a question refuses.
    int answer = 2;
};

} // namespace

TEST(MediaPlayerRules, EffectThrottleDragsAndVolumeKeysAsTables)
{
    struct Progress {
        double progress, slider, length;
        bool shows;
    };
    // A step forward from 10.0 to 10.4 is too small to show, while 10.51 shows. Close to the end a
    // small step passes too, 59.9 to 59.995 of 60, so the slider can arrive. A step back from 10
    // to 5 stays hidden.
    for (const Progress& c : {Progress{10.4, 10.0, 60, false}, Progress{10.51, 10.0, 60, true},
                              Progress{59.995, 59.9, 60, true}, Progress{5.0, 10.0, 60, false},
                              Progress{10.6, 10.0, 60, true}}) {
        EXPECT_EQ(MediaPlayerWinCtrl::effectProgressShows(c.progress, c.slider, c.length), c.shows) << c.progress;
    }
    EXPECT_EQ(MediaPlayerWinCtrl::vrDragAngles(1, 0), std::make_tuple(0.0, 0.0, 0.0));
    EXPECT_EQ(MediaPlayerWinCtrl::vrDragAngles(-5, 1), std::make_tuple(0.0, 5.0, 0.0));
    // The results stay between 0.2 and 1.2: 60 raises 0.5 by half to 1.0, but 1.0 stops at 1.2,
    // and scrolling back from 0.25 stops at 0.2.
    EXPECT_DOUBLE_EQ(MediaPlayerWinCtrl::vrScaleAfterScroll(0.5, 60), 1.0);
    EXPECT_DOUBLE_EQ(MediaPlayerWinCtrl::vrScaleAfterScroll(1.0, 60), 1.2);
    EXPECT_DOUBLE_EQ(MediaPlayerWinCtrl::vrScaleAfterScroll(1.2, 10), 1.2);
    EXPECT_DOUBLE_EQ(MediaPlayerWinCtrl::vrScaleAfterScroll(0.25, -20), 0.2);
    // A key moves the volume by 5, as 50 to 55 shows, and the ends hold: 98 stops at 100 and 3
    // stops at 0.
    EXPECT_EQ(MediaPlayerWinCtrl::volumeAfterKey(98, true, 100), 100);
    EXPECT_EQ(MediaPlayerWinCtrl::volumeAfterKey(3, false, 100), 0);
    EXPECT_EQ(MediaPlayerWinCtrl::volumeAfterKey(50, true, 100), 55);
    using Range = std::pair<double, double>;
    EXPECT_EQ(MediaPlayerWinCtrl::compressSampleRange(3, 60), Range(10, 20));
    EXPECT_EQ(MediaPlayerWinCtrl::compressSampleRange(6, 60), Range(6, 20));
    EXPECT_EQ(MediaPlayerWinCtrl::compressSampleRange(0, 25), Range(0, 20));
}

TEST(MediaPlayerStreamSeek, FurtherPressesOnlyReplaceThePendingTargetAndAPausedStartStaysPaused)
{
    StreamFixture f;
    f.play(QStringLiteral("/clips/a.mp4"));
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidStarted(); });
    f.window.progressIndicator()->setDoubleValue(10);
    // Type 1 is the press that begins a drag and type 6 a later movement. The press pauses the
    // stream and sends the first seek at once.
    f.window.clickProgress(1);
    f.window.progressIndicator()->setDoubleValue(20);
    f.window.clickProgress(6);
    f.window.progressIndicator()->setDoubleValue(30);
    f.window.clickProgress(6);
    f.window.progressIndicatorDidEndToDrag();
    // Only one seek is under way at a time. The targets 20 and 30 arrive while the seek to 10 is
    // unfinished, so 20 is overwritten and never sent.
    EXPECT_EQ(f.shared.calls, (QStringList{"pause", "seek 10"}));
    EXPECT_EQ(f.window.pendingSeekTarget(), 30.0);
    // Finishing 10 releases the pending 30. Only when that one finishes too, with nothing pending,
    // does playback resume.
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidFinishSeek(10); });
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidFinishSeek(30); });
    EXPECT_EQ(f.shared.calls, (QStringList{"pause", "seek 10", "seek 30", "resume"}));
    EXPECT_FALSE(f.window.isSeeking());

    // A drag begun while paused ends paused.
    f.shared.calls.clear();
    f.stream().status = 4;
    f.window.clickProgress(1);
    f.window.progressIndicatorDidEndToDrag();
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidFinishSeek(30); });
    EXPECT_FALSE(f.shared.calls.contains(QStringLiteral("resume")));

    // No pause and no seek on a stream without duration.
    f.shared.calls.clear();
    // With a length of 0 there is no position to seek to, and pausing is refused as well.
    f.stream().durationSeconds = 0;
    f.window.clickPause();
    f.window.clickProgress(1);
    EXPECT_TRUE(f.shared.calls.isEmpty());
}

TEST(MediaPlayerCast, ADeferredSeekToTheStartIsCarriedOutAndAnErrorReadsConnectionError)
{
    StreamFixture f;
    Device device;
    f.play(QStringLiteral("/clips/a.mp4"), &device);
    f.window.progressIndicator()->setMaxValue(60);
    f.window.progressIndicator()->setDoubleValue(0);
    f.window.clickProgress(1);
    f.window.progressIndicatorDidEndToDrag();
    // A cast seek waits until the device confirms the pause. Zero is a valid target here, which is
    // why "nothing pending" is -1 and not 0.
    EXPECT_EQ(f.window.pendingSeekTarget(), 0.0);
    f.report([](QVUltraPlayerDelegate& d) { d.mediaCastPlayDidPaused(); });
    // The single pause report sets off both the waiting seek and the resume.
    EXPECT_EQ(f.shared.calls, (QStringList{"pause", "seek 0", "resume"}));
    EXPECT_EQ(f.window.pendingSeekTarget(), -1.0);

    // A playing cast asks before it closes; "NO" keeps it.
    f.stream().status = 3;
    EXPECT_FALSE(f.window.windowShouldClose());
    EXPECT_EQ(f.questions, QStringList{"Are you sure want to cancel the streaming?"});
    f.report([](QVUltraPlayerDelegate& d) { d.mediaCastPlayDidProgress(5, 60, 0); });
    EXPECT_TRUE(f.window.playButton()->isEnabled());
    EXPECT_FALSE(f.window.snapshotButton()->isEnabled());
    f.report([](QVUltraPlayerDelegate& d) { d.mediaCastPlayDidError(QStringLiteral("lost")); });
    EXPECT_EQ(f.window.backgroundView()->caption(), QStringLiteral("Connection Error"));
    // The answer is still "NO", so closing succeeds here only because a failed cast no longer
    // depends on it.
    EXPECT_TRUE(f.window.windowShouldClose());
}

TEST(MediaPlayerCast, TheRealStreamPlayerFailsACastAtOnce)
{
    // Built without a factory, so the window makes its own engine. The error arrives later, hence
    // the wait of up to five seconds before the caption is read.
    MediaPlayerWinCtrl window;
    Device device;
    window.playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/clips/none.mp4"), {}), &device);
    ASSERT_TRUE(TestWait::until([&] { return window.hasPlayError(); }, 5000));
    EXPECT_EQ(window.backgroundView()->caption(), QStringLiteral("Connection Error"));
    EXPECT_TRUE(window.castButton()->isHidden());
    window.window()->hide();
}

TEST(MediaPlayerLists, NextWrapsTheAutomaticAdvanceStopsAtTheLastRowAndErrorsMoveOnlyWhileShown)
{
    StreamFixture f;
    // Shortened so that the waits of 150 ms below are long enough for a move to happen, or to
    // prove that none does.
    f.window.setErrorMoveDelayMs(50);
    RecordingList list(3, 1);
    f.window.setListDelegate(&list);
    f.play(QStringLiteral("/clips/1.mp4"));
    // The list starts on row 1, so the first end advances to row 2. The second end finds no next
    // row enabled and leaves the window on standby with play available.
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidEnd(); });
    EXPECT_EQ(list.steps, QList<int>{2});
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidEnd(); });
    EXPECT_EQ(list.steps, QList<int>{2});
    EXPECT_EQ(f.window.backgroundView()->look(), MediaPlayerBackgroundView::Look::StandBy);
    EXPECT_TRUE(f.window.playButton()->isEnabled());
    f.window.clickNext();
    EXPECT_EQ(list.steps, (QList<int>{2, 0}));

    // An error moves on after the delay; one reset by a new opening, or in a hidden window, does not.
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidError(QStringLiteral("bad")); });
    EXPECT_EQ(f.window.backgroundView()->caption(), QStringLiteral("The file is invalid!"));
    QTest::qWait(150);
    EXPECT_EQ(list.steps, (QList<int>{2, 0, 1}));
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidError(QStringLiteral("bad")); });
    // This opens an item without asking the list, so the list stays on row 1 and a late move from
    // the cancelled error would add a step.
    f.play(QStringLiteral("/clips/x.mp4"));
    QTest::qWait(150);
    EXPECT_EQ(list.steps, (QList<int>{2, 0, 1}));
    f.report([](QVUltraPlayerDelegate& d) { d.mediaPlayDidError(QStringLiteral("bad")); });
    f.window.window()->hide();
    QTest::qWait(150);
    EXPECT_EQ(list.steps, (QList<int>{2, 0, 1}));

    // Without a list nothing plays.
    f.window.setListDelegate(nullptr);
    f.shared.calls.clear();
    f.window.clickNext();
    f.window.clickPrevious();
    EXPECT_TRUE(f.shared.calls.isEmpty());
}

TEST(MediaPlayerMenus, StreamSubtitleRowsTakeTheStreamsOwnIds)
{
    StreamFixture f;
    f.files = {QStringLiteral("/clips/a.srt"), QStringLiteral("/clips/b.srt")};
    f.play(QStringLiteral("/clips/a.mp4"));
    // The ids 5 and 9 differ from the row numbers on purpose: external files take rows 0 and 1, so
    // row 2 is the first stream subtitle and must yield id 5, not 2 or 0.
    f.stream().inner = {{QStringLiteral("S0"), 5}, {QStringLiteral("S1"), 9}};
    f.window.clickSubtitle();
    EXPECT_EQ(f.window.subtitleNames(), (QStringList{"a.srt", "b.srt", "S0", "S1", "No Subtitle"}));
    MediaPlayerListView* list = f.window.subtitleList();
    ASSERT_TRUE(list);
    // Row 4 is "No Subtitle", the choice in force before anything is picked.
    EXPECT_EQ(list->selectedItemIndex(), 4);
    f.window.listViewItemDidClicked(list, 2);
    EXPECT_EQ(f.window.playItem()->selectedInnerSubtitleId(), 5);
    EXPECT_EQ(f.shared.calls.last(), QStringLiteral("subtitle 5 "));
    f.window.clickSubtitle();
    EXPECT_EQ(f.window.subtitleList()->selectedItemIndex(), 2);
    // The highlighted row does nothing.
    f.shared.calls.clear();
    f.window.listViewItemDidClicked(f.window.subtitleList(), 2);
    EXPECT_TRUE(f.shared.calls.isEmpty());
    // An external file and a stream subtitle exclude each other: choosing b.srt sets the stream id
    // back to -1.
    f.window.listViewItemDidClicked(f.window.subtitleList(), 1);
    EXPECT_EQ(f.window.playItem()->selectedExternalSubtitle(), QStringLiteral("/clips/b.srt"));
    EXPECT_EQ(f.window.playItem()->selectedInnerSubtitleId(), -1);
    f.window.popupWindow()->endFakeMenu();
}

TEST(MediaPlayerMenus, SnapshotsAreNumberedInAFolderThatIsNotOpenedToEveryone)
{
    StreamFixture f;
    const QString folder = SnapshotFolder::defaultFolder();
    // Numbering looks at existing files, so leftovers from an earlier run would shift the first
    // name away from 00000.
    QDir(folder).removeRecursively();
    CommonFunUI::setDir(TestHome::path() + QStringLiteral("/no/such/folder"), SNAPFOLDERPATH);
    // No play item: the base name is "snapshot"; the missing choice falls back to the default.
    f.window.setPlayItem(nullptr);
    const QString first = f.window.snapShot();
    EXPECT_EQ(first, folder + QStringLiteral("/snapshot_00000.jpg"));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo(folder).permissions() & QFileDevice::WriteOther);
    EXPECT_EQ(f.opened, QStringList{folder});

    // Numbers 0 and 2 are taken, so the next snapshot fills the gap at 1 and the one after it gets
    // 3. The base name comes from the item's file, without its extension.
    QFile(folder + QStringLiteral("/Trip_00000.jpg")).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/Trip_00002.jpg")).open(QIODevice::WriteOnly);
    f.window.setPlayItem(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/Movies/Trip.mov"), {}));
    EXPECT_EQ(f.window.snapShot(), folder + QStringLiteral("/Trip_00001.jpg"));

    // The snapshot menu offers its three rows, none highlighted, and its first row takes one.
    f.window.clickSnapshot();
    MediaPlayerListView* menu = f.window.snapshotList();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->listItems().size(), 3);
    EXPECT_EQ(menu->listItems().at(2).title, QStringLiteral("Set Snapshot Folder"));
    EXPECT_EQ(menu->selectedItemIndex(), MediaPlayerListView::kNoSelection);
    f.window.listViewItemDidClicked(menu, 0);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Trip_00003.jpg")));
    EXPECT_FALSE(f.window.popupWindow()->isFakeMenuOpen());
}
