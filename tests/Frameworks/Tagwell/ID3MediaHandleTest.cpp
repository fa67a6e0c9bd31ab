/*
 * Checks the tags ID3MediaHandle reads against files generated with known values. tagged adds the
 * metadata options to a codec's arguments, fixture turns them into a file, and one set of
 * expectations runs over audio and video containers, since each stores its tags in its own way.
 * The second test covers inputs that yield no tags object at all.
 */
#include "Tagwell/ID3MediaHandle.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

namespace {

QString fixture(bool video, const QString& extension, const QStringList& arguments)
{
    MediaFixtures::Request request;
    request.video = video;
    request.extension = extension;
    request.outputArguments = arguments;
    return MediaFixtures::make(request);
}

// The options are passed as separate list elements, so the spaces in the values need no quoting.
// The track is one string, "3/12", which the reader must split into number 3 and count 12;
// likewise the date must give both the year 2021 and the full released date.
QStringList tagged(const QStringList& codec)
{
    return codec + QStringList{QStringLiteral("-metadata"), QStringLiteral("title=The Title"), QStringLiteral("-metadata"),
                               QStringLiteral("artist=The Artist"), QStringLiteral("-metadata"), QStringLiteral("album=The Album"),
                               QStringLiteral("-metadata"), QStringLiteral("track=3/12"), QStringLiteral("-metadata"),
                               QStringLiteral("date=2021-03-04"), QStringLiteral("-metadata"), QStringLiteral("genre=Rock")};
}

} // namespace

TEST(ID3MediaHandle, FullMetaDataOfTaggedFiles)
{
    struct Case {
        const char* extension;
        bool video;
        QStringList codec;
    };
    // The codec is named where the test needs a certain encoder. An empty list leaves the choice
    // to the defaults.
    const QList<Case> cases{{"mp3", false, {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}},
                            {"m4a", false, {QStringLiteral("-c:a"), QStringLiteral("aac")}},
                            {"flac", false, {}},
                            {"ogg", false, {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
                            {"mp4", true, {}},
                            {"mkv", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString path = fixture(c.video, QLatin1String(c.extension), tagged(c.codec));
        ASSERT_FALSE(path.isEmpty());
        // The handle is a temporary and is gone after this statement, so the returned tags must
        // stand on their own.
        const std::shared_ptr<ID3MetaData> tags = ID3MediaHandle(path).fullMetaData();
        ASSERT_TRUE(tags);
        // Both types follow from whether the file has video, not from its extension: mp4 and mkv
        // give 2 and 25, the audio files 1 and 1.
        EXPECT_EQ(tags->fileType, c.video ? 2 : 1);
        EXPECT_EQ(tags->mediaType, c.video ? 25 : 1);
        EXPECT_EQ(tags->title, QStringLiteral("The Title"));
        EXPECT_EQ(tags->artist, QStringLiteral("The Artist"));
        EXPECT_EQ(tags->album, QStringLiteral("The Album"));
        EXPECT_EQ(tags->genre, QStringLiteral("Rock"));
        EXPECT_EQ(tags->trackNumber, 3);
        EXPECT_EQ(tags->trackCount, 12);
        EXPECT_EQ(tags->year, 2021);
        EXPECT_EQ(tags->releasedDate, QStringLiteral("2021-03-04"));
        EXPECT_GT(tags->fileSize, 0u);
        // Zero is accepted for the duration, while the size must be above zero.
        EXPECT_GE(tags->duration, 0);
        if (!c.video) {
            EXPECT_GT(tags->bitrate, 0);
            EXPECT_EQ(tags->sampleRate, 44100);
        }
    }
}

TEST(ID3MediaHandle, NullWithoutTagsOrAReadableFile)
{
    // Dropping the source's metadata is not enough, because ffmpeg's muxers add an encoder tag of
    // their own. The bitexact flag keeps that out, so the file is readable but has nothing to
    // report.
    const QString untagged = fixture(false, QStringLiteral("flac"), {QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                                                                     QStringLiteral("-fflags"), QStringLiteral("+bitexact")});
    ASSERT_FALSE(untagged.isEmpty());
    EXPECT_EQ(ID3MediaHandle(untagged).fullMetaData(), nullptr);
    // A missing file gives the same null as an untagged one, so a caller cannot tell the two apart
    // from the result.
    EXPECT_EQ(ID3MediaHandle(QStringLiteral("/nonexistent/file.mp3")).fullMetaData(), nullptr);
}
