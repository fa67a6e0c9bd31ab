/*
 * Checks how a media node is built from a device item and where it places the local copy and the
 * thumbnail. The fakes stand in for device media, and createWithIMedia turns them and a serial
 * number into a node with its paths. Several tests compare nodes made from similar or identical
 * items, since the paths must tell items apart and yet be the same on the next visit. Creation
 * makes real folders under the default artwork directory. The last test drives a node's progress
 * callbacks from another thread.
 */
#include "Devorin/IIOSPhoto.h"
#include "Devorin/IPhoto.h"
#include "Devorin/IVideo.h"
#include "Foundation/CocoaAdditions/QVMediaListNode.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A device item with a fixed ID and settable tags. An invalid modification date is replaced by a
// fixed one, so that anything derived from it is the same on each run.
class FakeMedia : public IMedia {
public:
    FakeMedia(QString title, QString path, int64_t size = 1000, QDateTime modified = {}) : m_path(std::move(path))
    {
        m_tags.title = std::move(title);
        m_tags.filesize = size;
        m_tags.modifiedTime = modified.isValid() ? modified : QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
    }
    int64_t Id() const override { return 42; }
    int64_t dbSize() const override { return m_tags.filesize; }
    QString path() const override { return m_path; }
    MediaTags tags() const override { return m_tags; }
    void setTags(const MediaTags& tags) override { m_tags = tags; }

private:
    QString m_path;
    MediaTags m_tags;
};

// Joins the media and video interfaces in one object, so the node can find the duration on the
// item it was given.
class FakeVideo : public FakeMedia, public IVideo {
public:
    FakeVideo(QString title, QString path, double duration)
        : FakeMedia(std::move(title), std::move(path)), m_duration(duration)
    {
    }
    double duration() const override { return m_duration; }

private:
    double m_duration;
};

// A photo with a caller-chosen identifier. It has no duration(), so a node made from it must get a
// duration some other way.
class FakeIOSPhoto : public FakeMedia, public IPhoto, public IIOSPhoto {
public:
    FakeIOSPhoto(QString title, QString path, int64_t size, QString uid)
        : FakeMedia(std::move(title), std::move(path), size), m_uid(std::move(uid))
    {
    }
    QString UID() const override { return m_uid; }
    bool isLivePhoto() const override { return true; }

private:
    QString m_uid;
};

} // namespace

TEST(QVMediaNode, NodeFromADeviceVideo)
{
    auto video =
        std::make_shared<FakeVideo>(QStringLiteral("Holiday"), QStringLiteral("/DCIM/100APPLE/IMG_0001.MOV"), 12.5);
    const auto node = QVMediaNode::createWithIMedia(video, QStringLiteral("SERIAL1"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->mediaID(), 42);
    EXPECT_EQ(node->duration(), 12.5);
    EXPECT_EQ(node->serialNumber(), QStringLiteral("SERIAL1"));
    EXPECT_EQ(node->deviceMedia(), video);
    // The file name is the title plus the extension of the device path: "Holiday" and IMG_0001.MOV
    // give Holiday.MOV.
    EXPECT_TRUE(node->localPath().endsWith(QStringLiteral("/Holiday.MOV")));
    EXPECT_TRUE(
        node->localPath().startsWith(QVMediaNode::defaultArtworkDirectory() + QStringLiteral("/SERIAL1/Video/")));
    // Creating the node makes the folder for the copy, not the copy itself.
    EXPECT_TRUE(QFileInfo(QFileInfo(node->localPath()).path()).isDir());
    EXPECT_FALSE(QVMediaNode::createWithIMedia(nullptr, QStringLiteral("SERIAL1")));
}

TEST(QVMediaNode, PhotoDurationIsEstimatedAndItsThumbnailHasItsOwnPath)
{
    auto photo = std::make_shared<FakeIOSPhoto>(QStringLiteral("IMG_0002"), QStringLiteral("/DCIM/IMG_0002.jpg"),
                                                400000, QStringLiteral("UID-7"));
    const auto node = QVMediaNode::createWithIMedia(photo, QStringLiteral("SERIAL1"));
    ASSERT_TRUE(node);
    // The photo brings no duration of its own; for its 400000 bytes the node answers 4.0.
    EXPECT_DOUBLE_EQ(node->duration(), 4.0);
    EXPECT_TRUE(node->isLivePhoto());
    // The key folder is the photo's identifier; the copy and the thumbnail never share a file.
    EXPECT_TRUE(node->localPath().endsWith(QStringLiteral("/SERIAL1/Video/UID-7/IMG_0002.jpg")));
    EXPECT_NE(node->localPath(), node->artworkPath());
    EXPECT_TRUE(node->artworkPath().endsWith(QStringLiteral("/UID-7/Thumbnail/IMG_0002.jpg")));

    // A thumbnail kept from an earlier visit is found and loaded, and wins as representation.
    QImage thumbnail(8, 8, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    // QImage::save does not create folders, so this works only if creating the node has already
    // made the thumbnail folder.
    ASSERT_TRUE(thumbnail.save(node->artworkPath(), "JPG"));
    // The same photo and serial lead to the same thumbnail path, where the new node now finds the
    // saved file.
    const auto again = QVMediaNode::createWithIMedia(photo, QStringLiteral("SERIAL1"));
    EXPECT_EQ(again->artworkPath(), node->artworkPath());
    EXPECT_FALSE(again->artworkImage().isNull());
    EXPECT_EQ(again->imageRepresentation(), node->artworkPath());
    // Once the file is gone the node falls back to the general icon, although it loaded the image
    // earlier: the representation is a path and has to exist on disk. This also clears up for the
    // next run.
    QFile::remove(node->artworkPath());
    EXPECT_TRUE(again->imageRepresentation().endsWith(QStringLiteral("/VideoIcon.jpg")));
}

TEST(QVMediaNode, HostileTitlesAndSerialsStayInTheArtworkFolder)
{
    // Each é takes two bytes in UTF-8, so a limit counted in characters would let a name through
    // that is too long in bytes.
    const QString longTitle = QString(300, QChar(0x00e9)); // 600 bytes of UTF-8
    // Title, serial and identifier each end up as a path component, so each is tried with parent
    // references, slashes, control characters and no text at all.
    const struct {
        QString title;
        QString serial;
        QString uid;
    } rows[] = {
        {QStringLiteral("../../../../etc/passwd"), QStringLiteral("S"), QStringLiteral("U")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral("."), QStringLiteral("."), QStringLiteral("/")},
        {QString(), QString(), QString()},
        {QStringLiteral("a\nb\x01"
                        "c\x7f"),
         QStringLiteral("S\tX"), QStringLiteral("u\r")},
        {QStringLiteral("/absolute/name"), QStringLiteral("/root"), QStringLiteral("../../up")},
        {longTitle, QStringLiteral("S"), longTitle},
    };
    for (const auto& row : rows) {
        auto photo = std::make_shared<FakeIOSPhoto>(row.title, QStringLiteral("/DCIM/x.jpg"), 10, row.uid);
        const auto node = QVMediaNode::createWithIMedia(photo, row.serial);
        ASSERT_TRUE(node);
        for (const QString& path : {node->localPath(), node->artworkPath()}) {
            EXPECT_TRUE(path.startsWith(QVMediaNode::defaultArtworkDirectory() + QLatin1Char('/'))) << qPrintable(path);
            // cleanPath changes a path that holds "..", "." or doubled slashes, so equality means
            // that none is left.
            EXPECT_EQ(QDir::cleanPath(path), path);
            // The extra 1 skips the slash after the artwork directory, or the first component
            // would be empty.
            const QString relative = path.mid(QVMediaNode::defaultArtworkDirectory().size() + 1);
            const QStringList components = relative.split(QLatin1Char('/'));
            for (const QString& component : components) {
                EXPECT_FALSE(component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
                    << qPrintable(path);
                // 255 bytes is the usual limit for one name on Linux file systems. It covers the
                // extension too.
                EXPECT_LE(component.toUtf8().size(), 255) << qPrintable(path);
                for (const QChar c : component) {
                    EXPECT_GE(c.unicode(), 0x20) << qPrintable(path);
                }
            }
            // Exactly serial / "Video" / key / name, or key / "Thumbnail" / name.
            EXPECT_EQ(components.size(), path == node->localPath() ? 4 : 5) << qPrintable(path);
        }
        // The extension must survive even when a long title is shortened to fit.
        EXPECT_TRUE(node->localPath().endsWith(QStringLiteral(".jpg")));
    }
}

TEST(QVMediaNode, KeyFoldersSeparateSameTitlesAndCamcorderNodesKeepTheirPaths)
{
    // Midnight UTC on 1 January 2024 is 8400 days after 1 January 2001, and 8400 * 86400 =
    // 725760000, the number looked for in the path below.
    const QDateTime early(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // a and b differ only in their device path, a and c only by one second in modification time.
    // Either difference must lead to another folder, as the file name is the same for all three.
    auto a = std::make_shared<FakeMedia>(QStringLiteral("Clip"), QStringLiteral("/a/clip.mp4"), 10, early);
    auto b = std::make_shared<FakeMedia>(QStringLiteral("Clip"), QStringLiteral("/b/clip.mp4"), 10, early);
    auto c = std::make_shared<FakeMedia>(QStringLiteral("Clip"), QStringLiteral("/a/clip.mp4"), 10, early.addSecs(1));
    const auto na = QVMediaNode::createWithIMedia(a, QStringLiteral("S"));
    const auto nb = QVMediaNode::createWithIMedia(b, QStringLiteral("S"));
    const auto nc = QVMediaNode::createWithIMedia(c, QStringLiteral("S"));
    EXPECT_NE(na->localPath(), nb->localPath());
    EXPECT_NE(na->localPath(), nc->localPath());
    // The key is stable, so the next run finds the same folder.
    EXPECT_EQ(QVMediaNode::createWithIMedia(a, QStringLiteral("S"))->localPath(), na->localPath());
    // Whole seconds since 1 January 2001 in the key.
    EXPECT_TRUE(na->localPath().contains(QStringLiteral("+725760000/")));

    QVMediaNode camcorder;
    camcorder.setMediaItem(std::make_shared<int>(7)); // a probed item, not a device object
    camcorder.setTitle(QStringLiteral("00001"));
    // An int is no device medium, so there is nothing to build a key from: the path is null, and
    // generateMediaNodePath leaves both paths empty.
    EXPECT_TRUE(camcorder.generateUniquePath(QStringLiteral("MTS")).isNull());
    camcorder.generateMediaNodePath();
    EXPECT_TRUE(camcorder.localPath().isEmpty());
    EXPECT_TRUE(camcorder.artworkPath().isEmpty());

    QVMediaListNode album;
    album.setListTitle(QStringLiteral("Movies"));
    // mediaItems() gives access to the album's own list, so the appended node is there at the next
    // call.
    album.mediaItems().append(na);
    EXPECT_EQ(album.mediaItems().size(), 1);
}

TEST(QVMediaNode, CopyProgressFromTheTaskThread)
{
    QVMediaNode node;
    // The thread sees the node only through its delegate interface, as a copy task would. The node
    // is declared before the thread object and outlives it.
    IAsyncTaskDelegate* delegate = &node;
    std::unique_ptr<QThread> copier(QThread::create([delegate] {
        // The reported progress stops at 90, so the 100 expected below can only come from
        // asyncTaskFinished.
        for (int32_t p = 0; p <= 90; p += 10) {
            delegate->asyncTaskProgressChanged(nullptr, p);
        }
        delegate->asyncTaskFinished(nullptr);
    }));
    copier->start();
    // The progress is read only after the thread has ended, so the last callback has returned by
    // then.
    ASSERT_TRUE(copier->wait(5000));
    EXPECT_EQ(node.exportProgress(), 100);
}
