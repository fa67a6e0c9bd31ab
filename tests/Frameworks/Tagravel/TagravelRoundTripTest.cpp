// Records written through the tag service read back equal, through the service and through
// ffprobe, for each container's table.

#include "TagravelTestSupport.h"

#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/MediaMetaManager.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TagravelTestSupport;

namespace {

// Sets every audio value to something recognisable. The title goes beyond ASCII to test the
// encoding, and numbers differ from their counts (track 3 of 12, disc 1 of 2), so a swapped pair
// would show.
void fillAudio(AudioMediaMetaData& r, const QString& cover)
{
    r.setTitle(QStringLiteral("Sóng ✓"));
    r.setArtist(QStringLiteral("The Artist"));
    r.setAlbum(QStringLiteral("The Album"));
    r.setAlbumArtist(QStringLiteral("Various"));
    r.setGenre(QStringLiteral("Rock"));
    r.setReleaseDate(QStringLiteral("2021-03-04"));
    r.setYear(2021);
    r.setTrackNumber(3);
    r.setTrackCount(12);
    r.setDiscNumber(1);
    r.setDiscCount(2);
    r.setComment(QStringLiteral("A comment"));
    r.setRating(QStringLiteral("4"));
    r.setMediaType(1);
    r.setArtworkPath(cover);
}

// The video counterpart of fillAudio. The media type is a parameter because the cases expect
// different values per container. Actors and writers hold two names each, so a list that came back
// joined or cut to its first entry would fail the comparison.
void fillVideo(VideoMediaMetaData& r, const QString& cover, int32_t mediaType)
{
    r.setTitle(QStringLiteral("Pilot"));
    r.setTvname(QStringLiteral("The Show"));
    r.setSeason(QStringLiteral("2"));
    r.setEpisode(QStringLiteral("5"));
    r.setActors({QStringLiteral("Ann Actor"), QStringLiteral("Bob Äctor")});
    r.setDirectors({QStringLiteral("Dee Rector")});
    r.setScreenWriters({QStringLiteral("Sam"), QStringLiteral("Sue")});
    r.setTagLine(QStringLiteral("It begins"));
    r.setOverview(QStringLiteral("What happens in it."));
    r.setComment(QStringLiteral("A comment"));
    r.setGenre(QStringLiteral("Drama"));
    r.setReleaseDate(QStringLiteral("2019-05-12"));
    r.setContentRating(QStringLiteral("us-tv|TV-MA|600|"));
    r.setHdVideo(1);
    r.setMediaType(mediaType);
    r.setArtworkPath(cover);
}

// The properties a file keeps; the picture comes back as a new file and the bit rate is measured.
QVariantMap kept(const MediaMetaData& record)
{
    // Works on the map of properties and drops four by name; whatever else the record holds is
    // compared, so a property that a container loses makes the test fail.
    QVariantMap values = record.properties();
    for (const char* name : {"artworkPath", "banner", "artworkUrl", "bitrate"}) {
        values.remove(QLatin1String(name));
    }
    return values;
}

// Compact JSON, used for the failure message, where the two maps can be compared by eye.
std::string describe(const QVariantMap& values)
{
    return QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact).toStdString();
}

// One container to try. The video flag picks the fixture, the record class expected from the
// service and the tags looked for by ffprobe; arguments go to the fixture's making.
struct Case {
    const char* extension;
    bool video;
    QStringList arguments;
    int32_t mediaType;
};

} // namespace

// For each container the test reads a copy, fills the record, saves it, and reads the file again
// in two ways: through the service, and through ffprobe, which does not depend on the service's
// own reader.
TEST(TagravelRoundTrip, RecordsReadBackEqualThroughTheServiceAndFfprobe)
{
    const QList<Case> cases{
        {"mp3", false, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, 1},
        {"m4a", false, {QStringLiteral("-c:a"), QStringLiteral("aac")}, 1},
        {"flac", false, {QStringLiteral("-c:a"), QStringLiteral("flac")}, 1},
        {"ogg", false, {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 1},
        {"mp4", true, {}, 10},
        {"mov", true, {}, 9},
        {"mkv", true, {}, 10},
    };
    QTemporaryDir folder;
    const QString cover = folder.filePath(QStringLiteral("cover.png"));
    const QImage picture = writePicture(cover, {64, 48});
    ASSERT_TRUE(MediaMetaManager::share().startService());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString path = copyOfFixture(folder.path(), c.video, QLatin1String(c.extension), c.arguments);
        ASSERT_FALSE(path.isEmpty());
        RecordingDelegate delegate;
        std::shared_ptr<MediaFileItem> item = MediaMetaManager::share().loadMediaItem(path);
        ASSERT_TRUE(item);
        // The read comes first because it supplies the record to fill; a read after filling could
        // replace the values before they were saved.
        ASSERT_TRUE(readAndWait(*item, delegate));
        std::shared_ptr<MediaMetaData> record = item->metaData();
        ASSERT_TRUE(record);
        if (c.video) {
            // The cast also checks that the service chose the record class that fits the file.
            auto* video = dynamic_cast<VideoMediaMetaData*>(record.get());
            ASSERT_NE(video, nullptr);
            fillVideo(*video, cover, c.mediaType);
        } else {
            auto* audio = dynamic_cast<AudioMediaMetaData*>(record.get());
            ASSERT_NE(audio, nullptr);
            // Checked here because kept leaves the bit rate out of the later comparison.
            EXPECT_GT(audio->bitrate(), 0);
            fillAudio(*audio, cover);
        }
        // Taken before the save, so a change the save made to the record could not slip into the
        // expected values.
        const QVariantMap written = kept(*record);
        ASSERT_TRUE(saveAndWait(*item, delegate));

        // Loaded after the save with a delegate of its own, so the values compared below come from
        // a later read of the file.
        std::shared_ptr<MediaFileItem> again = MediaMetaManager::share().loadMediaItem(path);
        RecordingDelegate second;
        ASSERT_TRUE(readAndWait(*again, second));
        const std::shared_ptr<MediaMetaData> back = again->metaData();
        EXPECT_TRUE(kept(*back) == written) << describe(kept(*back)) << "\n" << describe(written);
        const auto* video = dynamic_cast<VideoMediaMetaData*>(back.get());
        const auto* audio = dynamic_cast<AudioMediaMetaData*>(back.get());
        // Video records give the picture's path as the banner, audio records as the artwork URL.
        // With neither, the path is empty, the image is null and its size cannot match 64 by 48.
        const QString pictureBack = video ? video->banner() : audio ? audio->artworkUrl() : QString();
        EXPECT_EQ(QImage(pictureBack).size(), picture.size());

        const QJsonObject probed = probe(path);
        const QVariantMap tags = formatTags(probed);
        // Four tags are expected of both kinds, then three more for video or two for audio. The
        // loop checks presence alone; values are compared after it.
        QStringList expected{QStringLiteral("title"), QStringLiteral("genre"), QStringLiteral("date"),
                             QStringLiteral("comment")};
        expected << (c.video ? QStringList{QStringLiteral("show"), QStringLiteral("season_number"),
                                           QStringLiteral("episode_sort")}
                             : QStringList{QStringLiteral("artist"), QStringLiteral("album")});
        for (const QString& key : expected) {
            EXPECT_TRUE(tags.contains(key)) << qPrintable(key) << " missing in " << qPrintable(QStringList(tags.keys()).join(QLatin1Char(',')));
        }
        // For the audio cases this also shows that another reader decodes the accented letter and
        // the check mark as they were set.
        EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), record->title());
        if (c.video) {
            EXPECT_EQ(tags.value(QStringLiteral("show")).toString(), QStringLiteral("The Show"));
            EXPECT_EQ(tags.value(QStringLiteral("season_number")).toString(), QStringLiteral("2"));
            EXPECT_EQ(tags.value(QStringLiteral("episode_sort")).toString(), QStringLiteral("5"));
        }
        EXPECT_TRUE(hasAttachedPicture(probed));
    }
}

// Follows one record through read, edit, save and read again, checking both the object's identity
// and a tag the record does not know.
TEST(TagravelRoundTrip, EditingTheReadRecordKeepsTheSameObjectAndUntouchedTags)
{
    QTemporaryDir folder;
    // A tag the records have no property for must survive a save.
    const QString path = copyOfFixture(folder.path(), false, QStringLiteral("m4a"),
                                       {QStringLiteral("-metadata"), QStringLiteral("composer=Kept Composer"),
                                        QStringLiteral("-metadata"), QStringLiteral("title=Old")});
    ASSERT_TRUE(MediaMetaManager::share().startService());
    std::shared_ptr<MediaFileItem> item = MediaMetaManager::share().loadMediaItem(path);
    RecordingDelegate delegate;
    ASSERT_TRUE(readAndWait(*item, delegate));
    const std::shared_ptr<MediaMetaData> first = item->metaData();
    EXPECT_EQ(first->title(), QStringLiteral("Old"));
    first->setTitle(QStringLiteral("New"));
    ASSERT_TRUE(saveAndWait(*item, delegate));
    // Reading again after the save makes the title checked below the file's own, not just the
    // value set in memory.
    ASSERT_TRUE(readAndWait(*item, delegate));
    // The second read must refresh the existing object, so code that kept the first pointer sees
    // the current values.
    EXPECT_EQ(item->metaData().get(), first.get());
    EXPECT_EQ(first->title(), QStringLiteral("New"));
    // Asked of ffprobe, since the record has no property that would show the composer.
    EXPECT_EQ(formatTags(probe(path)).value(QStringLiteral("composer")).toString(), QStringLiteral("Kept Composer"));
}
