/*
 * Paints three states of the finished downloads list as the Download page shows it: collapsed,
 * with the playlist expanded, and with the show-file pop-up. storeSamples puts records into the
 * download store, and the page then reads them from there, so the data home must be redirected
 * before the store is first used. One page instance serves all three pictures, each state building
 * on the last, with events run after each change so that the list settles before it is grabbed.
 */
#include "DownloadedPage.h"

#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/SuggestionWindow.h"
#include "GalleryDrawing.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace {

constexpr QSize kPageSize(900, 520);

// One made-up download. When exists is false, the record and thumbnail are still made but no media
// file is. The index counts from 1 within the playlist and is stored just for samples that name
// one.
struct Sample {
    const char* name;
    const char* page;
    double seconds;
    int64_t bytes;
    int32_t lines;
    const char* playlist;
    int index;
    bool exists;
    QColor from, to;
};

// The store's records of the samples, with media files and thumbnails in `folder`.
bool storeSamples(const QTemporaryDir& folder)
{
    const Sample samples[] = {
        {"Mountain trail.mp4", "https://video.example/watch?v=1", 754, 48'000'000, 1080, "", 0, true,
         QColor(0xE0, 0x7A, 0x3B), QColor(0x3B, 0x2A, 0x6E)},
        {"Harbour at night.webm", "https://clips.example/v/2", 1325, 310'000'000, 720, "", 0, false,
         QColor(0x5A, 0x8F, 0x4E), QColor(0x1E, 0x33, 0x2A)},
        {"Lesson 1 - Basics.mp4", "https://video.example/watch?v=3", 600, 52'000'000, 720, "Guitar lessons", 1, true,
         QColor(0x3C, 0x9E, 0xD8), QColor(0xF2, 0xD4, 0x8A)},
        {"Lesson 2 - Chords.mp4", "https://video.example/watch?v=4", 720, 61'000'000, 720, "Guitar lessons", 2, true,
         QColor(0xB5, 0x4C, 0x8F), QColor(0x2B, 0x1A, 0x3A)},
        {"Lesson 3 - Rhythm.mp4", "https://video.example/watch?v=5", 810, 70'000'000, 720, "Guitar lessons", 3, true,
         QColor(0x4C, 0xB5, 0x8F), QColor(0x1A, 0x2B, 0x3A)},
        {"City timelapse.mp4", "https://video.example/watch?v=6", 95, 9'000'000, 480, "", 0, true,
         QColor(0x8F, 0x8F, 0x4C), QColor(0x3A, 0x1A, 0x2B)},
    };
    const QDateTime now = QDateTime::currentDateTime();
    int id = 0;
    for (const Sample& sample : samples) {
        const QString path = folder.filePath(QString::fromUtf8(sample.name));
        if (sample.exists) {
            QFile media(path);
            if (!media.open(QIODevice::WriteOnly) || media.write("media") != 5) {
                return false;
            }
        }
        QImage picture(240, 135, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 240, 135);
        gradient.setColorAt(0, sample.from);
        gradient.setColorAt(1, sample.to);
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        // The id is raised here, before its use: the files run from thumb1.jpg to thumb6.jpg, and
        // the date below uses the raised value too.
        const QString thumbnail = folder.filePath(QStringLiteral("thumb%1.jpg").arg(++id));
        picture.save(thumbnail);
        DownloadedItem record;
        record.setFilePath(path);
        record.setPageURL(QString::fromLatin1(sample.page));
        record.setThumbnailPath(thumbnail);
        record.setTime(sample.seconds);
        record.setVideoSize(sample.bytes);
        record.setResolution(sample.lines);
        // Each sample is a minute older than the one before: the first was added 60 seconds ago,
        // the sixth 360. The order of the array is thus the order from newest to oldest.
        record.setAddDate(now.addSecs(-60 * id));
        if (*sample.playlist) {
            record.setPlaylistName(QString::fromLatin1(sample.playlist));
            // The three lessons share this id as well as the name, which marks them as one
            // playlist.
            record.setPlaylistUId(QStringLiteral("PL-guitar"));
            record.setPlaylistIndex(sample.index);
        }
        // An insert must answer a positive number; zero or less ends the page without a picture.
        if (DataBaseManager::defaultManager().insertDownloadedItem(record) <= 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool renderDownloadedPage(const QString& output)
{
    // The list reads its store in the data home: keep the user's own out of reach.
    QTemporaryDir home;
    QTemporaryDir media;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    if (!storeSamples(media)) {
        return false;
    }
    // The page is 940 by 1690. With a height of 520 the pictures start at y 34, 594 and 1164, so
    // the last one ends at 1684.
    QImage page(kPageSize.width() + 40, 3 * kPageSize.height() + 130, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    DownloadViewCtrl downloadPage;
    QWidget* view = downloadPage.view();
    view->resize(kPageSize);
    view->show();
    DownloadedViewCtrl& list = *downloadPage.downloadedViewCtrl();
    downloadPage.switchDispalyContent(downloadPage.downloadedBtn());
    galleryRunEvents(200);
    // The row of "City timelapse" is converting.
    for (const auto& node : list.downloadedNodeArr()) {
        if (node->filePath().contains(QStringLiteral("City"))) {
            // The result is dropped: the call is made for its effect, ahead of the state change
            // announced below.
            list.rowFor(node);
            node->downloadItem()->setStatus(1);
            node->downloadItem()->setTaskStatus(DownloadedItemTaskStatusRunning);
            node->downloadItem()->setPercent(42);
            node->downloadItem()->setTaskStateStr(QStringLiteral("00:00:12"));
            // Announced after status, percent and time text are all set, since the item is handed
            // over as it stands at this moment.
            node->taskDidChangeState(*node->downloadItem());
        }
    }
    list.refreshDownloadedTableView();
    galleryRunEvents(200);
    galleryCaption(
        painter, {20, 24},
        QStringLiteral("Finished: plain rows, a missing file, a collapsed playlist of three, a row converting"));
    painter.drawImage(QPoint(20, 34), galleryShot(view));

    // Collapsed, the list shows the trail at row 0, the harbour at row 1 and the playlist's header
    // at row 2. The expand command takes no row, so the header is selected first.
    list.tableView()->selectRowIndexes({2}, false);
    list.clickExpandMenuItem();
    galleryRunEvents(200);
    galleryCaption(painter, {20, 34 + kPageSize.height() + 30},
                   QStringLiteral("The playlist expanded, its header selected"));
    painter.drawImage(QPoint(20, 44 + kPageSize.height() + 30), galleryShot(view));

    // Row 0 is the trail video, one of the samples whose media file was really written.
    list.clickShowFileButton(0);
    galleryRunEvents(200);
    const int y = 54 + 2 * (kPageSize.height() + 30);
    galleryCaption(painter, {20, y}, QStringLiteral("The show-file pop-up of the first row"));
    painter.drawImage(QPoint(20, y + 10), galleryShot(view));
    if (SuggestionWindow* popup = list.popupWindow()) {
        // The pop-up is a window of its own and is missing from the page's grab, so it is painted
        // on top. Its screen position is mapped into the view and added to the picture's origin:
        // an offset of (300, 60) lands at (320, 1224).
        const QPoint at = view->mapFromGlobal(popup->geometry().topLeft());
        painter.drawImage(QPoint(20, y + 10) + at, popup->grab().toImage());
        // Closed after the grab, as its picture has to be taken while it is open. If no pop-up
        // came, the page is still written without it.
        popup->endFakeMenu();
    }
    painter.end();
    return page.save(output);
}
