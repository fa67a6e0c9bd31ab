/*
 * Turns widgets and windows into pictures and lays those out on a dark ground for the gallery
 * pages. A page typically shows a window, lets the event loop run until the content is ready,
 * grabs it, and then joins the captioned pictures into rows or columns and stacks the rows. Two
 * further helpers prepare material: one makes a media clip with the ffmpeg tool and probes it, the
 * other loads the format catalogue. Both report a failure on stderr and return null, so the caller
 * has to check. The event loop must turn on the GUI thread, as the widgets are shown and grabbed
 * there.
 */
#include "GalleryDrawing.h"

#include <QElapsedTimer>

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Platform/AppPaths.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>

// `at` is the left end of the text's baseline, so the letters stand above that point. The
// painter's pen and font stay changed afterwards.
void galleryCaption(QPainter& painter, QPoint at, const QString& text)
{
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    painter.drawText(at, text);
}

QImage paintedPicture(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the render below leaves out the window background,
    // so whatever the widget doesn't paint must be cleared here to come out transparent.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage galleryShot(QWidget* window)
{
    window->show();
    QApplication::processEvents();
    return window->grab().toImage();
}

QImage galleryRow(const QList<QPair<QString, QImage>>& shots)
{
    // Measures first, then draws with the same steps. Pictures 300 and 200 wide give 40 + 340 +
    // 240 = 620, with the second one at x 380. The height is the tallest picture plus 60 above for
    // the caption and 40 below. A caption wider than its picture isn't measured and can run into
    // the next one.
    int width = 40;
    int height = 0;
    for (const auto& [caption, image] : shots) {
        width += image.width() + 40;
        height = std::max(height, image.height());
    }
    QImage out(width, height + 100, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&out);
    int x = 40;
    for (const auto& [caption, image] : shots) {
        galleryCaption(painter, QPoint(x, 40), caption);
        painter.drawImage(QPoint(x, 60), image);
        x += image.width() + 40;
    }
    return out;
}

QImage galleryColumn(const QList<QPair<QString, QImage>>& shots)
{
    // Each picture takes its height plus 60: 24 above it for the caption and 36 below. Heights 100
    // and 50 give 40 + 160 + 110 = 310, and the second entry starts at y 200.
    int height = 40;
    int width = 0;
    for (const auto& [caption, image] : shots) {
        height += image.height() + 60;
        width = std::max(width, image.width());
    }
    QImage out(width + 80, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&out);
    int y = 40;
    for (const auto& [caption, image] : shots) {
        galleryCaption(painter, QPoint(40, y + 10), caption);
        painter.drawImage(QPoint(40, y + 24), image);
        y += image.height() + 60;
    }
    return out;
}

std::shared_ptr<IM_MediaItem> galleryProbedClip(const QString& path, const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-nostdin"), QStringLiteral("-y")} +
                     arguments + QStringList{path});
    // The wait is false both when the tool can't be started and when two minutes pass, so the exit
    // code counts only for a run that ended.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return nullptr;
    }
    const auto info = QVMediaFileInfo::create(path);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "the probe found nothing\n");
        return nullptr;
    }
    // Index 0 is valid because an empty program list has already returned null.
    return std::make_shared<IM_MediaItem>(info->programInfos()[0], info);
}

EncFormatMgr* galleryFormatCatalogue(const QString& folder)
{
    EncFormatMgr* formats =
        EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QStringLiteral("/") + kBuiltInFormatFileName,
                                    folder + QStringLiteral("/") + kCustomFormatFileName);
    // The pointer belongs to the shared manager; callers use it and don't delete it.
    if (!formats || !formats->isLoaded()) {
        std::fprintf(stderr, "the format catalogue did not load\n");
        return nullptr;
    }
    return formats;
}

QImage galleryStack(const QList<QImage>& rows)
{
    // Rows touch without a gap, because the rows built above bring their own margins. A row
    // narrower than the widest leaves plain ground at its right.
    int width = 0;
    int height = 0;
    for (const QImage& row : rows) {
        width = std::max(width, row.width());
        height += row.height();
    }
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&out);
    int y = 0;
    for (const QImage& row : rows) {
        painter.drawImage(0, y, row);
        y += row.height();
    }
    painter.end();
    return out;
}

void galleryRunEvents(int ms, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(ms);
    // `done` is tested before each turn, so a condition that already holds returns at once without
    // running any events. An empty `done` means waiting out the full time. The caller isn't told
    // which of the two ended the wait.
    while (!deadline.hasExpired() && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from using a whole processor core while no events are
        // waiting.
        QThread::msleep(5);
    }
}
