/*
 * Paints three showings of the converted list under one another: filled, searched with a hovered
 * row, and empty. The data travels through the list's own file: writeSamples archives made-up
 * records to the path the list controller names, and a ConvertedTab built afterwards loads them
 * when it starts showing. The data home must therefore be redirected before the samples are
 * written. The empty showing relies on the first tab being gone and the file deleted before the
 * second tab is built.
 */
#include "ConvertedPage.h"

#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "GalleryDrawing.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "Platform/KeyedArchiver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

constexpr QSize kTabSize(900, 330);

// One made-up entry. The two colours become the ends of its thumbnail's gradient, and the name is
// decoded as UTF-8, which the accented one needs.
struct Sample {
    const char* name;
    double seconds;
    int64_t bytes;
    int32_t lines;
    QColor from, to;
};

// The list file of the samples, with media files and thumbnails in `folder`.
bool writeSamples(const QTemporaryDir& folder)
{
    const Sample samples[] = {
        {"Beach sunset.mp4", 754, 48'000'000, 1080, QColor(0xE0, 0x7A, 0x3B), QColor(0x3B, 0x2A, 0x6E)},
        {"Caf\u00E9 interview.mov", 1325, 310'000'000, 720, QColor(0x5A, 0x8F, 0x4E), QColor(0x1E, 0x33, 0x2A)},
        {"beach volleyball.mkv", 96, 12'500'000, 480, QColor(0x3C, 0x9E, 0xD8), QColor(0xF2, 0xD4, 0x8A)},
        {"Birthday party.mp4", 3600, 1'200'000'000, 2160, QColor(0xB5, 0x4C, 0x8F), QColor(0x2B, 0x1A, 0x3A)},
    };
    DownloadedItem::registerKeyedClasses();
    QList<std::shared_ptr<DownloadedItem>> records;
    int32_t id = 0;
    for (const Sample& sample : samples) {
        const QString path = folder.filePath(QString::fromUtf8(sample.name));
        QFile media(path);
        // The media file holds five bytes of text, and a short write fails the page. Size,
        // duration and resolution come from the sample through the setters below, not from this
        // file.
        if (!media.open(QIODevice::WriteOnly) || media.write("media") != 5) {
            return false;
        }
        QImage picture(240, 135, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 240, 135);
        gradient.setColorAt(0, sample.from);
        gradient.setColorAt(1, sample.to);
        painter.fillRect(picture.rect(), gradient);
        // Ends painting before the picture is saved; otherwise the painter would stay active on it
        // until the loop body closes.
        painter.end();
        // The id is used here before it is raised: the first sample gets thumb0.jpg and file id 1,
        // the fourth thumb3.jpg and file id 4.
        const QString thumbnail = folder.filePath(QStringLiteral("thumb%1.jpg").arg(id));
        picture.save(thumbnail);
        auto record = std::make_shared<DownloadedItem>();
        record->setFileID(++id);
        record->setFilePath(path);
        record->setThumbnailPath(thumbnail);
        record->setTime(sample.seconds);
        record->setVideoSize(sample.bytes);
        record->setResolution(sample.lines);
        records << record;
    }
    const QString list = ConverteredViewCtrl::defaultFinishedPlistPath();
    // The data home is a fresh temporary folder, so the list's directory has to be made before the
    // archive can be written.
    QDir().mkpath(QFileInfo(list).absolutePath());
    return KeyedArchiver::writeArchive(KeyedArchiver::archivedDataWithRootObjects(records), list);
}

// The tab as the page lays it out: the count and the search field above the list.
class ConvertedTab {
public:
    // The list gets its label and search field first and is told to start showing last, once the
    // window is up and its first events have run. Whatever it reports while loading then has a
    // place to go.
    ConvertedTab()
    {
        m_window.setAutoFillBackground(true);
        QPalette palette = m_window.palette();
        palette.setColor(QPalette::Window, ThemeColor::darkerBoxContentColor().color());
        m_window.setPalette(palette);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(12, 6, 12, 6);
        m_label = new QLabel;
        m_label->setStyleSheet(QStringLiteral("color: %1").arg(ThemeColor::commonTextColor().color().name()));
        m_search = new SearchField;
        m_search->setFixedWidth(220);
        bar->addWidget(m_label);
        bar->addStretch();
        bar->addWidget(m_search);
        layout->addLayout(bar);
        m_list.setStateInfoLable(m_label);
        m_list.setSearchFeild(m_search);
        layout->addWidget(m_list.view(), 1);
        m_window.resize(kTabSize);
        m_window.show();
        QApplication::processEvents();
        m_list.startShowConvertedView();
    }

    ConverteredViewCtrl& list() { return m_list; }
    SearchField& search() { return *m_search; }
    // Runs the pending events before grabbing, so that repaints and layout changes queued by the
    // last call are in the picture.
    QImage picture()
    {
        QApplication::processEvents();
        return m_window.grab().toImage();
    }

private:
    QWidget m_window;
    // Both widgets are owned by the window, which became their parent through the layout; these
    // pointers just give access.
    QLabel* m_label = nullptr;
    SearchField* m_search = nullptr;
    // Declared last, so it is destroyed first, while the window, label and search field it was
    // handed still exist.
    ConverteredViewCtrl m_list;
};

} // namespace

bool renderConvertedPage(const QString& output)
{
    // The list reads and writes its file in the data home: keep the user's own out of reach.
    QTemporaryDir home;
    // Both folders live until the function returns, so the media and thumbnail paths in the
    // records stay valid for as long as a tab shows them.
    QTemporaryDir media;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    if (!writeSamples(media)) {
        return false;
    }
    // The width leaves 20 pixels on each side of a 900 pixel tab. With a tab height of 330 the
    // pictures start at y 34, 404 and 784, each 10 below its caption's baseline.
    QImage page(kTabSize.width() + 40, 3 * kTabSize.height() + 120, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    {
        ConvertedTab tab;
        galleryCaption(painter, {20, 24}, QStringLiteral("Converted: four entries, newest first"));
        painter.drawImage(QPoint(20, 34), tab.picture());

        tab.search().setStringValue(QStringLiteral("BEACH"));
        tab.list().refreshConvertedTableView();
        DownloadTableView* table = tab.list().tableView();
        // "BEACH" matches "Beach sunset.mp4" and "beach volleyball.mkv", so a second row exists.
        // One row height plus 20 puts the pointer 20 pixels into it.
        tab.list().tableViewMouseMoved(table, QPointF(200, ConverteredViewCtrl::kRowHeight + 20));
        galleryCaption(painter, {20, 34 + kTabSize.height() + 30},
                       QStringLiteral("Search \"BEACH\" (case ignored), the pointer over the second row"));
        painter.drawImage(QPoint(20, 44 + kTabSize.height() + 30), tab.picture());
    }
    // The first tab has been destroyed by the closing brace above, so it can't write the file
    // again after this removal.
    QFile::remove(ConverteredViewCtrl::defaultFinishedPlistPath());
    {
        ConvertedTab tab;
        galleryCaption(painter, {20, 54 + 2 * (kTabSize.height() + 30)}, QStringLiteral("Empty list"));
        painter.drawImage(QPoint(20, 64 + 2 * (kTabSize.height() + 30)), tab.picture());
    }
    painter.end();
    return page.save(output);
}
