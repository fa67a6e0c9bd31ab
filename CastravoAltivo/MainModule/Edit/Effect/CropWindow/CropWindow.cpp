/*
 * Maps a crop rectangle between video pixels and the overlay's points, and keeps the border,
 * dimming and mouse mask in step with it. setCropRect uses the mode, video size and region stored
 * at that moment, so these have to be set first, and the border follows a change in them only when
 * it is called again. Drags travel the other way: the border calls changeCropRect, which moves the
 * hole and passes whole pixels to the delegate. updateBorder decides visibility from the wanted
 * flag, the last mapping and the current size and region.
 */
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"

#include "MainModule/Edit/Effect/CropWindow/CropWindowContentView.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/Widgets/PlayerViewOverlay.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

namespace {

bool isTextEditor(const QWidget* widget)
{
    // A null widget casts to null, so having no focus widget counts as not editing text.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool canMap(const QSizeF& videoSize, const QRectF& reference)
{
    // All four have to be positive, since the mappings divide by the video size and by the
    // resulting scales; a default QSizeF is -1 × -1 and fails here.
    return videoSize.width() > 0.0 && videoSize.height() > 0.0 && reference.width() > 0.0 && reference.height() > 0.0;
}

int32_t truncated(double value)
{
    return int32_t(std::trunc(value));
}

} // namespace

CropWindow::CropWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    m_contentView = new CropWindowContentView(this);
    m_contentView->setGeometry(rect());
    m_masterCropView = new PlayerCropBorder(m_contentView);
    m_masterCropView->setDelegate(this);
    // Both child views have to exist by now, as setCropMode and updateBorder use them.
    setCropMode(kCropModeCrop);
    updateBorder();
}

CropWindow::~CropWindow()
{
    IM_Logger::share().logDebug("%s Enter", __func__);
    m_cropDelegate = nullptr;
    if (m_placedOver) {
        m_placedOver->removeEventFilter(this);
    }
    // The border is a child widget and outlives this body, so it must not keep a pointer to this
    // object.
    m_masterCropView->setDelegate(nullptr);
    IM_Logger::share().logDebug("%s Leave", __func__);
}

void CropWindow::setCropMode(int32_t mode)
{
    m_cropMode = mode;
    if (mode == kCropModeCrop) {
        m_contentView->setNeedOutFade(true);
        m_isSourcePlay = true;
    } else if (mode == kCropModeWatermark) {
        m_contentView->setNeedOutFade(false);
        m_isSourcePlay = false;
    }
    updateBorder();
}

void CropWindow::setHidden(bool hidden)
{
    m_wantShown = !hidden;
    updateBorder();
    // Focus moves only when the border really came up; wanting it shown is not enough without a
    // mapping.
    if (!hidden && !m_masterCropView->isHidden() && !isTextEditor(QApplication::focusWidget())) {
        m_masterCropView->setFocus(Qt::OtherFocusReason);
    }
}

bool CropWindow::isBorderHidden() const
{
    return m_masterCropView->isHidden();
}

void CropWindow::updateBorder()
{
    const bool shown = m_wantShown && m_mapped && canMap(videoSize(), m_referenceRect);
    m_masterCropView->setVisible(shown);
    if (!shown) {
        // An empty hole dims nothing. Showing the border again does not refill it; setCropRect or
        // a drag step does.
        m_contentView->setCropRect(QRectF());
    }
    // Where nothing is drawn the clicks go to what lies under the overlay.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    // The mask confines an undimmed overlay to the border's rectangle. While dimming is on it
    // would cut off the dark bands, so it is cleared.
    if (shown && !m_contentView->needOutFade()) {
        setMask(m_masterCropView->geometry());
    } else {
        clearMask();
    }
}

void CropWindow::setCropRestrationRect(const tagRECT& region)
{
    // Flips top-left to bottom-left: with a height of 400, top 20 and bottom 320 give y 80 and
    // height 300. The flip uses the current height, so after a resize the region has to be given
    // again.
    const QRectF reference(region.left, height() - region.bottom, region.right - region.left,
                           region.bottom - region.top);
    m_masterCropView->setCropRestrationRect(reference);
    m_referenceRect = reference;
    updateBorder();
}

std::optional<QRectF> CropWindow::frameForVideoRect(const tagRECT& rect, const QSizeF& videoSize,
                                                    const QRectF& reference)
{
    if (!canMap(videoSize, reference)) {
        return std::nullopt;
    }
    // A 1920 × 1080 picture in a 480 × 270 region at (0, 80) has scale 0.25: left 480, top 270,
    // right 1440, bottom 810 become x 120, y 147.5, size 240 × 135.
    const double sx = reference.width() / videoSize.width();
    const double sy = reference.height() / videoSize.height();
    // The picture's top-left origin becomes the overlay's bottom-left one.
    return QRectF(reference.x() + rect.left * sx, reference.y() + (videoSize.height() - rect.bottom) * sy,
                  (rect.right - rect.left) * sx, (rect.bottom - rect.top) * sy);
}

std::optional<tagRECT> CropWindow::videoRectForFrame(const QRectF& frame, const QSizeF& videoSize,
                                                     const QRectF& reference)
{
    if (!canMap(videoSize, reference)) {
        return std::nullopt;
    }
    const double sx = reference.width() / videoSize.width();
    const double sy = reference.height() / videoSize.height();
    const double dx = frame.x() - reference.x();
    const double dy = frame.y() - reference.y();
    // Each edge is cut toward zero by itself and the size follows from the edges: 10.6 and 20.4
    // give 10 and 20, so a width of 9.8 becomes 10.
    return tagRECT{truncated(dx / sx), truncated((reference.height() - dy - frame.height()) / sy),
                   truncated((dx + frame.width()) / sx), truncated((reference.height() - dy) / sy)};
}

void CropWindow::setCropRect(const tagRECT& rect)
{
    const std::optional<QRectF> frame = frameForVideoRect(rect, videoSize(), m_referenceRect);
    m_mapped = frame.has_value();
    if (!frame) {
        IM_Logger::share().logInfo("%s no picture to map onto (%.0f x %.0f in %.0f x %.0f)", __func__,
                                   videoSize().width(), videoSize().height(), m_referenceRect.width(),
                                   m_referenceRect.height());
        updateBorder();
        return;
    }
    m_masterCropView->setCropFrame(*frame);
    updateBorder();
    // The hole has the exact size, however small the border had to stay.
    if (!m_masterCropView->isHidden()) {
        m_contentView->setCropRect(*frame);
    }
}

void CropWindow::changeCropRect(const QRectF& frame)
{
    m_contentView->setCropRect(frame);
    if (!m_contentView->needOutFade()) {
        setMask(m_masterCropView->geometry());
    }
    const std::optional<tagRECT> rect = videoRectForFrame(frame, videoSize(), m_referenceRect);
    if (rect && m_cropDelegate) {
        m_cropDelegate->CropRectDidChange(*rect);
    }
}

void CropWindow::placeOverView(QWidget* view)
{
    if (m_placedOver != view) {
        if (m_placedOver) {
            m_placedOver->removeEventFilter(this);
        }
        m_placedOver = view;
        if (m_placedOver) {
            m_placedOver->installEventFilter(this);
        }
    }
    if (!view || !view->parentWidget()) {
        return;
    }
    // A sibling over the view: the picture views themselves let the mouse through, and so would
    // anything inside them.
    PlayerViewOverlay::addSubview(view->parentWidget(), this, false, true, true);
    setGeometry(view->geometry());
    update();
}

void CropWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content view is resized first, because relayout flips the border by its parent's height.
    m_contentView->setGeometry(rect());
    m_masterCropView->relayout();
    updateBorder();
}

bool CropWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_placedOver) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move) {
            // The overlay moves before the callback runs, so the callback finds the new geometry.
            setGeometry(m_placedOver->geometry());
        }
        if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Paint) && m_onViewChanged) {
            m_onViewChanged();
        }
    }
    return QWidget::eventFilter(watched, event);
}
