// The metadata editor's field maps: the item's tags, the form and the tag service's records.

#include "MainModule/ToolBox/MetaData/MTMetaDataConfig.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoShowNameDelegate.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"

#include "Questrel/IM_MediaItem.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/MediaMetaManager.h"
#include "Tagravel/VideoMediaMetaData.h"
#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the reported names in order, so comparing the list checks the number of notifications as
// well as their text.
class NameListener : public QObject, public MetaDataInfoShowNameDelegate {
public:
    void metaDataInfoCtrlShowNameDidChanged(MetaDataInfoWndCtrl*, const QString& name) override { names.append(name); }
    QStringList names;
};

// The output size set here is what the form's definition is chosen from; the default 640x480
// selects tag 0.
std::shared_ptr<IM_MediaItem> videoItem(int width = 640, int height = 480, int32_t type = kMediaTypeFile)
{
    auto item = std::make_shared<IM_MediaItem>(tagMediaInfo{}, type);
    item->setHasVideo(true);
    item->mediaInfo()->dstWidth = width;
    item->mediaInfo()->dstHeight = height;
    return item;
}

// Differs from the default video item in hasVideo and in having no output size; the media type is
// the same.
std::shared_ptr<IM_MediaItem> audioItem()
{
    auto item = std::make_shared<IM_MediaItem>(tagMediaInfo{}, kMediaTypeFile);
    item->setHasVideo(false);
    return item;
}

// Loading and saving share one counter, which is enough because run() starts a single operation
// for each Waiter.
class Waiter : public MediaFileItemDelegate {
public:
    void mediaFileLoadFinish(MediaFileItem&) override { ++done; }
    void mediaFileSaveFinish(MediaFileItem&) override { ++done; }
    void mediaFileDidFailed(MediaFileItem&, const MediaFileError&) override { failed = true; }
    int done = 0;
    bool failed = false;
};

// Turns an asynchronous read or save into a blocking call of at most 60 seconds. A reported
// failure and a timeout both return false.
bool run(MediaFileItem& item, bool save)
{
    Waiter waiter;
    // Set before the operation starts, so that even an immediate callback is counted.
    item.setDelegate(&waiter);
    save ? item.saveMetaInfo() : item.readMetaInfo();
    TestWait::until([&] { return waiter.done > 0 || waiter.failed; }, 60000);
    // The waiter lives on this stack frame, so the item must let go of it before the function
    // returns.
    item.setDelegate(nullptr);
    return waiter.done > 0;
}

} // namespace

// Each case builds its own controllers and items, so no form state passes from one to the next and
// the order of the table does not matter.
TEST(MetaDataFieldMaps, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const QList<Case> cases{
        {"an empty tag title shows the output title, DVD names filtered",
         [] {
             // Each row holds the item type, the output title and the name the form must show.
             // "MY_FILM_DISC_Title_02" loses its title number and "DISC" and gets spaces, while a
             // plain file keeps its underscore.
             const QList<std::tuple<int32_t, QString, QString>> names{
                 {kMediaTypeFile, QStringLiteral("My_Clip"), QStringLiteral("My_Clip")},
                 {kMediaTypeDVDTitle, QStringLiteral("MY_FILM_DISC_Title_02"), QStringLiteral("MY FILM")},
                 {kMediaTypeDVDTitle, QStringLiteral("FILM_Title_02"), QString("")},
                 {kMediaTypeDVDChapter, QStringLiteral("MY_FILM"), QStringLiteral("MY FILM")}};
             for (const auto& [type, title, shown] : names) {
                 MetaDataInfoWndCtrl ctrl(0);
                 auto item = videoItem(640, 480, type);
                 item->setDstTitle(title);
                 // Two blanks rather than an empty string: a title of white space must also fall
                 // back to the output title.
                 item->id3Info()->title = QStringLiteral("  ");
                 ctrl.setMediaItem(item);
                 EXPECT_EQ(ctrl.form().name, shown) << qPrintable(title);
                 // A null QString compares equal to an empty one, so the check above cannot tell
                 // them apart.
                 EXPECT_FALSE(ctrl.form().name.isNull());
                 // The origin name stays the unfiltered output title, even where the shown name is
                 // filtered down to nothing.
                 EXPECT_EQ(ctrl.originName(), title);
             }
         }},
        {"the first genre part that is not blank",
         [] {
             EXPECT_EQ(MetaDataInfoWndCtrl::getLocalizedGenre(QStringLiteral(" |Drama|Comedy")), QStringLiteral("Drama"));
             EXPECT_TRUE(MetaDataInfoWndCtrl::getLocalizedGenre(QStringLiteral(" | ")).isNull());
             EXPECT_TRUE(MetaDataInfoWndCtrl::getLocalizedGenre(QString()).isNull());
         }},
        {"definition from the output size; full HD selects HD",
         [] {
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForResolutionString(QStringLiteral("1920*1080"), 0), 2u);
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForResolutionString(QStringLiteral("1280*720"), 0), 1u);
             // One row short of 720 already drops to 0, so the limit itself belongs to the higher
             // definition.
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForResolutionString(QStringLiteral("1280*719"), 1), 0u);
             // A width without "*" and a height is accepted too.
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForResolutionString(QStringLiteral("1920"), 1), 1u);
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForResolutionString(QString(), 0), 0u);
             const QList<std::tuple<int, int, int32_t>> sizes{{3840, 2160, 1}, {1920, 1080, 1}, {1280, 720, 1}, {640, 480, 0}};
             for (const auto& [w, h, tag] : sizes) {
                 MetaDataInfoWndCtrl ctrl(0);
                 ctrl.form().definition.selectItemWithTag(1 - tag); // the old selection must not stay
                 ctrl.setMediaItem(videoItem(w, h));
                 EXPECT_EQ(ctrl.form().definition.selectedTag(), tag) << w << "x" << h;
             }
         }},
        {"a TV show collects its album and display names",
         [] {
             MetaDataInfoWndCtrl ctrl(0);
             auto item = videoItem();
             ctrl.setMediaItem(item);
             // Chosen after setMediaItem(), which fills the form from the item and would replace
             // an earlier choice.
             ctrl.form().kind.selectItemWithTag(10);
             ctrl.form().name = QStringLiteral("Show");
             ctrl.form().season = QStringLiteral("2");
             ctrl.form().episode = QStringLiteral("5");
             ctrl.form().episodeName = QString("");
             ctrl.collectDetailsWithIMMediaItem(item.get());
             const ID3Info& tags = *item->id3Info();
             EXPECT_EQ(tags.title, QString(""));
             EXPECT_EQ(tags.show, QStringLiteral("Show"));
             // The album is put together from the form's name and season: "Show" and "2" give
             // "Show, Season 2".
             EXPECT_EQ(tags.album, QStringLiteral("Show, Season 2"));
             EXPECT_EQ(tags.season, 2);
             EXPECT_EQ(tags.videoKind, 10);
             EXPECT_EQ(tags.metaDataInfo().album, QStringLiteral("Show, Season 2"));
             // Without an episode name the file name uses season and episode, here 2 and 5. Once
             // "Pilot" is entered it takes their place, and no new collect is needed because the
             // name is built from the form.
             EXPECT_EQ(ctrl.generateFileName(), QStringLiteral("Show_2_5"));
             ctrl.form().episodeName = QStringLiteral("Pilot");
             EXPECT_EQ(ctrl.generateFileName(), QStringLiteral("Show_Pilot"));
         }},
        {"a negative season shows as 0; absent texts are stored back empty",
         [] {
             MetaDataInfoWndCtrl ctrl(0);
             auto item = videoItem();
             item->id3Info()->season = -3;
             ctrl.setMediaItem(item);
             EXPECT_EQ(ctrl.form().season, QStringLiteral("0"));
             // No collect call has run here, so setMediaItem() itself must leave these texts
             // non-null in the item's tags.
             EXPECT_FALSE(item->id3Info()->tagline.isNull());
             EXPECT_FALSE(item->id3Info()->show.isNull());
         }},
        {"a music item never gets video fields; its bit rate only from an audio record",
         [] {
             MetaDataInfoWndCtrl ctrl(0);
             auto item = audioItem();
             item->id3Info()->videoKind = 1;
             item->id3Info()->bitrate = 0;
             ctrl.setMediaItem(item);
             EXPECT_EQ(ctrl.form().kind.selectedTag(), 1);
             // Season and tagline are filled in to show that collecting skips them for an item
             // without video; the year is the counterpart that must get through.
             ctrl.form().season = QStringLiteral("4");
             ctrl.form().tagline = QStringLiteral("never");
             ctrl.form().year = QStringLiteral("2001");
             ctrl.collectDetailsWithIMMediaItem(item.get());
             EXPECT_EQ(item->id3Info()->season, 0);
             EXPECT_EQ(item->id3Info()->tagline, QString(""));
             EXPECT_EQ(item->id3Info()->year, QStringLiteral("2001"));
             // Still 0 because no audio record has been applied yet; after the record with 192 the
             // same collect call stores the rate.
             EXPECT_EQ(item->id3Info()->bitrate, 0);
             auto record = std::make_shared<AudioMediaMetaData>();
             record->setBitrate(192);
             ctrl.updataDetailsWithMetadata(record);
             // The form holds the rate as text with its unit, and collecting turns it back into
             // the number 192.
             EXPECT_EQ(ctrl.form().bitRate, QStringLiteral("192kb/s"));
             ctrl.collectDetailsWithIMMediaItem(item.get());
             EXPECT_EQ(item->id3Info()->bitrate, 192);
         }},
        {"a record of neither kind fills only the shared fields and names the item",
         [] {
             // Derived straight from the base class, so it is neither an audio nor a video record.
             struct Plain : MediaMetaData {
                 std::shared_ptr<MediaMetaData> clone() const override { return std::make_shared<Plain>(*this); }
             };
             MetaDataInfoWndCtrl ctrl(0);
             NameListener listener;
             ctrl.setDelegate(&listener);
             auto item = videoItem();
             ctrl.setMediaItem(item);
             // A marker value: it must outlast the update, as this record has no episode name to
             // offer.
             ctrl.form().episodeName = QStringLiteral("kept");
             auto record = std::make_shared<Plain>();
             record->setTitle(QStringLiteral("Plain"));
             record->setGenre(QStringLiteral("Drama"));
             record->setReleaseDate(QStringLiteral("2001"));
             ctrl.updataDetailsWithMetadata(record);
             EXPECT_EQ(ctrl.form().name, QStringLiteral("Plain"));
             EXPECT_EQ(ctrl.form().genre, QStringLiteral("Drama"));
             EXPECT_EQ(ctrl.form().releaseDate, QStringLiteral("2001"));
             EXPECT_EQ(ctrl.form().episodeName, QStringLiteral("kept"));
             // The listener was set before the item was loaded, so a single entry also shows that
             // loading reports no name.
             EXPECT_EQ(listener.names, QStringList{QStringLiteral("Plain")});
             EXPECT_EQ(item->displayName(), QStringLiteral("Plain"));
         }},
        {"kinds and meta types",
         [] {
             // Four kinds map to themselves; the others in the table, -1 included, fall back to
             // 25.
             const QList<std::pair<int32_t, int32_t>> toMeta{{1, 1}, {6, 6}, {9, 9}, {10, 10}, {0, 25}, {2, 25}, {11, 25}, {-1, 25}};
             for (const auto& [kind, meta] : toMeta) {
                 EXPECT_EQ(MetaDataInfoWndCtrl::mediaMetaTypeForVKind(kind), meta) << kind;
             }
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForMediaMetaType(25, 2), 0u);
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForMediaMetaType(10, 2), 10u);
             // The file type in the second argument matters: 9 becomes 1 for file type 1 but stays
             // 9 for file type 2.
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForMediaMetaType(9, 1), 1u);
             EXPECT_EQ(MetaDataInfoWndCtrl::tagForMediaMetaType(9, 2), 9u);
             EXPECT_EQ(MTMetaDataConfig::getMetadataLangurateWithString(QStringLiteral("Japanese")), QStringLiteral("ja"));
             EXPECT_TRUE(MTMetaDataConfig::getMetadataLangurateWithString(QStringLiteral("Klingon")).isNull());
             // Pins the number of languages, so adding or removing one means changing this line.
             EXPECT_EQ(MTMetaDataConfig::languageDictionary().size(), 7);
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all cases run inside one test.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// Sends one set of values from the item's tags through the first form into a file's record, saves
// and reloads the file, and fills a second form from it. Comparing the two forms shows any field
// lost or altered on the way.
TEST(MetaDataFieldMaps, ItemToFormToRecordToFileAndBack)
{
    QTemporaryDir folder;
    const QString cover = folder.filePath(QStringLiteral("cover.png"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(cover));

    auto item = videoItem(1920, 1080);
    // A reference into the item, so the assignments below change its tags directly; they must come
    // before setMediaItem(), which reads them.
    ID3Info& tags = *item->id3Info();
    tags.videoKind = 10;
    tags.title = QStringLiteral("Pilot");
    tags.show = QStringLiteral("The Show");
    tags.season = 2;
    tags.episode = 5;
    tags.actors = QStringLiteral("Ann|Bob");
    tags.directors = QStringLiteral("Dee");
    tags.screenwriters = QStringLiteral("Sam|Sue");
    tags.tagline = QStringLiteral("It begins");
    tags.description = QStringLiteral("What happens.");
    tags.comment = QStringLiteral("A comment");
    tags.genre = QStringLiteral("Drama");
    tags.releaseDate = QStringLiteral("2019-05-12");
    tags.contentRating = QStringLiteral("us-tv|TV-14|500|");
    tags.picturePath = cover;
    MetaDataInfoWndCtrl first(1);
    first.setMediaItem(item);
    // A copy, so the expected values stay fixed whatever the controller does to its form later.
    const MetaDataInfoWndCtrl::Form form = first.form();
    // For kind 10 the show supplies the name and the tag title becomes the episode name.
    EXPECT_EQ(form.name, QStringLiteral("The Show"));
    EXPECT_EQ(form.episodeName, QStringLiteral("Pilot"));
    EXPECT_EQ(form.contentRating.selectedTag(), 11);

    MediaFixtures::Request request;
    const QString path = folder.filePath(QStringLiteral("show.mp4"));
    // Saving rewrites the file, so the test works on a copy in the temporary folder and leaves the
    // fixture as it was.
    ASSERT_TRUE(QFile::copy(MediaFixtures::make(request), path));
    ASSERT_TRUE(MediaMetaManager::share().startService());
    std::shared_ptr<MediaFileItem> file = MediaMetaManager::share().loadMediaItem(path);
    ASSERT_TRUE(run(*file, false));
    // Season, episode and the other video fields need a video record to go into; any other type
    // ends the test before the file is written.
    ASSERT_TRUE(dynamic_cast<VideoMediaMetaData*>(file->metaData().get()));
    // saveMetaInfo() takes no values, so they have to reach the file through the record that the
    // file item shares here.
    first.collectDetailsWithMetadata(file->metaData());
    ASSERT_TRUE(run(*file, true));

    std::shared_ptr<MediaFileItem> again = MediaMetaManager::share().loadMediaItem(path);
    ASSERT_TRUE(run(*again, false));
    const std::shared_ptr<MediaMetaData> back = again->metaData();
    MetaDataInfoWndCtrl second(1);
    // This controller never gets a media item, so file type and kind are set from the record
    // first, and the record's values are filled in after that.
    second.toggleMediaFileType(back->fileType());
    second.form().kind.selectItemWithTag(static_cast<int32_t>(MetaDataInfoWndCtrl::tagForMediaMetaType(back->mediaType(), back->fileType())));
    second.typeChanged();
    second.updataDetailsWithMetadata(back);
    const MetaDataInfoWndCtrl::Form& now = second.form();
    EXPECT_EQ(now.kind.selectedTag(), 10);
    EXPECT_EQ(now.name, form.name);
    EXPECT_EQ(now.episodeName, form.episodeName);
    EXPECT_EQ(now.season, form.season);
    EXPECT_EQ(now.episode, form.episode);
    EXPECT_EQ(now.actors, form.actors);
    EXPECT_EQ(now.directors, form.directors);
    EXPECT_EQ(now.screenwriters, form.screenwriters);
    EXPECT_EQ(now.tagline, form.tagline);
    EXPECT_EQ(now.description, form.description);
    EXPECT_EQ(now.comment, form.comment);
    EXPECT_EQ(now.genre, form.genre);
    EXPECT_EQ(now.releaseDate, form.releaseDate);
    EXPECT_EQ(now.contentRating.selectedTag(), 11);
    // No item size is available to the second form, so the definition chosen from 1920x1080 must
    // have travelled with the record.
    EXPECT_EQ(now.definition.selectedTag(), 1);
    // The artwork may come back under another path, so the picture is compared by its size of
    // 40x30; one that cannot be loaded would have an empty size.
    EXPECT_EQ(QImage(now.artworkPath).size(), picture.size());
}
