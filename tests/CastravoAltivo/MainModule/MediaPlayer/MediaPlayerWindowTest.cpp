/*
 * Plays clips, an audio file, a broken file and a disc title in a real player window and checks
 * what its controls, menus and background then show. Loading ends some time after playItem
 * returns, so a test hands over an item, polls until playing() holds or the error look appears,
 * and only then inspects currentMediaItem() or the menus. Menu choices go straight to
 * listViewItemDidClicked with a row number, so the expectations depend on how rows map to stream
 * and file indexes.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "Questrel/IM_MediaItem.h"

#include "Frameworks/Questrel/QuestrelFixtures.h"
#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Writes a one-cue SRT file under the test home and returns its path, so the item gets a subtitle
// path that really exists.
QString subtitleFile(const QString& name)
{
    const QString path = TestHome::path() + QStringLiteral("/subs/") + name;
    TestHome::writeFile(path, "1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    return path;
}

// The player is asked for first, then the button: it must be enabled and must not show Play. An
// enabled button alone would also fit a paused player.
bool playing(MediaPlayerWinCtrl& window)
{
    return window.effectPlayer() && window.playButton()->isEnabled() && !window.playButtonShowsPlay();
}

} // namespace

TEST(MediaPlayerWindow, PlayItemLoadsThroughTheQueueAndOnlyTheLatestRequestPlays)
{
    const QString first = LumivarFixtures::indexedClip(2.0);
    const QString second = LumivarFixtures::indexedSilentClip(2.0);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    const QStringList subtitles = {subtitleFile(QStringLiteral("a.srt")), subtitleFile(QStringLiteral("b.srt"))};

    MediaPlayerWinCtrl window;
    window.playItem(MediaPlayerItem::playItemWithFilePath(first, {}));
    // Asked for before anything has waited for the first item, so the two requests compete and the
    // later one has to win.
    window.playItem(MediaPlayerItem::playItemWithFilePath(second, subtitles));
    ASSERT_TRUE(TestWait::until([&] { return playing(window); }, 20000));
    EXPECT_EQ(window.currentMediaItem()->mediaPath(), second);
    EXPECT_EQ(window.currentMediaItem()->externalSubtitlePathArray(), subtitles);
    EXPECT_EQ(window.window()->windowTitle(), QFileInfo(second).fileName());
    // Nothing of the first request comes later.
    TestWait::until([] { return false; }, 500);
    // The condition above is never true, so that wait runs its full 500 ms and gives a late load
    // of the first clip time to show itself.
    EXPECT_EQ(window.currentMediaItem()->mediaPath(), second);

    // Subtitle rows: the files in reverse, "No Subtitle" last; a.srt is external index 0.
    window.clickSubtitle();
    // At least three rows: the two files and "No Subtitle". Rows for other subtitles may stand in
    // between, hence the checks from both ends.
    ASSERT_GE(window.subtitleNames().size(), 3);
    EXPECT_EQ(window.subtitleNames().mid(0, 2), (QStringList{"b.srt", "a.srt"}));
    EXPECT_EQ(window.subtitleNames().last(), QStringLiteral("No Subtitle"));
    // Row 1 of the reversed pair is a.srt: with two files, 2 - 1 - 1 gives array index 0.
    window.listViewItemDidClicked(window.subtitleList(), 1);
    EXPECT_EQ(window.currentMediaItem()->externalSubtitlePathIndexInArray(), 0);
    // An external file is chosen through its own index, so the index of the selected subtitle
    // stays at -1.
    EXPECT_EQ(window.currentMediaItem()->indexOfSelectedSubtitle(), -1);

    // Space pauses, Play resumes.
    window.keyDown(Qt::Key_Space);
    EXPECT_TRUE(window.playButtonShowsPlay());
    EXPECT_TRUE(window.effectPlayer()->isPause());
    window.clickPlay();
    EXPECT_FALSE(window.playButtonShowsPlay());
    window.window()->close();
    EXPECT_FALSE(window.window()->isVisible());
    // Closing also lets go of the player; hiding the window alone would not meet this check.
    EXPECT_FALSE(window.effectPlayer());
}

TEST(MediaPlayerWindow, AnAudioFileRefusesNoAudioAndABadFileShowsTheErrorLook)
{
    const QString music = MediaFixtures::audioOnly(2.0);
    ASSERT_FALSE(music.isEmpty());
    MediaPlayerWinCtrl window;
    window.playItem(MediaPlayerItem::playItemWithFilePath(music, {}));
    ASSERT_TRUE(TestWait::until([&] { return playing(window); }, 20000));
    EXPECT_EQ(window.backgroundView()->look(), MediaPlayerBackgroundView::Look::Music);
    // A sound file has no picture to take a snapshot of.
    EXPECT_FALSE(window.snapshotButton()->isEnabled());
    window.clickAudio();
    MediaPlayerListView* menu = window.audioList();
    ASSERT_TRUE(menu);
    const int rows = int(menu->listItems().size());
    // Stops here on a shorter menu, since rows - 1 is used below both as the number of tracks and
    // as the row of "No Audio".
    ASSERT_GE(rows, 2);
    EXPECT_EQ(menu->listItems().last().title, QStringLiteral("No Audio"));
    // The file's own choice (-1) highlights the row after the tracks.
    EXPECT_EQ(menu->selectedItemIndex(), rows - 1);
    window.listViewItemDidClicked(menu, 0);
    EXPECT_EQ(window.currentMediaItem()->indexOfSelectedAudioStream(), 0);
    // Playback has to be running again after the track choice before the menu is opened a second
    // time.
    ASSERT_TRUE(TestWait::until([&] { return playing(window); }, 20000));
    window.clickAudio();
    EXPECT_EQ(window.audioList()->selectedItemIndex(), 0);
    // With sound as the only content, "No Audio" is refused: the index stays 0 and the player
    // lives on.
    window.listViewItemDidClicked(window.audioList(), rows - 1);
    EXPECT_EQ(window.currentMediaItem()->indexOfSelectedAudioStream(), 0);
    EXPECT_TRUE(window.effectPlayer());

    const QString bad = TestHome::path() + QStringLiteral("/bad.mp4");
    TestHome::writeFile(bad, "not a movie");
    window.playItem(MediaPlayerItem::playItemWithFilePath(bad, {}));
    // Polls the look, because playing() would never become true for a file that cannot be opened.
    ASSERT_TRUE(TestWait::until([&] { return window.backgroundView()->look() == MediaPlayerBackgroundView::Look::Error; },
                                20000));
    EXPECT_EQ(window.backgroundView()->caption(), QStringLiteral("The file is invalid!"));
    window.window()->hide();
}

TEST(MediaPlayerWindow, TheProgramIdPlaysThatTitleOfADisc)
{
    const QString disc = QuestrelFixtures::dvdFolder();
    ASSERT_FALSE(disc.isEmpty());
    MediaPlayerWinCtrl window;
    auto item = MediaPlayerItem::playItemWithFilePath(disc, {});
    item->setSourceType(MediaPlayerItem::kSourceTypeDiscTitle);
    // Source type and program number are set before playItem, so the load already knows which
    // title to open.
    item->setProgramID(2);
    window.playItem(item);
    ASSERT_TRUE(TestWait::until([&] { return playing(window); }, 30000));
    // Checked on its own, because the next line reads through the program info.
    ASSERT_TRUE(window.currentMediaItem()->programInfo());
    EXPECT_EQ(window.currentMediaItem()->programInfo()->ID, 2);
    window.window()->hide();
}
