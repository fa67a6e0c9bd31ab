/*
 * Draws a slice image as a button in an item view's cell and turns a press on it into a signal.
 * The press arrives through editorEvent, which checks the hit, remembers the index and installs
 * the delegate as an event filter on the view's viewport; the left release then reaches
 * eventFilter, which clears that state and emits the signal. The hidden, hover and pressed flags
 * are held once per delegate, not per row.
 */
#include "Foundation/CocoaControl/TableView/HLOperationCell.h"

#include "Groundel/SlicesManager.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal kImageInset = 5;

} // namespace

HLOperationCell::HLOperationCell(QObject* parent)
    : QStyledItemDelegate(parent), m_imageName(QStringLiteral("MainSlice")),
      m_normalSliceName(QStringLiteral("slice-775_")), m_hoverSliceName(QStringLiteral("slice-776_")),
      m_downSliceName(QStringLiteral("slice-777_"))
{
}

void HLOperationCell::setHidden(bool hidden)
{
    m_hidden = hidden;
    // The view is known only as the delegate's parent; with any other parent the flag changes but
    // no repaint is requested here.
    if (auto* view = qobject_cast<QAbstractItemView*>(parent())) {
        view->viewport()->update();
    }
}

QString HLOperationCell::currentSliceName(bool enabled) const
{
    // The order of the tests decides: disabled, then hover, then pressed, so the down slice shows
    // only while m_mouseOver is false.
    if (!enabled) {
        return m_disableSliceName.isEmpty() ? m_normalSliceName : m_disableSliceName;
    }
    if (m_mouseOver) {
        return m_hoverSliceName;
    }
    return m_mouseDown ? m_downSliceName : m_normalSliceName;
}

QRectF HLOperationCell::imageRectForBounds(const QRectF& frame) const
{
    // The normal slice gives the size whatever state is drawn, so the hit area stays put on hover
    // or press. Without an image, a square of the cell's height is used.
    const QImage image = SlicesManager::defaultManager().sliceNamed(m_normalSliceName, m_imageName);
    const QSizeF size = image.isNull() ? QSizeF(frame.height(), frame.height()) : image.deviceIndependentSize();
    // A slice 16 high in a frame 24 high at y 100 lies at y 104.
    return QRectF(frame.x() + kImageInset, frame.y() + (frame.height() - size.height()) / 2, size.width(),
                  size.height());
}

void HLOperationCell::drawCell(QPainter& painter, const QRectF& frame, bool enabled) const
{
    if (m_hidden) {
        return;
    }
    const QImage image = SlicesManager::defaultManager().sliceNamed(currentSliceName(enabled), m_imageName);
    if (image.isNull()) {
        return;
    }
    const QSizeF size = image.deviceIndependentSize();
    painter.drawImage(QRectF(QPointF(frame.x() + kImageInset, frame.y() + (frame.height() - size.height()) / 2), size),
                      image);
}

void HLOperationCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool enabled = (option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
    // The base class's paint is not called, so the item's text and selection background are not
    // drawn.
    drawCell(*painter, option.rect, enabled);
}

bool HLOperationCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (m_hidden || event->type() != QEvent::MouseButtonPress) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !imageRectForBounds(option.rect).contains(mouse->position())) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    if (!view) {
        return false;
    }
    // Armed: the release sends the action wherever it happens, so follow the viewport until then.
    m_mouseDown = true;
    // Kept as a persistent index, so it follows its item if rows move before the release and
    // becomes invalid if the item is removed.
    m_pressedIndex = index;
    m_trackedViewport = view->viewport();
    m_trackedViewport->installEventFilter(this);
    m_trackedViewport->update(option.rect);
    return true;
}

bool HLOperationCell::eventFilter(QObject* watched, QEvent* event)
{
    // Item views also install their delegate as a filter on cell editors, so events from other
    // objects go on to the base class.
    if (watched != m_trackedViewport || event->type() != QEvent::MouseButtonRelease) {
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    m_trackedViewport->removeEventFilter(this);
    m_trackedViewport->update();
    m_trackedViewport = nullptr;
    // Copied out because the press state is reset before the signal is sent; a slot then finds the
    // cell no longer armed.
    const QModelIndex pressed = m_pressedIndex;
    m_pressedIndex = QPersistentModelIndex();
    if (m_mouseDown) {
        m_mouseDown = false;
        emit clicked(pressed);
    }
    // The release belongs to the button: the view must not treat it as its own click.
    return true;
}
