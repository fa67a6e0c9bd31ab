/*
 * Checks which fields of a record survive an archive or a copy, and how a FileInfoItem finds its
 * subtitle file. A filled record goes through both ways: the fields of FileInfoItem come back,
 * while those of the download list, such as the add date and the status, do not. The archive is
 * read once by an outside tool and once by KeyedUnarchiver, so a mistake shared by the writer and
 * the reader cannot hide. Subtitle checks need real files, because the answer depends on what
 * exists on disk.
 */
#include "DataModule/Download/Model/FileInfoItem.h"
#include "DataModule/Download/Model/DownloadedItem.h"

#include "ModelTestSupport.h"

#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Fills the archived fields and also several that belong only to the list. The latter are set on
// purpose: a field missing after the archive or the copy was then left out, and not just empty
// from the start.
std::shared_ptr<DownloadedItem> fullRecord()
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFileID(7);
    item->setPageURL(QStringLiteral("https://video.example/watch?v=1"));
    item->setFilePath(QStringLiteral("/media/Clip été.mp4"));
    item->setSubtitlePath(QStringLiteral("/media/Clip été.en.srt"));
    item->setThumbnailPath(QStringLiteral("/thumbs/7.jpg"));
    item->setIconFilePath(QStringLiteral("/icons/site.ico"));
    item->setStrResolution(QStringLiteral("1280*720"));
    item->setTime(61.5);
    // More than 32 bits can hold, so a size cut down to 32 bits on the way would show.
    item->setVideoSize(5'000'000'000);
    item->setResolution(720);
    item->setVideoWidth(1280);
    item->setVideoHeight(720);
    item->setVideoFrame(29.97);
    item->setVideoBitrate(2'500'000);
    item->setAddDate(QDateTime::currentDateTimeUtc());
    item->setPlaylistName(QStringLiteral("Mix"));
    item->setStatus(5);
    return item;
}

// Follows one reference of a keyed archive. Its objects refer to each other by a uid, which is an
// index into the flat "$objects" list; the target is read here as a dictionary.
QVariantMap objectAt(const QVariantList& objects, const QVariant& ref)
{
    return objects.at(qsizetype(ref.value<PlistUid>().value)).toMap();
}

} // namespace

TEST(FileInfoItem, SubtitlePathFallsBackToTheSrtBesideTheMedia)
{
    const QString dir = ModelTest::folder(QStringLiteral("subs"));
    FileInfoItem item;
    item.setFilePath(dir + QStringLiteral("/movie.mp4"));
    // The stored path names no file and there is no movie.srt yet, so there is no answer at all,
    // not the stored path.
    item.setSubtitlePath(dir + QStringLiteral("/gone.srt"));
    EXPECT_TRUE(item.subtitlePath().isNull());

    // Nothing is set anew on the item, so the search beside movie.mp4 has to happen at each call.
    const QString beside = ModelTest::makeFile(dir + QStringLiteral("/movie.srt"));
    EXPECT_EQ(item.subtitlePath(), beside);

    // movie.srt is still there, so this shows that a stored path wins once its file exists.
    const QString stored = ModelTest::makeFile(dir + QStringLiteral("/other.srt"));
    item.setSubtitlePath(stored);
    EXPECT_EQ(item.subtitlePath(), stored);
}

TEST(FileInfoItem, ConverterListArchiveIsAKeyedArchiveOfDownloadedItems)
{
    // Comes before the decoding below, which finds nothing but class names in the file and needs
    // to know their types.
    DownloadedItem::registerKeyedClasses();
    auto full = fullRecord();
    // Only the path is set, to show what the archive holds for fields left at their start values.
    auto bare = std::make_shared<DownloadedItem>();
    bare->setFilePath(QStringLiteral("/media/bare.mkv"));
    const QList<std::shared_ptr<DownloadedItem>> items{full, bare};

    const QString path = ModelTest::folder(QStringLiteral("converted")) + QStringLiteral("/ConverterFinishItem.plist");
    ASSERT_TRUE(KeyedArchiver::writeArchive(KeyedArchiver::archivedDataWithRootObjects(items), path));

    // Read by an outside tool: the binary plist, as XML.
    QProcess tool;
    // Needs plistutil on the search path; if it cannot be started, the wait below returns false
    // and the test stops there.
    tool.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QVariantMap archive = PropertyList::fromData(tool.readAllStandardOutput()).toMap();
    EXPECT_EQ(archive.value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    // The way in is "$top", then "root", then the entry it refers to, which is the array holding
    // both records.
    const QVariantMap root =
        objectAt(objects, archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")));
    // The references keep the order of the list, so 0 is the full record and 1 the bare one.
    const QVariantList refs = root.value(QStringLiteral("NS.objects")).toList();
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(objectAt(objects, root.value(QStringLiteral("$class"))).value(QStringLiteral("$classname")).toString(),
              QStringLiteral("NSArray"));

    const QVariantMap first = objectAt(objects, refs.at(0));
    const QVariantMap firstClass = objectAt(objects, first.value(QStringLiteral("$class")));
    EXPECT_EQ(firstClass.value(QStringLiteral("$classname")).toString(), QStringLiteral("DownloadedItem"));
    // The chain runs from the record's own class up to the root class, so a reader can also see
    // which classes it derives from.
    EXPECT_EQ(
        firstClass.value(QStringLiteral("$classes")).toStringList(),
        (QStringList{QStringLiteral("DownloadedItem"), QStringLiteral("FileInfoItem"), QStringLiteral("NSObject")}));
    // Numbers are number objects; strings are there when not empty.
    EXPECT_EQ(objects.at(qsizetype(first.value(QStringLiteral("Identity")).value<PlistUid>().value)).toLongLong(), 7);
    EXPECT_EQ(objects.at(qsizetype(first.value(QStringLiteral("videoSize")).value<PlistUid>().value)).toLongLong(),
              5'000'000'000);
    EXPECT_DOUBLE_EQ(objects.at(qsizetype(first.value(QStringLiteral("videoTime")).value<PlistUid>().value)).toDouble(),
                     61.5);
    EXPECT_EQ(objects.at(qsizetype(first.value(QStringLiteral("strFilePath")).value<PlistUid>().value)).toString(),
              QStringLiteral("/media/Clip été.mp4"));
    // fullRecord sets all four, so a missing key means that the field is not archived.
    for (const char* absent : {"strResolution", "addDate", "playlistName", "status"}) {
        EXPECT_FALSE(first.contains(QLatin1String(absent))) << absent;
    }

    const QVariantMap second = objectAt(objects, refs.at(1));
    // Numbers are written even at their start value, whereas a null string leaves no key. A reader
    // therefore has to take a missing text key as null.
    for (const char* number : {"Identity", "resolution", "videoWidth", "videoHeight", "videoBitrate", "videoTime",
                               "videoSize", "videoFrame"}) {
        EXPECT_TRUE(second.contains(QLatin1String(number))) << number;
    }
    for (const char* text : {"strPageURL", "subtitlePath", "thumbnailPath", "iconFilePath"}) {
        EXPECT_FALSE(second.contains(QLatin1String(text))) << text;
    }

    // And back.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decodes the binary file as it was written, not the tool's XML.
    const auto decoded = KeyedUnarchiver::unarchiveObjectsOfClass<DownloadedItem>(file.readAll());
    ASSERT_EQ(decoded.size(), 2);
    const auto& a = decoded.at(0);
    EXPECT_EQ(a->fileID(), 7);
    EXPECT_EQ(a->pageURL(), full->pageURL());
    EXPECT_EQ(a->filePath(), full->filePath());
    EXPECT_EQ(a->thumbnailPath(), full->thumbnailPath());
    EXPECT_EQ(a->iconFilePath(), full->iconFilePath());
    EXPECT_DOUBLE_EQ(a->time(), 61.5);
    EXPECT_EQ(a->videoSize(), 5'000'000'000);
    EXPECT_EQ(a->resolution(), 720);
    EXPECT_EQ(a->videoWidth(), 1280);
    EXPECT_EQ(a->videoHeight(), 720);
    EXPECT_DOUBLE_EQ(a->videoFrame(), 29.97);
    EXPECT_EQ(a->videoBitrate(), 2'500'000);
    // Fields without a key come back as in a new record. The status, for one, was 5 before
    // archiving and is 0 now.
    EXPECT_TRUE(a->strResolution().isNull());
    EXPECT_FALSE(a->addDate().isValid());
    EXPECT_TRUE(a->playlistName().isNull());
    EXPECT_EQ(a->status(), 0);
    EXPECT_EQ(a->taskStatus(), DownloadedItemTaskStatusNone);
    // The missing key becomes a null string, the same as before the archive.
    EXPECT_TRUE(decoded.at(1)->pageURL().isNull());
    EXPECT_EQ(decoded.at(1)->filePath(), QStringLiteral("/media/bare.mkv"));
}

TEST(FileInfoItem, CopyOfADownloadedItemIsAPlainFileInfoItem)
{
    const QString dir = ModelTest::folder(QStringLiteral("copy"));
    auto item = fullRecord();
    item->setFilePath(dir + QStringLiteral("/clip.mp4"));
    // No such file exists, so the copy has to find clip.srt beside the media file when asked for
    // its subtitle.
    item->setSubtitlePath(QStringLiteral("/nowhere.srt"));
    const QString beside = ModelTest::makeFile(dir + QStringLiteral("/clip.srt"));

    const std::shared_ptr<FileInfoItem> copy = item->copy();
    // The name and the actual type are both checked, since an object could report the base name
    // and still be a DownloadedItem.
    EXPECT_EQ(copy->className(), QStringLiteral("FileInfoItem"));
    EXPECT_EQ(std::dynamic_pointer_cast<DownloadedItem>(copy), nullptr);
    EXPECT_EQ(copy->fileID(), 7);
    EXPECT_EQ(copy->filePath(), item->filePath());
    EXPECT_EQ(copy->subtitlePath(), beside);
    EXPECT_EQ(copy->videoSize(), item->videoSize());
    EXPECT_DOUBLE_EQ(copy->videoFrame(), item->videoFrame());
    // Set to "1280*720" in the source, but not a field that the copy takes over.
    EXPECT_TRUE(copy->strResolution().isNull());

    // And a record made from a plain one carries the same fields but none of the list's state.
    const DownloadedItem again(*copy);
    EXPECT_EQ(again.filePath(), item->filePath());
    EXPECT_EQ(again.webIconPath(), item->iconFilePath());
    EXPECT_FALSE(again.addDate().isValid());
    EXPECT_TRUE(again.playlistName().isNull());
    EXPECT_EQ(again.status(), 0);
    EXPECT_FALSE(again.isDownAndConvertOneMode());
}
