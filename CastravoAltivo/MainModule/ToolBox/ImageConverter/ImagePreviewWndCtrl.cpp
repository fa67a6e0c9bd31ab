/*
 * Shows one converted picture in a fixed square dialog while a spinner covers the wait.
 * setImageItemCtrl starts a pool job that makes the picture; the result comes back through the
 * main queue, where the label is filled and previewDidLoad goes out.
 */
#include "MainModule/ToolBox/ImageConverter/ImagePreviewWndCtrl.h"

#include "Foundation/CocoaControl/Control/SpinnerIndicator.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "Platform/MainQueue.h"

#include <QLabel>
#include <QPixmap>
#include <QThreadPool>

namespace {
constexpr int kSide = 600;
} // namespace

ImagePreviewWndCtrl::ImagePreviewWndCtrl(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kSide, kSide);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    setPalette(palette);
    m_effectView = new QLabel(this);
    m_effectView->setGeometry(0, 0, kSide, kSide);
    m_effectView->setAlignment(Qt::AlignCenter);
    m_indicator = new SpinnerIndicator(this);
    m_indicator->setGeometry(kSide / 2 - 16, kSide / 2 - 16, 32, 32);
}

ImagePreviewWndCtrl::~ImagePreviewWndCtrl()
{
    *m_alive = false;
}

void ImagePreviewWndCtrl::setImageItemCtrl(std::shared_ptr<IM_ImageItemCtrl> item)
{
    m_item = std::move(item);
    if (!m_item) {
        return;
    }
    setWindowTitle(m_item->imageItem()->displayName());
    m_indicator->show();
    m_indicator->startAnimation();
    // The job holds its own references to the item and the flag, so both outlast a window closed
    // during the work.
    QThreadPool::globalInstance()->start([item = m_item, alive = m_alive, this] {
        const QImage image = item->createPreConvertImage();
        MainQueue::async([image, alive, this] {
            // Tested on the GUI thread, where the destructor clears it, so the window cannot go
            // between this test and the uses below.
            if (!*alive) {
                return;
            }
            m_indicator->stopAnimation();
            m_indicator->hide();
            // Kept at its full size; only the label's copy is scaled to fit.
            m_image = image;
            if (!image.isNull()) {
                m_effectView->setPixmap(QPixmap::fromImage(
                    image.scaled(m_effectView->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
            emit previewDidLoad();
        });
    });
}
