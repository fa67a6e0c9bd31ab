/*
 * Shows one picture given by a local path, a remote address, or dropped image data. Local files
 * are read at once; a remote address is served from its saved file if there is one, else requested
 * from the download centre with this view as listener. The answers come back through the
 * downloader callbacks, which compare the address with the current path before touching the
 * picture. A busy mask covers the view from the start of a download until its answer or a timeout.
 */
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"

#include "Foundation/CocoaControl/Control/SimpleHUDView.h"
#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"
#include "MainModule/ToolBox/MetaData/MTImageDownloaderCenter.h"
#include "MainModule/ToolBox/MetaData/MTWebImageViewDelegate.h"
#include "Platform/NotificationCenter.h"

#include "Basterra/IM_Logger.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

namespace {

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file. An unreadable file yields a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

MTWebImageView::MTWebImageView(QWidget* parent, MTImageDownloaderCenter* center) : QWidget(parent), m_center(center)
{
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    m_maskTimer = new QTimer(this);
    m_maskTimer->setSingleShot(true);
    m_maskTimer->setInterval(kMaskTimeoutMs);
    connect(m_maskTimer, &QTimer::timeout, this, [this] { maskEffectCheck(); });
}

MTImageDownloaderCenter& MTWebImageView::center() const
{
    return m_center ? *m_center : MTImageDownloaderCenter::shareInstance();
}

void MTWebImageView::setImagePath(const QString& path)
{
    const QString old = m_imagePath;
    // Clearing leaves the path null, so clearing a second time does not count as a change.
    const bool changed = path.isEmpty() ? !old.isNull() : path != old;
    if (path.isEmpty()) {
        m_imagePath.clear();
        setImage({});
    } else if (MTImageDownloaderCenter::isLocalFile(path)) {
        // The path is set before the image, so a delegate told of the new image already finds the
        // matching path.
        m_imagePath = path;
        setImage(readPicture(path));
    } else {
        center().cancelImageDownloadPath(old);
        bool fetch = true;
        if (path == old) {
            // Setting the same address again fetches only when no picture is shown, which allows a
            // retry after a failure.
            fetch = m_image.isNull();
        } else {
            m_imagePath = path;
            const QString saved = center().getImageSavePathByDownloadPath(path);
            const QImage picture = saved.isEmpty() ? QImage() : readPicture(saved);
            // A saved file that no longer reads as a picture falls through to a new download.
            if (!picture.isNull()) {
                setImage(picture);
                fetch = false;
            } else {
                setImage({});
            }
        }
        if (fetch) {
            center().addToImageDownloadQueue(path, this);
        }
    }
    // Reported last, when the image already belongs to the new path or has been cleared for the
    // download.
    if (changed) {
        onImagePathChanged();
    }
}

void MTWebImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
    if (m_delegate) {
        m_delegate->imageDidLoaded(m_image);
    }
}

QString MTWebImageView::saveImage()
{
    removeMaskEffect();
    if (!m_image.isNull()) {
        const QString path = center().generateImageSavePathWithTIFFType();
        if (path.isEmpty()) {
            return {};
        }
        // PNG bytes: the tag writers tell pictures by their bytes, not by the name.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !m_image.save(&file, "PNG") || !file.commit()) {
            IM_Logger::share().logError("MTWebImageView: the picture could not be written to %s",
                                        qUtf8Printable(path));
            return {};
        }
        return path;
    }
    // With no picture loaded, a remote address is handed back as it is, so the result may be an
    // address rather than a file. An empty or local path gives an empty result.
    if (m_imagePath.isEmpty() || MTImageDownloaderCenter::isLocalFile(m_imagePath)) {
        return {};
    }
    return m_imagePath;
}

void MTWebImageView::onImagePathChanged()
{
    if (m_delegate) {
        m_delegate->imagePathDidChange(
            Notification{kMGWebImageViewPathDidChangeNotification, NotificationCenter::objectRef(this), {}});
    }
}

void MTWebImageView::addMaskEffect()
{
    const QWidget* focus = QApplication::focusWidget();
    IM_Logger::share().logInfo("self.window.firstResponder %s",
                               focus ? qUtf8Printable(focus->metaObject()->className()) : "(none)");
    if (!m_maskView) {
        m_maskView = new SimpleHUDView(this);
        m_maskView->setGeometry(rect());
        m_maskView->progressIndicator()->setControlSize(SpinnerIndicator::ControlSize::Small);
        m_maskView->hide();
    }
    // A start reported while the mask is visible does not restart the timer, so the timeout counts
    // from when the mask appeared.
    if (!m_maskView->isVisible()) {
        m_maskView->show();
        m_maskView->raise();
        m_maskView->startAnimation();
        m_maskTimer->start();
    }
}

void MTWebImageView::removeMaskEffect()
{
    // The timer stops first so that it cannot cut short a mask shown later.
    m_maskTimer->stop();
    if (m_maskView) {
        m_maskView->stopAnimation();
        delete m_maskView;
        m_maskView = nullptr;
    }
}

void MTWebImageView::maskEffectCheck()
{
    if (m_maskView && m_maskView->isVisible()) {
        removeMaskEffect();
    }
}

void MTWebImageView::imageDownloaderDidStartDownloadImage(const QString&)
{
    addMaskEffect();
}

void MTWebImageView::imageDownloaderDidSuccessDownloadImageData(const QByteArray& data, const QString& address)
{
    removeMaskEffect();
    // An answer for an address replaced in the meantime is not shown. The picture comes from the
    // bytes received, so it appears even if saving them failed.
    if (address == m_imagePath) {
        setImage(QImage::fromData(data));
    }
}

void MTWebImageView::imageDownloaderDidFailedDownloadImage(const QString& address)
{
    // A late failure for an address no longer shown leaves the shown picture alone.
    if (address == m_imagePath) {
        setImage({});
    }
    removeMaskEffect();
}

void MTWebImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the whole picture and centres it: one of 200 by 100 in a view of 100 by 100 becomes 100
    // by 50, starting at y 25.
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_image);
}

void MTWebImageView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // Only the first address of a drag is looked at, and it must be a local file unless the drag
    // carries image data.
    if (mime->hasImage() || (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile())) {
        event->acceptProposedAction();
    }
}

void MTWebImageView::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // A file is preferred to image data because it also sets the path; dropped image data replaces
    // the picture and leaves the path as it was.
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
        setImagePath(mime->urls().first().toLocalFile());
    } else if (mime->hasImage()) {
        setImage(qvariant_cast<QImage>(mime->imageData()));
    }
    event->acceptProposedAction();
}
