// The artwork view and the download centre against a loopback server.

#include "MainModule/ToolBox/MetaData/MTImageDownloaderCenter.h"
#include "MainModule/ToolBox/MetaData/MTImageDownloaderDelegate.h"
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"
#include "MainModule/ToolBox/MetaData/MTWebImageViewDelegate.h"

#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Platform/NotificationCenter.h"
#include "support/FullFileSystem.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestWait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Encodes in memory, so a test can also compare a file with the exact bytes it was written from.
QByteArray pngOf(QColor colour, QSize size = {8, 6})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture no small disk holds: random pixels do not compress.
QByteArray noisyPng()
{
    QImage image(400, 400, QImage::Format_RGB32);
    // A fixed seed gives the same picture on each run, so the test does not depend on chance.
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The alpha byte is set to opaque and the other 24 bits come from the upper part of
            // the seed, whose low bits vary least in such a generator.
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pictures by path: "/red.png" red, "/blue" blue, "/slow.png" red one byte every 20 ms,
// "/noise.png" 400 by 400 random pixels, else 404.
class PictureServer {
public:
    PictureServer()
        : server([](const LoopbackHttpServer::Request& request) {
              // The query is cut off first, so "/slow.png?n=3" is answered like "/slow.png" while
              // it remains an address of its own for the download centre.
              const QByteArray path = request.path.split('?').first();
              if (path.startsWith("/red")) {
                  return LoopbackHttpServer::Response{200, {}, pngOf(Qt::red)};
              }
              if (path.startsWith("/blue")) {
                  return LoopbackHttpServer::Response{200, {}, pngOf(Qt::blue)};
              }
              if (path.startsWith("/noise")) {
                  return LoopbackHttpServer::Response{200, {}, noisyPng()};
              }
              if (path.startsWith("/slow")) {
                  // Sending byte by byte keeps a download open long enough to look at the state in
                  // between.
                  return LoopbackHttpServer::trickle(pngOf(Qt::red), 20);
              }
              return LoopbackHttpServer::Response{404, {}, "gone"};
          })
    {
    }
    QString url(const char* path) const { return server.url(QString::fromLatin1(path)); }
    // Public, because the tests read its request list to prove that something was or was not
    // fetched.
    LoopbackHttpServer server;
};

// Records the calls of both interfaces in order of arrival, so one object can serve as the
// delegate of a view and of the download centre.
class Listener : public QObject, public MTImageDownloaderDelegate, public MTWebImageViewDelegate {
public:
    void imageDownloaderDidStartDownloadImage(const QString& address) override { started.append(address); }
    void imageDownloaderDidSuccessDownloadImageData(const QByteArray&, const QString& address) override
    {
        succeeded.append(address);
    }
    void imageDownloaderDidFailedDownloadImage(const QString& address) override { failed.append(address); }
    // Null pictures are recorded too; the failure checks count on that.
    void imageDidLoaded(const QImage& image) override { loaded.append(image); }
    void imagePathDidChange(const Notification& notification) override { pathChanges.append(notification.name); }

    QStringList started, succeeded, failed, pathChanges;
    QList<QImage> loaded;
};

// With no picture the colour is an invalid QColor, which equals none of the expected ones, so a
// wait can simply compare.
QColor shownColour(const MTWebImageView& view)
{
    return view.image().isNull() ? QColor() : view.image().pixelColor(0, 0);
}

} // namespace

TEST(MetaDataArtwork, SavedNamesTakeOnlyPlainExtensions)
{
    const struct {
        const char* address;
        const char* suffix;
    } cases[] = {
        {"http://h/cover", "7.jpg"},
        {"http://h/a/cover.png", "7.png"},
        {"http://h/cover.JPEG?size=2", "7.JPEG"},
        {"http://h/cover.toolong", "7.jpg"},
        {"http://h/cover.p-g", "7.jpg"},
        {"http://h/cover.%2E%2E%2Fx", "7.jpg"},
        {"http://h/dir.png/", "7.jpg"},
    };
    for (const auto& c : cases) {
        // The number 7 becomes the file name and the address gives the extension only.
        // "cover.JPEG?size=2" loses its query but keeps its capitals. An extension that is too
        // long or holds anything but plain characters falls back to jpg, so nothing from the
        // address can lead out of the folder.
        EXPECT_EQ(MTImageDownloaderCenter::suffixForAddress(7, QString::fromLatin1(c.address)),
                  QString::fromLatin1(c.suffix))
            << c.address;
    }
}

TEST(MetaDataArtwork, ViewShowsDownloadsAndIgnoresLateAnswers)
{
    PictureServer pictures;
    QTemporaryDir folder;
    // Declared before the views, so that it is destroyed after the views that point to it.
    MTImageDownloaderCenter center(4, folder.filePath(QStringLiteral("pictures")));
    Listener listener;
    MTWebImageView view(nullptr, &center);
    view.resize(120, 120);
    view.setDelegate(&listener);

    // A download: the overlay while it runs, then the picture, kept as a file of the folder.
    const QString red = pictures.url("/red.png");
    view.setImagePath(red);
    // The change is announced during the call itself, before any answer has come.
    EXPECT_EQ(listener.pathChanges, QStringList{kMGWebImageViewPathDidChangeNotification});
    ASSERT_TRUE(TestWait::until([&] { return shownColour(view) == QColor(Qt::red); }));
    // The overlay must be gone by the time the picture shows.
    EXPECT_FALSE(view.maskView());
    const QString saved = center.getImageSavePathByDownloadPath(red);
    EXPECT_TRUE(saved.startsWith(folder.filePath(QStringLiteral("pictures")) + QLatin1Char('/')));
    EXPECT_TRUE(saved.endsWith(QStringLiteral(".png")));
    // Dropping the last part of the path leaves the folder. The mask covers the read, write and
    // execute bits of group and others, so only the owner may enter.
    EXPECT_EQ(QFileInfo(saved.section(QLatin1Char('/'), 0, -2)).permissions() & 0x0077, 0);

    // The same address again: no request, no path change.
    const qsizetype requests = pictures.server.requests().size();
    view.setImagePath(red);
    // Gives a wrongly sent request time to reach the server before the counts are compared.
    QTest::qWait(100);
    EXPECT_EQ(pictures.server.requests().size(), requests);
    EXPECT_EQ(listener.pathChanges.size(), 1);

    // Another view of that address shows the saved file without a request.
    MTWebImageView second(nullptr, &center);
    second.setImagePath(red);
    // Checked without a wait: a file already saved is shown within the call.
    EXPECT_EQ(shownColour(second), QColor(Qt::red));
    EXPECT_EQ(pictures.server.requests().size(), requests);

    // A slow address, then another before its answer: the late answer is ignored, yet saved.
    const QString slow = pictures.url("/slow.png");
    view.setImagePath(slow);
    // The old red picture is taken away at once, so it cannot be mistaken for that of the new
    // address.
    EXPECT_TRUE(view.image().isNull());
    ASSERT_TRUE(TestWait::until([&] { return view.maskView() != nullptr; }));
    const QString blue = pictures.url("/blue");
    view.setImagePath(blue);
    ASSERT_TRUE(TestWait::until([&] { return shownColour(view) == QColor(Qt::blue); }));
    // Waiting until the slow picture is saved makes sure its late answer has really come; only
    // then does the blue one still being shown mean anything.
    ASSERT_TRUE(TestWait::until([&] { return !center.getImageSavePathByDownloadPath(slow).isEmpty(); }));
    QTest::qWait(50);
    EXPECT_EQ(shownColour(view), QColor(Qt::blue));
    // The address has no extension, so the name gets .jpg although the bytes are PNG.
    EXPECT_TRUE(center.getImageSavePathByDownloadPath(blue).endsWith(QStringLiteral(".jpg")));

    // A 404: the empty picture and no overlay; a file: address is never fetched.
    for (const QString& address : {pictures.url("/missing.png"), QUrl::fromLocalFile(saved).toString(),
                                   QStringLiteral("ftp://127.0.0.1/x.png")}) {
        SCOPED_TRACE(address.toStdString());
        const qsizetype before = pictures.server.requests().size();
        // True for the file: and the ftp: address alike: neither may reach the server, whereas the
        // missing picture is really asked for.
        const bool local = !address.startsWith(QLatin1String("http"));
        const qsizetype shown = listener.loaded.size();
        view.setImagePath(address);
        // The empty picture at once, and again when the failure comes.
        ASSERT_TRUE(TestWait::until([&] { return listener.loaded.size() == shown + 2; }));
        EXPECT_TRUE(view.image().isNull());
        EXPECT_FALSE(view.maskView());
        EXPECT_TRUE(center.getImageSavePathByDownloadPath(address).isEmpty());
        if (local) {
            EXPECT_EQ(pictures.server.requests().size(), before);
        }
    }
}

TEST(MetaDataArtwork, SaveImageGivesAFileOrTheAddress)
{
    QTemporaryDir folder;
    MTImageDownloaderCenter center(2, folder.filePath(QStringLiteral("pictures")));
    MTWebImageView view(nullptr, &center);

    EXPECT_TRUE(view.saveImage().isEmpty()); // nothing at all
    // An address not fetched yet (nothing listens there) is handed on as it is.
    view.setImagePath(QStringLiteral("http://127.0.0.1:9/later.png"));
    EXPECT_EQ(view.saveImage(), QStringLiteral("http://127.0.0.1:9/later.png"));

    // A shown picture (here a chosen file) is always written as a new file; the chosen one is left alone.
    const QString chosen = folder.filePath(QStringLiteral("chosen.png"));
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The inner block closes the file, which flushes the bytes before the view reads it.
        file.write(pngOf(Qt::green, {5, 5}));
    }
    const QByteArray chosenBytes = pngOf(Qt::green, {5, 5});
    view.setImagePath(chosen);
    // No wait is needed, since a local path is read within setImagePath.
    const QString first = view.saveImage();
    const QString second = view.saveImage();
    // Two saves of one picture must not share a name, or the second would overwrite the first.
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        EXPECT_TRUE(path.startsWith(folder.filePath(QStringLiteral("pictures"))));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".TIFF")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The extension says TIFF but the contents are PNG, so readers have to go by the bytes.
        // The escape ends before the P, which is no hex digit.
        EXPECT_TRUE(file.readAll().startsWith("\x89PNG"));
        EXPECT_EQ(QImage(path).pixelColor(2, 2), QColor(Qt::green));
    }
    QFile original(chosen);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), chosenBytes);

    // A folder that cannot be made: the picture is still shown, nothing is saved.
    MTImageDownloaderCenter nowhere(1, chosen + QStringLiteral("/sub"));
    MTWebImageView lost(nullptr, &nowhere);
    lost.setImagePath(chosen);
    EXPECT_FALSE(lost.image().isNull());
    EXPECT_TRUE(lost.saveImage().isEmpty());
    EXPECT_TRUE(nowhere.saveThumbnailToFile("bytes", QStringLiteral("1.jpg")).isEmpty());
}

TEST(MetaDataArtwork, AFailedWriteSavesNothing)
{
    FullFileSystem disk;
    if (!disk.isMounted()) {
        // Mounting a small disk is not possible everywhere; the test is then skipped with the
        // reason instead of failing.
        GTEST_SKIP() << disk.reason().toStdString();
    }
    PictureServer pictures;
    MTImageDownloaderCenter center(1, disk.path() + QStringLiteral("/pictures"));
    // The folder has to exist before the disk is filled, so that it is the write that fails and
    // not the making of the folder.
    ASSERT_FALSE(center.getTempImagePath().isEmpty());
    ASSERT_TRUE(disk.fill());
    // 400 * 400 pixels of 3 bytes are about 480 kB, which noise hardly lets PNG reduce.
    EXPECT_TRUE(center.saveThumbnailToFile(noisyPng(), QStringLiteral("1.png")).isEmpty());
    // A failed write has to remove its partial file as well.
    EXPECT_TRUE(QDir(center.getTempImagePath()).entryList(QDir::Files).isEmpty());

    // The download is still delivered from memory, but nothing is recorded.
    Listener listener;
    center.addToImageDownloadQueue(pictures.url("/noise.png"), &listener);
    ASSERT_TRUE(TestWait::until([&] { return listener.succeeded.size() == 1; }));
    // An address recorded without its file would make later views look for a picture that is not
    // there.
    EXPECT_TRUE(center.getImageSavePathByDownloadPath(pictures.url("/noise.png")).isEmpty());
    EXPECT_TRUE(QDir(center.getTempImagePath()).entryList(QDir::Files).isEmpty());
}

TEST(MetaDataArtwork, RequestsBeyondTheSlotsWaitInOrder)
{
    PictureServer pictures;
    QTemporaryDir folder;
    MTImageDownloaderCenter center(2, folder.path());
    Listener listener;
    QStringList addresses;
    for (int i = 0; i < 5; ++i) {
        // The query makes five different addresses, as one address repeated could be served by a
        // single download. The numbers 0 to 4 also make the list sorted already, which the
        // comparisons below use.
        addresses.append(pictures.url("/slow.png") + QStringLiteral("?n=%1").arg(i));
    }
    center.addToImageDownloadQueue(QStringLiteral("   "), &listener); // dropped without a word
    for (const QString& address : addresses) {
        center.addToImageDownloadQueue(address, &listener);
    }
    ASSERT_TRUE(pictures.server.waitForRequests(2));
    // Time for a wrongly started third request to appear. The first two cannot have finished: even
    // a tiny PNG has over 50 bytes, and at 20 ms a byte that takes more than a second.
    QTest::qWait(80);
    EXPECT_EQ(pictures.server.requests().size(), 2); // two slots
    EXPECT_EQ(center.queuedAddresses().size(), 1);   // one admitted and waiting; the rest not yet admitted
    ASSERT_TRUE(TestWait::until([&] { return listener.succeeded.size() == 5; }, 30000));
    // Two at once, then the waiting three as slots free (those that start together may swap).
    QStringList served;
    for (const LoopbackHttpServer::Request& request : pictures.server.requests()) {
        // The server records paths only, so the full address is built again to compare with what
        // was asked for.
        served.append(pictures.server.url(QString::fromLatin1(request.path)));
    }
    ASSERT_EQ(served.size(), 5);
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    // Sorting within the first two and within the last three forgives a swap inside a group but
    // not between the groups.
    EXPECT_EQ(sorted(served.mid(0, 2)), addresses.mid(0, 2));
    EXPECT_EQ(sorted(served.mid(2)), addresses.mid(2));
    EXPECT_EQ(sorted(listener.started), addresses);
    EXPECT_TRUE(listener.failed.isEmpty());
    // Five and not six: the blank address is not counted.
    EXPECT_EQ(center.sendCount(), 5);
    EXPECT_EQ(center.receiveCount(), 5);
}
