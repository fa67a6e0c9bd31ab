/*
 * Paints a bar of items, across or down, and turns mouse events into hover, press and selection.
 * ToolBarGeometry works in bar coordinates, which are flipped against the widget's height for
 * painting and hit testing. Frames are computed anew by itemFrames at each use, so they follow the
 * present size and items. The bar shares ownership of its items; the selected item is a bare
 * pointer to one of them, and the hover and pressed indexes are positions in the same list. A
 * click runs from press to release, past the delegate, through the selection and on to the item's
 * action.
 */
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"

#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarDelegate.h"
#include "Foundation/CocoaControl/ToolBar/ToolBarGeometry.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SliceAssistant.h"
#include "Platform/Geometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Copies what ToolBarGeometry needs into plain values, so that measuring and drawing start from
// the same numbers. The label size is dropped when the label is empty.
ToolBarGeometry::ItemMetrics metricsOf(const QVToolBarItem* item, const QSizeF& label)
{
    ToolBarGeometry::ItemMetrics m;
    m.position = int(item->imagePosition());
    m.margin = item->imageHorMargin();
    m.hasLabel = !item->label().isEmpty();
    m.label = m.hasLabel ? label : QSizeF();
    m.hasNormalImage = !item->image().isNull();
    m.normalImage = imagePointSize(item->image());
    const QImage current = item->currentImage();
    m.hasCurrentImage = !current.isNull();
    m.currentImage = imagePointSize(current);
    // Depends on the selection alone, whereas the current image is the one drawItem paints.
    const QImage measure = item->isSelected() ? item->selectedImage() : item->image();
    m.hasMeasureImage = !measure.isNull();
    m.measureImage = imagePointSize(measure);
    return m;
}

} // namespace

QVToolBar::QVToolBar(QWidget* parent) : QWidget(parent)
{
    m_backgroundGradient.setColorAt(0, QColor::fromRgbF(0.33f, 0.33f, 0.33f));
    m_backgroundGradient.setColorAt(1, QColor::fromRgbF(0.40f, 0.40f, 0.40f));
    // Without tracking, Qt sends moves only while a button is held, and hover and tips would not
    // work.
    setMouseTracking(true);
}

QVToolBar::~QVToolBar() = default;

void QVToolBar::addItem(const std::shared_ptr<QVToolBarItem>& item)
{
    // Null is dropped here because the loops over the items dereference each entry unchecked. The
    // extent is not updated until layoutToolBar runs.
    if (item) {
        m_items.append(item);
    }
}

void QVToolBar::removeAllBarItem()
{
    // The pointer and both indexes refer to entries of the list, so they must be reset together
    // with it.
    m_selectedItem = nullptr;
    m_items.clear();
    m_showCount = 100;
    m_hoverIndex = -1;
    m_pressedIndex = -1;
    update();
}

int QVToolBar::shownCount() const
{
    // Clamps to the list: 100 with 3 items gives 3, 2 with 5 items gives 2, and a negative count
    // gives 0.
    return std::max(0, std::min<int>(m_showCount, int(m_items.size())));
}

QList<ToolBarGeometry::LayoutItem> QVToolBar::layoutItems() const
{
    QList<ToolBarGeometry::LayoutItem> layout;
    for (int i = 0; i < shownCount(); ++i) {
        const QVToolBarItem* item = m_items.at(i).get();
        // A hidden item keeps its place with an empty size, because frames are matched to m_items
        // by index.
        layout.append({item->isVisabled(), item->isVisabled() ? itemSizeForToolBarItem(item) : QSizeF()});
    }
    return layout;
}

ToolBarGeometry::LayoutParameters QVToolBar::layoutParameters() const
{
    return {horizontal(), m_itemSize, qreal(m_itemSpace), qreal(m_itemMoveUpPix), QSizeF(size())};
}

void QVToolBar::layoutToolBar()
{
    // Just the overall extent is stored; the frames are worked out again when the bar paints.
    const QSize extent = ToolBarGeometry::contentExtent(layoutItems(), shownCount(), layoutParameters());
    m_maxWitdh = extent.width();
    m_maxHeight = extent.height();
    update();
}

void QVToolBar::select(QVToolBarItem* item)
{
    // The old item is cleared before the new one is set, so selecting the same item again leaves
    // it selected. The item must not be null.
    if (m_selectedItem) {
        m_selectedItem->setSelected(false);
    }
    item->setSelected(true);
    m_selectedItem = item;
    // Selection can change an item's font and image, and with them its size.
    layoutToolBar();
}

void QVToolBar::selectItemWithItemIdentifier(const QString& identifier)
{
    // Selecting the current item again does nothing. With duplicate identifiers the first item in
    // the list is the one found.
    if (m_barType == ToolBarTypeNoSelection || (m_selectedItem && m_selectedItem->itemIdentifier() == identifier)) {
        return;
    }
    QVToolBarItem* item = toolBarItemWithIdentifier(identifier);
    if (!item) {
        return;
    }
    if (!item->isEnabled()) {
        layoutToolBar();
        return;
    }
    select(item);
}

void QVToolBar::selectItemWithTag(int64_t tag)
{
    if (m_barType == ToolBarTypeNoSelection) {
        return;
    }
    QVToolBarItem* item = toolBarItemWithTag(tag);
    // A disabled item leaves the selection as it was. Unlike the identifier version, this does not
    // stop when the item is already selected.
    if (item && item->isEnabled()) {
        select(item);
    }
}

void QVToolBar::resetUnselect()
{
    if (m_selectedItem) {
        m_selectedItem->setSelected(false);
        m_selectedItem = nullptr;
        update();
    }
}

void QVToolBar::resetUnMouseOver()
{
    if (m_hoverIndex >= 0 && m_hoverIndex < m_items.size()) {
        m_items.at(m_hoverIndex)->setMouseOver(false);
        m_hoverIndex = -1;
        update();
    }
}

QVToolBarItem* QVToolBar::selectedItem() const
{
    // Goes by the items' own flags, not by m_selectedItem. The bar still owns what is returned.
    for (const auto& item : m_items) {
        if (item->isSelected()) {
            return item.get();
        }
    }
    return nullptr;
}

QVToolBarItem* QVToolBar::toolBarItemWithIdentifier(const QString& identifier) const
{
    for (const auto& item : m_items) {
        if (item->itemIdentifier() == identifier) {
            return item.get();
        }
    }
    return nullptr;
}

QVToolBarItem* QVToolBar::toolBarItemWithTag(int64_t tag) const
{
    for (const auto& item : m_items) {
        if (item->tag() == tag) {
            return item.get();
        }
    }
    return nullptr;
}

QRectF QVToolBar::getItemFrame(const QVToolBarItem* item) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).get() == item) {
            const QList<QRectF> frames = itemFrames();
            // An empty rectangle answers for an item that has no frame, as for one not in the bar.
            return i < frames.size() ? frames.at(i) : QRectF();
        }
    }
    return {};
}

QRectF QVToolBar::getItemWidgetFrame(const QVToolBarItem* item) const
{
    return toWidget(getItemFrame(item));
}

QRectF QVToolBar::itemFrameAtIndex(int index) const
{
    if (index < 0 || index >= m_items.size()) {
        return {};
    }
    // Adds up the natural sizes of the items before this one, hidden ones included, without the
    // item space or the fixed item size. Across, widths of 40 and 60 put index 2 at x 100; down,
    // two heights of 30 put it at y -60.
    qreal before = 0;
    for (int i = 0; i < index; ++i) {
        const QSizeF size = itemSizeForToolBarItem(m_items.at(i).get());
        before += horizontal() ? size.width() : size.height();
    }
    const QSizeF size = itemSizeForToolBarItem(m_items.at(index).get());
    return horizontal() ? QRectF(QPointF(before, 0), size) : QRectF(QPointF(0, -before), size);
}

QFont QVToolBar::labelFontForItem(const QVToolBarItem* item) const
{
    return item->isSelected() ? item->selectedFont() : item->labelFont();
}

QColor QVToolBar::labelColorForItem(const QVToolBarItem* item) const
{
    return item->isSelected() ? item->selectedLabelColor().color() : item->labelColor().color();
}

QSizeF QVToolBar::labelSizeForItem(const QVToolBarItem* item) const
{
    if (horizontal()) {
        return QFontMetricsF(labelFontForItem(item)).size(Qt::TextSingleLine, item->label());
    }
    // In a vertical bar the label wraps within the widget's width less 4 points, so a longer text
    // makes the item higher, not wider.
    const float width = float(this->width()) - 4;
    return {width, heightForStringDrawing(item->label(), item->labelFont(), width)};
}

float QVToolBar::heightForStringDrawing(const QString& text, const QFont& font, float width)
{
    // The rectangle is made 1e6 high so that it does not limit the wrapped text. The width is held
    // at 0 or more, as a widget narrower than 4 points would give a negative one.
    const QRectF used =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(0.0f, width), 1e6), Qt::TextWordWrap, text);
    return float(used.height());
}

QSizeF QVToolBar::itemSizeForToolBarItem(const QVToolBarItem* item) const
{
    return ToolBarGeometry::naturalItemSize(metricsOf(item, labelSizeForItem(item)), horizontal(), QSizeF(size()));
}

QRectF QVToolBar::toWidget(const QRectF& barRect) const
{
    return Geometry::flipped(barRect, height());
}

void QVToolBar::drawItem(QPainter& painter, QVToolBarItem* item, const QRectF& R)
{
    const ToolBarGeometry::ItemMetrics metrics = metricsOf(item, labelSizeForItem(item));
    QString groupSlice;
    // Selected wins over hovered. An item that is neither has no group slice, and the plan is told
    // so.
    if (metrics.position == ToolBarGeometry::ImageAboveLabelGroup) {
        groupSlice = item->isSelected()    ? item->downSliceName()
                     : item->isMouseOver() ? item->hoverSliceName()
                                           : QString();
    }
    const ToolBarGeometry::ItemDrawPlan plan =
        ToolBarGeometry::drawPlan(metrics, R, item->isNewOrHot(), !groupSlice.isEmpty());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each part of the plan is optional and drawn only when set. The order is background, image,
    // label, badge, so the badge ends up on top.
    if (plan.background) {
        const QRectF target = toWidget(*plan.background);
        if (metrics.position == ToolBarGeometry::ImageAboveLabelGroup) {
            SliceAssistant::draw3PartImage(painter, target, groupSlice, item->imageName(),
                                           QPainter::CompositionMode_SourceOver, 1.0, false);
        } else if (item->drawMode() == 1) {
            SliceAssistant::draw3PartImage(painter, target, item->currentSliceName(), item->imageName(),
                                           QPainter::CompositionMode_SourceOver, 1.0, true);
        } else if (item->drawMode() == 2) {
            SliceAssistant::draw9PartImage(painter, target, item->currentSliceName(), item->imageName(),
                                           QPainter::CompositionMode_SourceOver, 1.0, true);
        } else {
            // Other draw modes stretch the whole slice over the target; a null slice leaves the
            // background out.
            const QImage slice = UIManager::sliceNamed(item->currentSliceName(), item->imageName());
            if (!slice.isNull()) {
                painter.drawImage(target, slice);
            }
        }
    }
    if (plan.icoFrame) {
        // Stored in bar coordinates, not flipped, and as fresh as the last paint.
        item->setIcoFrame(*plan.icoFrame);
    }
    if (plan.image) {
        painter.drawImage(toWidget(*plan.image), item->currentImage());
    }
    if (plan.label) {
        const QFont font = labelFontForItem(item);
        painter.setFont(font);
        painter.setPen(labelColorForItem(item));
        const QRectF target = toWidget(*plan.label);
        if (plan.labelOneLine) {
            // TextDontClip lets a label wider than its rectangle run on instead of being cut.
            painter.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                             item->label());
        } else if (ToolBarGeometry::hasFixedSize(m_itemSize)) {
            // A fixed item size truncates the label at its tail.
            const QString shown = QFontMetricsF(font).elidedText(item->label(), Qt::ElideRight, target.width());
            painter.drawText(target, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
        } else {
            painter.drawText(target, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item->label());
        }
    }
    if (plan.badge) {
        const QRectF badge = toWidget(*plan.badge);
        QPainterPath dot;
        // A radius of half the width makes a square badge round: 8 points wide gives a radius of
        // 4.
        dot.addRoundedRect(badge, badge.width() / 2, badge.width() / 2);
        painter.fillPath(dot, QColor(255, 0, 0));
    }
    painter.restore();
}

void QVToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A null background colour also turns off the selection fill below.
    if (!m_backgroundColor.isNull()) {
        painter.fillRect(rect(), m_backgroundColor.color());
    }
    const QList<QRectF> frames = itemFrames();
    for (int i = 0; i < frames.size(); ++i) {
        QVToolBarItem* item = m_items.at(i).get();
        if (!item->isVisabled()) {
            continue;
        }
        const QRectF& R = frames.at(i);
        if (item->isSelected() && !m_backgroundColor.isNull()) {
            if (m_selectedColor.isNull()) {
                // The theme's colour is fetched at the first need and then kept; a colour already
                // set is not replaced.
                m_selectedColor = ThemeColor::toolbarSelectedColor();
            }
            // Uses the widget's width, not the item's, so the fill runs from the item's left edge
            // to the end of the bar.
            painter.fillRect(toWidget(QRectF(R.x(), R.y(), width(), R.height())), m_selectedColor.color());
        }
        drawItem(painter, item, R);
    }
}

// From the present size and items, so a click before the first paint still finds its item.
QList<QRectF> QVToolBar::itemFrames() const
{
    return ToolBarGeometry::layoutFrames(layoutItems(), shownCount(), layoutParameters());
}

int QVToolBar::hitTest(const QPointF& widgetPoint) const
{
    if (m_items.isEmpty()) {
        return -1;
    }
    // The point is flipped into bar coordinates to match the frames. Callers take a negative index
    // as no item.
    return ToolBarGeometry::hitIndex(itemFrames(), Geometry::flipped(widgetPoint, height()), shownCount());
}

void QVToolBar::mousePressEvent(QMouseEvent* event)
{
    // Remembered for the release, even when the item is disabled or selected and so gets no
    // pressed look.
    m_pressedIndex = hitTest(event->position());
    if (m_pressedIndex >= 0) {
        QVToolBarItem* item = m_items.at(m_pressedIndex).get();
        if (item->isEnabled() && !item->isSelected()) {
            item->setMouseDown(true);
        }
    }
    repaint();
}

void QVToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = hitTest(event->position());
    // A click counts only when press and release hit the same item.
    if (index < 0 || index != m_pressedIndex) {
        return;
    }
    // Held for the whole click: the action may empty the bar.
    const std::shared_ptr<QVToolBarItem> item = m_items.at(index);
    item->setMouseDown(false);
    // Painted at once, so the item no longer looks pressed while the delegate and the action run.
    repaint();
    ShowTipMessage::share().closeTipWindow();
    // Clicking the selected item again runs neither the delegate nor the action.
    if (!item->isEnabled() || item->isSelected()) {
        return;
    }
    // The delegate can refuse, which stops both the selection and the action; without a delegate
    // the click goes ahead.
    if (m_delegate && !m_delegate->toolBarShouldSelectItem(this, item.get())) {
        return;
    }
    if (item->isNewOrHot() && item->isClickHideNewOrHot()) {
        item->setNewOrHot(false);
        repaint();
    }
    // Selecting first lets the action see the new selection. A bar without selection returns from
    // this call at once, and the action still runs.
    selectItemWithItemIdentifier(item->itemIdentifier());
    if (item->action()) {
        item->action()(item.get());
    }
}

void QVToolBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isDisableMouseMove) {
        return;
    }
    const int index = hitTest(event->position());
    // A disabled item is treated like empty space. The index test must come first, since -1 is no
    // position in the list.
    if (index < 0 || !m_items.at(index)->isEnabled()) {
        if (m_isShowTip) {
            ShowTipMessage::share().closeTipWindow();
        }
        resetUnMouseOver();
        return;
    }
    // Moves within one item stop here, which spares a repaint and a new tip for each of them.
    if (index == m_hoverIndex) {
        return;
    }
    QVToolBarItem* item = m_items.at(index).get();
    if (m_isShowTip) {
        if (!item->label().isEmpty()) {
            const QRectF frame = itemFrames().at(index);
            // The bottom of a QRectF is its larger y, which the flip turns into the item's upper
            // edge, so the tip points 16 points below that edge.
            const QPointF barPoint(frame.center().x(), frame.bottom() - 16);
            // The tip is placed in the window's coordinates, not the bar's.
            const QPoint inWindow = mapTo(window(), Geometry::flipped(barPoint, height()).toPoint());
            ShowTipMessage::share().showTipWithStringPoint(item->label(), inWindow, window());
        } else {
            ShowTipMessage::share().closeTipWindow();
        }
    }
    // The old item loses its hover look before the index moves on, so at most one item is hovered
    // through here.
    if (m_hoverIndex >= 0 && m_hoverIndex < m_items.size()) {
        m_items.at(m_hoverIndex)->setMouseOver(false);
    }
    m_hoverIndex = index;
    item->setMouseOver(true);
    update();
}

void QVToolBar::enterEvent(QEnterEvent*)
{
    // Starting from no item makes the first move count as a change, whichever item it lands on.
    m_hoverIndex = -1;
}

void QVToolBar::leaveEvent(QEvent*)
{
    for (const auto& item : std::as_const(m_items)) {
        // Clears the pressed look on all items, because a release away from the pressed item does
        // not.
        item->setMouseDown(false);
    }
    ShowTipMessage::share().closeTipWindow();
    // Needs the hover index still in place to find the item to clear.
    resetUnMouseOver();
}
