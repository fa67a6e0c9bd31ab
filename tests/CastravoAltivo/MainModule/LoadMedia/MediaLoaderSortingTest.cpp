/*
 * Checks how MediaLoaderCtr sorts the paths it is given, depending on the type number: which runs
 * end with nothing, which files are collected, what a drop accepts, and where disc, camcorder and
 * picture paths go. Most inputs are small files made on the spot, since the names and folder
 * layout decide the outcome. The delegate's startedFiles shows what sorting passed on, its result
 * what came out of the load. The file chooser, region tool path and camcorder handler are static
 * settings that outlive a sheet, so a test that sets one puts it back at its end.
 */
#include "LoadMediaTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "Platform/UserDefaults.h"

#include "support/MediaFixtures.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A folder with `entries` plain entries besides VIDEO_TS.IFO, directly or in a VIDEO_TS subfolder.
QString discLikeFolder(const QString& name, int otherEntries, bool inVideoTS)
{
    const QString root = freshFolder(name);
    const QString folder = inVideoTS ? root + QStringLiteral("/VIDEO_TS") : root;
    // Makes the VIDEO_TS subfolder when one is asked for; for the plain layout the folder is
    // already there and nothing changes.
    QDir().mkpath(folder);
    touch(folder + QStringLiteral("/VIDEO_TS.IFO"));
    for (int i = 0; i < otherEntries; ++i) {
        // Two other entries become VTS_01_0.IFO and VTS_02_0.IFO. The fixed leading zero fits the
        // pattern up to nine entries.
        touch(folder + QStringLiteral("/VTS_0%1_0.IFO").arg(i + 1));
    }
    // Returns the outer folder in both layouts, so the caller asks about the disc and not about
    // its VIDEO_TS folder.
    return root;
}

} // namespace

TEST(MediaLoaderSorting, DiscFolderEntryCounts)
{
    struct Case {
        int otherEntries;
        bool inVideoTS;
        bool isDisc;
    };
    // Directly: more than 2 entries in all; in VIDEO_TS: at least 3.
    const Case cases[] = {{2, false, true}, {1, false, false}, {2, true, true}, {1, true, false}};
    int n = 0;
    for (const Case& c : cases) {
        // The running number gives each case a folder of its own, so files of one case do not add
        // to the count of the next.
        const QString folder = discLikeFolder(QStringLiteral("disc%1").arg(n++), c.otherEntries, c.inVideoTS);
        EXPECT_EQ(IsDVDFolder(folder), c.isDisc) << c.otherEntries << " " << c.inVideoTS;
    }
    // An empty path and a path that does not exist must simply give false.
    EXPECT_FALSE(IsDVDFolder(QString()));
    EXPECT_FALSE(IsDVDFolder(TestHome::path() + QStringLiteral("/missing")));
}

TEST(MediaLoaderSorting, RunsThatEndWithNothingToLoad)
{
    // A folder that passes as a disc by itself, so in the first case it is the extra path that
    // makes the run end.
    const QString disc = discLikeFolder(QStringLiteral("endDisc"), 2, false);
    const QString movie = MediaFixtures::videoOnly();
    const QString image = touch(freshFolder(QStringLiteral("img")) + QStringLiteral("/disc.iso"));
    const QString plainFile = touch(TestHome::path() + QStringLiteral("/notes.txt"));
    // One run that must end in sorting; `what` names the case in a failure message.
    struct Case {
        const char* what;
        int32_t type;
        QStringList paths;
    };
    // Some rows hold a path that would be fine alone: in the type 10 row a playable movie stands
    // beside the image, and the run still ends with nothing. The type 9 row with two paths passes
    // the same image twice, so the number of paths is what counts.
    const Case cases[] = {
        {"a disc folder with another path", 0, {disc, movie}},
        {"type 10 with a disc image", 10, {movie, image}},
        {"type 2 with a file that is no image", 2, {plainFile}},
        {"type 5 with a disc image", 5, {image}},
        {"type 8 with a missing image", 8, {TestHome::path() + QStringLiteral("/gone.iso")}},
        {"type 9 with a file that is no image", 9, {plainFile}},
        {"type 9 with two paths", 9, {image, image}},
        {"type 6 with an unknown file", 6, {plainFile}},
    };
    QWidget parent;
    // The chooser set in each pass refers to that pass's case, and the next pass replaces it
    // before another sheet runs.
    for (const Case& c : cases) {
        // The panel types take the case's paths from the panel.
        MediaLoaderCtr::setFileChooser(
            [&c](QWidget*, const MediaLoaderCtr::OpenPanelOptions&) { return std::optional<QStringList>(c.paths); });
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        // The paths are given as an argument as well as through the chooser, so the case holds
        // whichever source the type reads.
        sheet.runSheetForWindow(&parent, c.type, c.paths);
        ASSERT_TRUE(delegate.waitForEnd(5000)) << c.what;
        EXPECT_EQ(delegate.ends, 1) << c.what;
        // No start means that the run ended before anything reached the loader. The delegate still
        // gets its single end, which callers need in order to know that the sheet is free again.
        EXPECT_EQ(delegate.starts, 0) << c.what;
        EXPECT_TRUE(delegate.result.isEmpty()) << c.what;
        EXPECT_FALSE(sheet.isRunning()) << c.what;
    }
    // Removes the chooser, whose captured case dies with this test.
    MediaLoaderCtr::setFileChooser({});
}

TEST(MediaLoaderSorting, GeneralLoadsCollectOneFolderLevelAndMapTitleSets)
{
    const QString folder = freshFolder(QStringLiteral("general"));
    const QString movie = MediaFixtures::videoOnly();
    QFile::copy(movie, folder + QStringLiteral("/movie.mp4"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    // One level too deep: the folder case must collect movie.mp4 and leave this copy out, along
    // with the text file.
    QFile::copy(movie, folder + QStringLiteral("/sub/deeper.mp4"));
    touch(folder + QStringLiteral("/readme.txt"));

    // Two video files of one title set stand for their IFO file, once.
    const QString titleSet = freshFolder(QStringLiteral("titleset/VIDEO_TS"));
    // This file is never passed in. It must be there so that the two VOB files beside it can be
    // mapped to it, and it is expected once although both point to it.
    const QString ifo = touch(titleSet + QStringLiteral("/VTS_01_0.IFO"), QByteArray(4096, '\0'));
    const QString vob1 = touch(titleSet + QStringLiteral("/VTS_01_1.VOB"));
    const QString vob2 = touch(titleSet + QStringLiteral("/VTS_01_2.VOB"));

    struct Case {
        const char* what;
        QStringList paths;
        QStringList collected;
    };
    const Case cases[] = {
        {"one folder level", {folder}, {folder + QStringLiteral("/movie.mp4")}},
        {"one title set", {vob1, vob2}, {ifo}},
    };
    // /bin/true exits successfully and prints nothing, so the title set run goes on without the
    // real region tool.
    MediaLoaderCtr::setRegionToolPath(QStringLiteral("/bin/true"));
    QWidget parent;
    for (const Case& c : cases) {
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        sheet.runSheetForWindow(&parent, 0, c.paths);
        ASSERT_TRUE(delegate.waitForEnd()) << c.what;
        // Compares what was sent to the loader. The loaded items are not checked, because the
        // made-up IFO file holds no title.
        EXPECT_EQ(delegate.startedFiles, c.collected) << c.what;
        EXPECT_EQ(delegate.ends, 1) << c.what;
    }
    MediaLoaderCtr::setRegionToolPath(QString());
}

TEST(MediaLoaderSorting, DropTestLooksAtPathsInOrder)
{
    const QString empty = freshFolder(QStringLiteral("emptyDrop"));
    const QString movie = MediaFixtures::videoOnly();
    const QString disc = discLikeFolder(QStringLiteral("dropDisc"), 2, false);
    const QString image = touch(freshFolder(QStringLiteral("dropImg")) + QStringLiteral("/a.iso"));
    struct Case {
        int32_t type;
        QStringList paths;
        bool accepted;
    };
    // At type 0 the order matters: an empty folder first refuses the drop, but after a movie it is
    // not held against it. A disc is accepted alone and refused with a movie after it. Type 11
    // refuses discs and images, while type 15 takes both but no plain movie. An empty list is
    // refused.
    const Case cases[] = {
        {0, {empty, movie}, false}, // the empty folder decides
        {0, {movie, empty}, true},  {0, {disc}, true},  {0, {disc, movie}, false}, {11, {disc}, false},
        {11, {image}, false},       {0, {image}, true}, {15, {disc}, true},        {15, {image}, true},
        {15, {movie}, false},       {9, {image}, true}, {6, {movie}, true},        {0, {}, false},
        {3, {movie}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaLoaderCtr::isShouldAcceptDragWithType(c.type, c.paths), c.accepted)
            << c.type << " " << qPrintable(c.paths.join(' '));
    }
}

TEST(MediaLoaderSorting, PanelTypeThreeStoresTheVideoFolderAndLoadsAsADisc)
{
    const QString folder = freshFolder(QStringLiteral("panel"));
    const QString chosen = touch(folder + QStringLiteral("/notes.txt"));
    // Keeps a copy of the options the panel was opened with, to be checked once the run is over.
    MediaLoaderCtr::OpenPanelOptions asked;
    MediaLoaderCtr::setFileChooser([&](QWidget*, const MediaLoaderCtr::OpenPanelOptions& options) {
        asked = options;
        return std::optional<QStringList>(QStringList{chosen});
    });
    // Points to a folder that does not exist, to force the fallback for the start folder.
    UserDefaults::standard().setObject(TestHome::path() + QStringLiteral("/no-longer-there"), DefaultOpenDVDPathKey);
    // Starts with another value, so the check below can tell that the run stored the chosen file's
    // folder here, though the panel was asking for a disc image.
    UserDefaults::standard().setObject(QStringLiteral("~/Movies"), DefaultOpenVideoPathKey);
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    QWidget parent;
    // No paths are passed, so the files have to come from the chooser.
    sheet.runSheetForWindow(&parent, 3);
    ASSERT_TRUE(delegate.waitForEnd(5000));
    EXPECT_EQ(asked.allowedFileTypes, QStringList{QStringLiteral("iso")});
    // A start folder that is gone falls back on the videos folder.
    EXPECT_EQ(asked.startFolder, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    EXPECT_EQ(UserDefaults::standard().stringForKey(DefaultOpenVideoPathKey), folder);
    // The run goes on as type 2 once the panel has answered, so importType no longer gives the 3
    // it was started with.
    EXPECT_EQ(sheet.importType(), 2);
    // A text file is no disc image: one end with nothing.
    EXPECT_EQ(delegate.ends, 1);

    // Cancelling the panel ends the run once.
    MediaLoaderCtr::setFileChooser(
        [](QWidget*, const MediaLoaderCtr::OpenPanelOptions&) { return std::optional<QStringList>(); });
    // An empty optional is how the chooser reports a cancelled panel, unlike a list without paths.
    // The same sheet is used again, which also shows that the first run left it free.
    RecordingSheetDelegate cancelled;
    sheet.setDelegate(&cancelled);
    sheet.runSheetForWindow(&parent, 1);
    ASSERT_TRUE(cancelled.waitForEnd(5000));
    EXPECT_EQ(cancelled.ends, 1);
    MediaLoaderCtr::setFileChooser({});
}

TEST(MediaLoaderSorting, TypeFifteenAtTheEntryDoesNothing)
{
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    QWidget parent;
    sheet.runSheetForWindow(&parent, 15, QStringList{MediaFixtures::videoOnly()});
    // There is no signal for nothing happening, so the test gives a wrong end call a short time to
    // arrive and expects the wait to fail.
    EXPECT_FALSE(delegate.waitForEnd(300));
    EXPECT_EQ(delegate.ends, 0);
    EXPECT_FALSE(sheet.isRunning());
}

namespace {

// Takes exactly one path for a camcorder folder and records what is handed over, so no real AVCHD
// structure is needed.
class Camcorder : public IAVCHDFolderHandler {
public:
    QString accepted;
    QStringList added;
    bool isAVCHDFolder(const QString& path) override { return path == accepted; }
    void addAVCHDFolder(const QString& path) override { added << path; }
};

} // namespace

TEST(MediaLoaderSorting, CamcorderFoldersGoToTheCamcorderImportUnlessTurnedOff)
{
    const QString camera = freshFolder(QStringLiteral("AVCHDCAM"));
    const QString movie = MediaFixtures::videoOnly();
    Camcorder camcorder;
    camcorder.accepted = camera;
    // The handler is a local object passed by pointer, so it has to be taken out again before this
    // test returns.
    MediaLoaderCtr::setAVCHDHandler(&camcorder);
    EXPECT_TRUE(MediaLoaderCtr::isShouldAcceptDragWithType(0, QStringList{camera}));
    QWidget parent;
    // The same two paths run twice. With camcorder folders allowed, nothing reaches the loader and
    // the movie is dropped; without, the movie alone is started.
    for (bool allow : {true, false}) {
        MediaLoaderCtr sheet;
        sheet.setAllowAvchd(allow);
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        sheet.runSheetForWindow(&parent, 0, QStringList{camera, movie});
        ASSERT_TRUE(delegate.waitForEnd());
        EXPECT_EQ(delegate.ends, 1);
        // Handed over, the other path ignored; turned off, the folder is a plain (empty) one.
        EXPECT_EQ(delegate.startedFiles, allow ? QStringList() : QStringList{movie});
    }
    // One entry after two runs: the pass with camcorder folders turned off must not hand anything
    // over.
    EXPECT_EQ(camcorder.added, QStringList{camera});
    MediaLoaderCtr::setAVCHDHandler(nullptr);
}

TEST(MediaLoaderSorting, ImagesLoadFromFilesAndOneFolderLevel)
{
    const QString folder = freshFolder(QStringLiteral("pictures"));
    for (const char* name : {"a.png", "b.jpg"}) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Fatal, so a missing image format plugin shows up here and not as a puzzling count
        // further down.
        ASSERT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name)));
    }
    // Has a picture's extension but not its content, so it is started like the others and then
    // fails to load.
    touch(folder + QStringLiteral("/broken.png"), "not a picture");
    touch(folder + QStringLiteral("/notes.txt"));
    QDir().mkpath(folder + QStringLiteral("/deeper"));
    // A valid picture in a subfolder; if it were collected, both counts below would be one too
    // high.
    QImage(8, 8, QImage::Format_RGB32).save(folder + QStringLiteral("/deeper/c.png"));
    QWidget parent;
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    sheet.runSheetForWindow(&parent, 14, QStringList{folder});
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.ends, 1);
    // a.png, b.jpg and broken.png are started and the first two come out as results. The text file
    // is sorted out before the load and is not reported as failed.
    EXPECT_EQ(delegate.startedFiles.size(), 3);
    EXPECT_EQ(delegate.result.size(), 2);
    // The picture that cannot be read is listed.
    const auto boxes = parent.findChildren<MGMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->messageField()->text().endsWith(QLatin1String("broken.png")));
}
