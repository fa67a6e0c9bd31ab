/*
 * Drives an IM_EffectPlayer through its public setters and checks each edit twice: in the
 * IM_MediaItem that records it, and in the pixels grabbed from the output view. The record is read
 * straight after the setter, while the picture is polled with TestWait::until because it changes
 * later. A generated clip with coloured corners makes the geometry and colour of an edit readable
 * from a few sample points. Later tests cover value limits, missing files, the VR view and
 * replacement sound, whose loading is reported through a delegate.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEffectTable.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using LumivarFixtures::probed;

namespace {

// 160×120 for 6 s: white in the top left quarter, red in the top right, black below.
QString cornersClip()
{
    // Three colours in an uneven layout let two sample points tell the turns and flips apart; a
    // symmetric picture would look the same after some of them.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("lumivar-corners.mp4"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=black:s=160x120:r=25:d=6,drawbox=x=0:y=0:w=80:h=60:color=white:t=fill,"
                        "drawbox=x=80:y=0:w=80:h=60:color=red:t=fill"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=6"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
}

// What the output view shows at a point given in fractions of the drawn picture.
QColor shownAt(IM_EffectPlayer& player, double x, double y)
{
    // The view is grabbed anew on each call, so a caller that polls sees the current picture.
    // Fractions are taken of the display region, not of the widget, so bars around a turned or
    // cropped picture do not shift the sample point. Keep x and y below 1: at 1 the point lies
    // just past the region.
    const QImage shown = player.playerView()->grab().toImage();
    const tagRECT region = player.getImageDisplayRegion(0);
    if (shown.isNull() || region.width() <= 0) {
        // An invalid QColor has zero components, so it passes as black but never as white or red.
        return {};
    }
    return shown.pixelColor(int(region.left + x * region.width()), int(region.top + y * region.height()));
}

// The limits of these three checks leave room for what lossy video coding does to the colours.
// They also keep them apart: pure red has a qGray of 255 * 11 / 32 = 87, which is neither above
// 200 nor below 50.
bool white(const QColor& c)
{
    return qGray(c.rgb()) > 200;
}
bool black(const QColor& c)
{
    return qGray(c.rgb()) < 50;
}
bool red(const QColor& c)
{
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

// One row of the edit table: `edit` makes the change, `recorded` reads it back from the item, and
// `shown` looks for it in the view. `shown` has to be false for the unedited clip, or it proves
// nothing.
struct EditCase {
    const char* name;
    std::function<void(IM_EffectPlayer&, IM_MediaItem&)> edit;
    std::function<bool(const IM_MediaItem&)> recorded;
    std::function<bool(IM_EffectPlayer&)> shown;
};

QString redMark()
{
    return MediaFixtures::madeInCache(QStringLiteral("lumivar-red-mark.png"), [](const QString& path) {
        // 40x30 has the same 4:3 shape as the 80x60 rectangle the watermark case puts it in.
        QImage mark(40, 30, QImage::Format_RGB32);
        mark.fill(Qt::red);
        return mark.save(path, "PNG");
    });
}

QString wholeClipSubtitle()
{
    return MediaFixtures::madeInCache(QStringLiteral("lumivar-whole.srt"), [](const QString& path) {
        QFile file(path);
        // The single cue lasts ten seconds, longer than the six second clip, so the text is due
        // wherever the picture stands. The wide letters give the pixel search plenty to hit.
        return file.open(QIODevice::WriteOnly) && file.write("1\n00:00:00,000 --> 00:00:10,000\nWWWWWWWW\n\n") > 0;
    });
}

// A player window's player over a 160×120 view, silent, opening the file at `path`.
struct OpenedPlayer {
    explicit OpenedPlayer(const QString& path)
    {
        host.resize(160, 120);
        player.setSilentMode(true);
        item = probed(path);
        player.setMediaItem(item);
    }
    QWidget host;
    // Declared after `host` because it is built with its address: members are constructed in order
    // of declaration and destroyed in reverse, so the host is there for the player's whole life.
    IM_EffectPlayer player{QRectF(0, 0, 160, 120), &host, true};
    std::shared_ptr<IM_MediaItem> item;
};

// The effect expected to turn black into white and white into black. SetUp makes sure that the
// effect table has a filter for it.
const QString kNegative = QStringLiteral("{5E1C2A80-3F4B-4C7D-9A61-0C7E2B8D4A03}");

std::vector<EditCase> editCases()
{
    // The turns recorded count clockwise: with quarterTurns 1, set by rotateLeft, the white corner
    // goes from top left to top right and the red one to bottom right. With 3, set by rotateRight,
    // white ends at bottom left and red at top left.
    return {
        {"rotateLeft", [](IM_EffectPlayer& p, IM_MediaItem&) { p.rotateLeft(); },
         [](const IM_MediaItem& i) { return i.rotation()->quarterTurns == 1; },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.75, 0.25)) && red(shownAt(p, 0.75, 0.75)); }},
        {"rotateRight", [](IM_EffectPlayer& p, IM_MediaItem&) { p.rotateRight(); },
         [](const IM_MediaItem& i) { return i.rotation()->quarterTurns == 3; },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.25, 0.75)) && red(shownAt(p, 0.25, 0.25)); }},
        {"flipHorizontal", [](IM_EffectPlayer& p, IM_MediaItem&) { p.flipHorizontal(); },
         [](const IM_MediaItem& i) { return i.rotation()->horizontalFlip == 1; },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.75, 0.25)) && red(shownAt(p, 0.25, 0.25)); }},
        {"flipVertical", [](IM_EffectPlayer& p, IM_MediaItem&) { p.flipVertical(); },
         [](const IM_MediaItem& i) { return i.rotation()->verticalFlip == 1; },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.25, 0.75)) && red(shownAt(p, 0.75, 0.75)); }},
        {"setCropRect",
         [](IM_EffectPlayer& p, IM_MediaItem&) {
             // Keeps the left half at full height, which is white above black. The red corner is
             // cut away, so a point three quarters across now falls in white where it was red.
             p.setCropRect(tagRECT{0, 0, 80, 120});
         },
         [](const IM_MediaItem& i) {
             return *i.cropRect() == (tagRECT{0, 0, 80, 120});
         },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.75, 0.25)) && black(shownAt(p, 0.75, 0.75)); }},
        {"setBrightness", [](IM_EffectPlayer& p, IM_MediaItem&) { p.setBrightness(100); },
         [](const IM_MediaItem& i) { return i.effect()->brightness == 100; },
         [](IM_EffectPlayer& p) { return qGray(shownAt(p, 0.75, 0.75).rgb()) > 80; }},
        {"setContrast", [](IM_EffectPlayer& p, IM_MediaItem&) { p.setContrast(-100); },
         [](const IM_MediaItem& i) { return i.effect()->contrast == -100; },
         [](IM_EffectPlayer& p) { return qGray(shownAt(p, 0.25, 0.25).rgb()) < 190; }},
        {"setSaturation", [](IM_EffectPlayer& p, IM_MediaItem&) { p.setSaturation(-100); },
         [](const IM_MediaItem& i) { return i.effect()->saturation == -100; },
         [](IM_EffectPlayer& p) {
             // Without saturation red becomes a grey, whose red and green parts lie close
             // together; in the unedited corner they are far apart.
             const QColor c = shownAt(p, 0.75, 0.25);
             return std::abs(c.red() - c.green()) < 60;
         }},
        {"setVideoEffectGUID", [](IM_EffectPlayer& p, IM_MediaItem&) { p.setVideoEffectGUID(kNegative); },
         [](const IM_MediaItem& i) { return i.effect()->effectID == kNegative; },
         [](IM_EffectPlayer& p) { return white(shownAt(p, 0.75, 0.75)) && black(shownAt(p, 0.25, 0.25)); }},
        {"image watermark",
         [](IM_EffectPlayer& p, IM_MediaItem&) {
             p.setWatermarkImagePath(redMark());
             // The rectangle is given in output pixels but recorded as fractions of the 160x120
             // picture: left 80 / 160 = 0.5, top 60 / 120 = 0.5, and half of each side for the
             // size.
             p.setWatermarkRect(tagRECT{80, 60, 160, 120});
             p.setWatermarkType(1);
         },
         [](const IM_MediaItem& i) {
             return i.enableWatermark() && i.useImageWatermark() && i.watermarkImagePath() == redMark() &&
                    i.watermarkEffect()->rect == QRectF(0.5, 0.5, 0.5, 0.5);
         },
         [](IM_EffectPlayer& p) { return red(shownAt(p, 0.75, 0.75)) && black(shownAt(p, 0.25, 0.75)); }},
        {"external subtitle",
         [](IM_EffectPlayer& p, IM_MediaItem& i) {
             // The path has to be in the item's list before index 0 is chosen, since the index
             // refers to that list.
             i.externalSubtitlePathArray() << wholeClipSubtitle();
             p.setExternalSubtitleFontSize(60);
             p.setExternalSubtitleFontColor(Qt::green);
             p.setExternalSubtitleIndex(0);
         },
         [](const IM_MediaItem& i) {
             return i.useExternalSubtitle() && i.externalSubtitlePathIndexInArray() == 0 &&
                    i.externalSubtitleFontSize() == 60;
         },
         [](IM_EffectPlayer& p) {
             // Where the glyphs fall depends on the font, so the lower part of the picture is
             // searched in steps of about three pixels for one clearly green point. Each probe
             // grabs the view again, which makes a search without a hit slow.
             for (double x = 0.05; x < 1.0; x += 0.02) {
                 for (double y = 0.6; y < 1.0; y += 0.03) {
                     const QColor c = shownAt(p, x, y);
                     if (c.green() > 150 && c.red() < 100) {
                         return true;
                     }
                 }
             }
             return false;
         }},
    };
}

// The parameter tells whether the clip is playing (true) or paused (false) while it is edited.
class IM_EffectPlayerEdits : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        clip = cornersClip();
        ASSERT_FALSE(clip.isEmpty());
        // The mark and the subtitle are made here as well, so a failure to write them stops the
        // test in SetUp and does not look like a failed edit later.
        ASSERT_FALSE(redMark().isEmpty());
        ASSERT_FALSE(wholeClipSubtitle().isEmpty());
        ASSERT_FALSE(QVEffectTable::shared().filterOf(kNegative).isEmpty());
    }
    QString clip;
};

} // namespace

TEST_P(IM_EffectPlayerEdits, EachEditChangesTheRecordAndTheOutputView)
{
    const bool playing = GetParam();
    for (const EditCase& edit : editCases()) {
        SCOPED_TRACE(edit.name);
        // A fresh player and item for each edit, so that edits do not add up and each starts from
        // the plain clip.
        OpenedPlayer opened(clip);
        IM_EffectPlayer& player = opened.player;
        IM_MediaItem& item = *opened.item;
        ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));
        // Having a picture does not yet mean that the view has painted it, so wait until the white
        // corner can be seen.
        ASSERT_TRUE(TestWait::until([&] { return white(shownAt(player, 0.25, 0.25)); }, 10000));
        // If the effect were visible already, the wait after the edit would pass without the edit
        // doing anything.
        ASSERT_FALSE(edit.shown(player));
        double before = 0.0;
        if (playing) {
            ASSERT_TRUE(player.play());
            // Moving well away from zero first is what makes a restart from the beginning
            // detectable after the edit.
            ASSERT_TRUE(TestWait::until([&] { return player.realProgressTime() > 0.5; }, 20000));
            before = player.realProgressTime();
        }
        edit.edit(player, item);
        // The record is checked at once, without waiting: the setter has to have written it by the
        // time it returns. Only the picture may lag behind.
        EXPECT_TRUE(edit.recorded(item));
        EXPECT_TRUE(TestWait::until([&] { return edit.shown(player); }, 20000));
        if (playing) {
            // The new graph took over where the picture was: no jump back to the start.
            EXPECT_GE(player.realProgressTime(), before - 0.05);
            EXPECT_TRUE(player.isPlay());
        } else {
            // A paused player has to redraw the picture with the edit without moving on.
            EXPECT_NEAR(player.realProgressTime(), 0.0, 0.05);
        }
    }
}

// An edit the graph refuses (a subtitle file libavfilter cannot open) leaves the last picture
// that could be made, with the earlier edits, and playing goes on.
TEST_P(IM_EffectPlayerEdits, AnEditTheGraphRefusesKeepsTheLastGoodPicture)
{
    const bool playing = GetParam();
    QTemporaryDir folder;
    const QString unreadable = folder.filePath(QStringLiteral("empty.srt"));
    {
        // The scope closes the file again, leaving it empty but present. A path that does not
        // exist is covered by a separate test.
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenedPlayer opened(clip);
    IM_EffectPlayer& player = opened.player;
    IM_MediaItem& item = *opened.item;
    ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));
    if (playing) {
        ASSERT_TRUE(player.play());
    }
    // Brightness goes first so that the last good picture differs from the unedited one; otherwise
    // keeping it could not be told from falling back to the plain clip.
    player.setBrightness(100);
    const auto bright = [&] { return qGray(shownAt(player, 0.75, 0.75).rgb()) > 80; };
    ASSERT_TRUE(TestWait::until(bright, 20000));

    item.externalSubtitlePathArray() << unreadable;
    player.setExternalSubtitleIndex(0);
    // The item keeps the refused choice. Only the picture stays behind, and editError tells that
    // the two differ.
    EXPECT_TRUE(item.useExternalSubtitle());
    ASSERT_TRUE(TestWait::until([&] { return !player.playback()->editError().isEmpty(); }, 20000));
    EXPECT_TRUE(bright());
    EXPECT_TRUE(white(shownAt(player, 0.25, 0.25)));
    if (playing) {
        const double before = player.realProgressTime();
        EXPECT_TRUE(TestWait::until([&] { return player.realProgressTime() > before + 0.5; }, 20000));
        EXPECT_TRUE(player.isPlay());
        // The error stays set while playing goes on; new pictures alone do not clear it.
        EXPECT_FALSE(player.playback()->editError().isEmpty());
    }

    // Edits that can be built show again.
    player.setExternalSubtitleIndex(-1);
    // Index -1 takes the subtitle out of use. Setting brightness back as well gives a visible
    // sign, black at the lower right, that the new edits reached the picture and not only that the
    // error was cleared.
    player.setBrightness(0);
    EXPECT_TRUE(TestWait::until(
        [&] { return player.playback()->editError().isEmpty() && black(shownAt(player, 0.75, 0.75)); }, 20000));
}

// The generator gives false and true, so each test of the suite runs once paused and once playing.
INSTANTIATE_TEST_SUITE_P(PausedAndPlaying, IM_EffectPlayerEdits, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Playing" : "Paused"; });

// A player window's player showing the corners clip, paused at its start.
class IM_EffectPlayerEditValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString clip = cornersClip();
        ASSERT_FALSE(clip.isEmpty());
        host.resize(160, 120);
        item = probed(clip);
        player.setMediaItem(item);
        ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));
    }

    QWidget host;
    IM_EffectPlayer player{QRectF(0, 0, 160, 120), &host, true};
    std::shared_ptr<IM_MediaItem> item;
};

TEST_F(IM_EffectPlayerEditValues, OutOfRangeValuesAreClampedAndOverlongTextsRefused)
{

    // Each value lies just outside or far outside its range, and the checks below expect the
    // nearest limit: 300 becomes 100, -101 becomes -100, and a VR scale of 3.0 becomes 1.2.
    player.setBrightness(300);
    player.setContrast(-101);
    player.setDeintelaceStyle(9);
    player.setDisplayResizeMethod(-3);
    player.setWatermarkOpacity(140);
    player.setExternalSubtitleFontSize(4);
    player.setExternalSubtitleTrans(-5);
    player.setExternalSubtitleVerticalPositionPercent(1.5);
    player.setEffectVolume(150);
    EXPECT_EQ(item->effect()->volume, 150u); // loud is allowed
    // 150 is checked before this call because the record holds 150 afterwards too; one check at
    // the end could not show that 150 itself had been accepted.
    player.setEffectVolume(400);
    player.setVRShowScale(3.0);
    EXPECT_EQ(item->effect()->brightness, 100);
    EXPECT_EQ(item->effect()->contrast, -100);
    EXPECT_EQ(item->effect()->deinterlace, 4);
    EXPECT_EQ(item->imageResizeModel(), 0);
    EXPECT_EQ(item->watermarkOpacity(), 100);
    EXPECT_EQ(item->externalSubtitleFontSize(), 9);
    EXPECT_EQ(item->externalSubtitleTrans(), 0);
    EXPECT_DOUBLE_EQ(item->externalSubtitleVerticalPosPercent(), 1.0);
    EXPECT_EQ(item->effect()->volume, 150u);
    EXPECT_DOUBLE_EQ(player.getVRShowScale(), 1.2);

    // The font's own traits give the style bits.
    QFont font(QStringLiteral("Sans Serif"), 200);
    font.setBold(true);
    font.setItalic(true);
    player.setExternalSubtitleFont(font);
    EXPECT_EQ(item->externalSubtitleFontStyle(), kSubtitleFontTraitBold | kSubtitleFontTraitItalic);
    // The font's 200 points are held to the upper limit of 144, just as the size 4 above was
    // raised to the lower limit of 9.
    EXPECT_EQ(item->externalSubtitleFontSize(), 144);

    // Texts beyond what the records hold are refused whole, never cut.
    const QString longPath = QStringLiteral("/tmp/") + QString(1100, QLatin1Char('a'));
    // The path has 5 + 1100 = 1105 characters. The setter has to return false and leave the stored
    // path empty, because a shortened path would name another file.
    EXPECT_FALSE(player.setWatermarkImagePath(longPath));
    EXPECT_TRUE(item->watermarkImagePath().isEmpty());
    EXPECT_FALSE(player.changedAudioFile(longPath));
    EXPECT_FALSE(player.setVideoEffectGUID(QString(64, QLatin1Char('F'))));
    EXPECT_TRUE(item->effect()->effectID.isEmpty());

    // A crop outside the picture is kept inside it.
    player.setCropRect(tagRECT{-20, 10, 400, 300});
    // Each side is limited by itself: left -20 becomes 0, right 400 becomes 160 and bottom 300
    // becomes 120, while top 10 is inside and stays.
    EXPECT_EQ(*item->cropRect(), (tagRECT{0, 10, 160, 120}));
    // The watermark rectangle reads back in output pixels.
    player.setWatermarkRect(tagRECT{40, 30, 120, 90});
    EXPECT_EQ(player.rcWatermarkRealRect(), (tagRECT{40, 30, 120, 90}));
}

TEST_F(IM_EffectPlayerEditValues, AMissingWatermarkImageOrSubtitleLeavesThePictureAsItWas)
{
    player.setWatermarkType(1);
    // Returns true although nothing exists at the path, so the result does not tell whether the
    // image can be loaded.
    EXPECT_TRUE(player.setWatermarkImagePath(QStringLiteral("/nonexistent/mark.png")));
    item->externalSubtitlePathArray() << QStringLiteral("/nonexistent/sub.srt");
    player.setExternalSubtitleIndex(0);
    player.setBrightness(100); // the edit that can be made still shows
    EXPECT_TRUE(TestWait::until([&] { return qGray(shownAt(player, 0.75, 0.75).rgb()) > 80; }, 20000));
    EXPECT_TRUE(white(shownAt(player, 0.25, 0.25)));
}

TEST_F(IM_EffectPlayerEditValues, VRViewTurnsTheViewOnlyAndLeavesTheRecordAlone)
{
    ASSERT_TRUE(TestWait::until([&] { return white(shownAt(player, 0.25, 0.25)); }, 10000));
    // The same point is probed three times: red in the flat picture, white once the view has
    // turned, and red again when the projection is switched off.
    ASSERT_TRUE(red(shownAt(player, 0.75, 0.1)));
    player.setVRProjectMode(1);
    // Straight ahead is the 360° picture's middle column; a quarter turn left looks into the
    // white corner, which then fills the top of the view.
    player.setVRRotateAngle4xDegree(0, -90, 0);
    EXPECT_TRUE(TestWait::until([&] { return white(shownAt(player, 0.75, 0.1)); }, 20000));
    EXPECT_TRUE(black(shownAt(player, 0.75, 0.9)));
    player.setVRProjectMode(0);
    EXPECT_TRUE(TestWait::until([&] { return red(shownAt(player, 0.75, 0.1)); }, 20000));
    // Turning the view must not count as an edit: rotation, projection and effect in the item all
    // stay at their neutral values.
    EXPECT_TRUE(item->rotation()->isIdentity());
    EXPECT_EQ(item->vrProjectForPlayer(), 0);
    EXPECT_TRUE(item->effect()->isNeutral());
}

namespace {

// Keeps every load report in order of arrival. An empty string stands for a successful load, so
// the length of the list counts reports, not failures.
struct LoadRecorder : IM_PlayerLoadDelegate {
    QStringList errors;
    void playerDidLoadFile(IM_Player*, const QString& error) override { errors << error; }
};

} // namespace

TEST_F(IM_EffectPlayerEditValues, ReplacementAudioGivesOneLoadReportEach)
{
    const QString sound = MediaFixtures::audioOnly(1.0, QStringLiteral("m4a"));
    ASSERT_FALSE(sound.isEmpty());
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.mp3"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One repeated byte gives a file that exists and has a size but holds no sound to decode,
        // so the failure has to come from loading it.
        file.write(QByteArray(4096, '\x5a'));
    }
    LoadRecorder recorder;
    player.setLoadDelegate(&recorder);

    ASSERT_TRUE(player.changedAudioFile(sound));
    ASSERT_TRUE(TestWait::until([&] { return !recorder.errors.isEmpty(); }, 20000));
    // Compares with a list of one empty string: exactly one report, and a successful one.
    EXPECT_EQ(recorder.errors, QStringList{QString()});
    EXPECT_EQ(player.replacementAudioFile(), sound);

    recorder.errors.clear();
    ASSERT_TRUE(player.changedAudioFile(broken));
    ASSERT_TRUE(TestWait::until([&] { return !recorder.errors.isEmpty(); }, 20000));
    // The condition is never true, so this just lets events run for 300 ms. A second report for
    // the same file would arrive in that time and show in the count below.
    TestWait::until([] { return false; }, 300);
    // Stops the test when the count is wrong, since first() needs a list that is not empty.
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_FALSE(recorder.errors.first().isEmpty());
    EXPECT_EQ(player.replacementAudioFile(), sound); // the good one stays

    player.clearAudioFile();
    EXPECT_TRUE(player.replacementAudioFile().isEmpty());
}

// The loaded sound is what the preview plays: a clip without sound gets it, playing on at the
// same place, and loses it again with clearAudioFile.
TEST(IM_EffectPlayerSound, TheReplacementIsPlayedInsteadOfTheItemsSound)
{
    // The clip has no sound of its own, so any sound played later can only come from the
    // replacement.
    const QString silent = LumivarFixtures::indexedSilentClip(4.0);
    const QString sound = MediaFixtures::audioOnly(3.0, QStringLiteral("m4a"));
    ASSERT_FALSE(silent.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    OpenedPlayer opened(silent);
    IM_EffectPlayer& player = opened.player;
    ASSERT_TRUE(LumivarFixtures::waitForPicture(*player.playback()));
    ASSERT_FALSE(player.playback()->hasAudio());
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(TestWait::until([&] { return player.realProgressTime() > 0.5; }, 20000));
    // Remembered so that the checks after the load can tell playing on from starting over.
    const double before = player.realProgressTime();

    LoadRecorder recorder;
    player.setLoadDelegate(&recorder);
    ASSERT_TRUE(player.changedAudioFile(sound));
    ASSERT_TRUE(TestWait::until([&] { return !recorder.errors.isEmpty(); }, 20000));
    EXPECT_EQ(recorder.errors, QStringList{QString()});
    EXPECT_TRUE(player.playback()->hasAudio());
    EXPECT_TRUE(player.isPlay());
    EXPECT_GE(player.realProgressTime(), before - 0.05);
    // The sound output now takes the replacement's sound.
    EXPECT_TRUE(TestWait::until([&] { return player.playback()->soundPlayed() > 0.3; }, 20000));
    EXPECT_GE(player.realProgressTime(), before - 0.05);

    player.clearAudioFile();
    // Checked without a wait: the sound has to be gone, and playing still on, as soon as
    // clearAudioFile returns.
    EXPECT_FALSE(player.playback()->hasAudio());
    EXPECT_TRUE(player.replacementAudioFile().isEmpty());
    EXPECT_TRUE(player.isPlay());

    // Another item does not keep this item's replacement.
    ASSERT_TRUE(player.changedAudioFile(sound));
    // Drops the report of the first load, which would end the wait below at once. Clearing after
    // the call relies on the new report arriving later, while the wait runs.
    recorder.errors.clear();
    ASSERT_TRUE(TestWait::until([&] { return !recorder.errors.isEmpty(); }, 20000));
    EXPECT_EQ(player.replacementAudioFile(), sound);
    // The clip is the same but the item is a new one, so the replacement has to go with the item
    // and not with the file.
    player.setMediaItem(probed(silent));
    EXPECT_TRUE(player.replacementAudioFile().isEmpty());
}
