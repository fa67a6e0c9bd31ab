/*
 * Lays out, paints and selects text tabs. Adding an item or resizing the strip stores each tab's
 * area in its item, and painting and hit testing both read those stored areas. A mouse press finds
 * the tab, asks the delegate for permission and calls selectItem, which moves the indicator and
 * records the selection between the delegate's will and did calls. Selection by tag takes the same
 * path without asking permission or animating.
 */
#include "BasicModule/FormatSelector/FSTabView.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/FormatSelector/FSTabViewDelegate.h"

#include "Basterra/IM_Logger.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

FSTabView::FSTabView(QWidget* parent) : QWidget(parent)
{
    m_textCell.setAlignment(TextAlignmentCenter);
}

// The division is done in floating point, so the areas are not rounded to whole pixels: 100 wide
// with 3 tabs gives about 33.33 each.
QList<QRectF> FSTabView::tabAreas(int count, const QSizeF& size)
{
    QList<QRectF> areas;
    for (int i = 0; i < count; ++i) {
        areas.append(QRectF(i * size.width() / count, 0, size.width() / count, size.height()));
    }
    return areas;
}

// QRectF counts its edges as inside, so a point on a shared border goes to the left tab: with
// three tabs of 100, x = 100 gives index 0.
int FSTabView::hitTest(const QList<QRectF>& areas, const QPointF& point)
{
    for (int i = 0; i < areas.size(); ++i) {
        if (areas[i].contains(point)) {
            return i;
        }
    }
    return -1;
}

void FSTabView::catcheTabFrame()
{
    const QList<QRectF> areas = tabAreas(itemCount(), size());
    for (int i = 0; i < areas.size(); ++i) {
        m_items[i]->setTabRect(areas[i]);
    }
    update();
}

void FSTabView::addTabViewItem(const std::shared_ptr<FSTabViewItem>& item)
{
    if (!item) {
        return;
    }
    m_items.append(item);
    catcheTabFrame();
}

void FSTabView::insertTabViewItem(const std::shared_ptr<FSTabViewItem>& item, int index)
{
    if (!item || index < 0 || index >= itemCount()) {
        return;
    }
    m_items.insert(index, item);
    catcheTabFrame();
}

void FSTabView::removeTabViewItem(const FSTabViewItem* item)
{
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [item](const auto& each) { return each.get() == item; });
    if (it == m_items.end()) {
        return;
    }
    // The selection is a raw pointer into the list's items, so it is cleared before the erase can
    // release the item.
    if (m_selectedItem == item) {
        m_selectedItem = nullptr;
    }
    m_items.erase(it);
}

// When several items share a tag, the first in strip order is taken; false means that none has it
// and the selection stays as it was.
bool FSTabView::selectItemWithTag(int32_t tag)
{
    for (const auto& item : m_items) {
        if (item->identifier() == int64_t(tag)) {
            selectItem(item.get(), false);
            return true;
        }
    }
    return false;
}

void FSTabView::selectItem(FSTabViewItem* item, bool animation)
{
    if (!item) {
        return;
    }
    if (m_delegate) {
        m_delegate->tabviewWillSelectItem(this, item);
    }
    // Looked up after the will call, so the index given to the indicator reflects any change the
    // delegate made to the list there.
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [item](const auto& each) { return each.get() == item; });
    if (it == m_items.end()) {
        IM_Logger::share().logError("The hitted index is missing????????");
        return;
    }
    if (m_tabIndicator) {
        m_tabIndicator->moveToIndex(uint64_t(it - m_items.begin()), animation);
    }
    // Set before the did call, so a delegate that reads selectedItem() there gets the new tab.
    m_selectedItem = item;
    if (m_delegate) {
        m_delegate->tabviewDidSelectItem(this, item);
    }
    update();
}

QRect FSTabView::indicatorFrame() const
{
    // The bar is at least 2 high and fractions are cut: a height of 3.7 in a strip 30 high gives
    // 3, placed at y = 27.
    const int h = int(std::max(2.0, m_indicatorHeight));
    return {0, height() - h, width(), h};
}

void FSTabView::setTabIndicator(FSTabIndicator* indicator)
{
    // Passing the current indicator again must not delete it, since it is used below.
    if (m_tabIndicator && m_tabIndicator != indicator) {
        delete m_tabIndicator;
    }
    m_tabIndicator = indicator;
    if (!indicator) {
        return;
    }
    // Reparenting gives the strip ownership and also hides the widget, hence the show below. The
    // geometry comes before the move because the slot's position is derived from the indicator's
    // width.
    indicator->setParent(this);
    indicator->setGeometry(indicatorFrame());
    indicator->show();
    indicator->moveToIndex(0, true);
}

void FSTabView::setIndicatorHeight(double h)
{
    m_indicatorHeight = h;
    if (m_tabIndicator) {
        m_tabIndicator->setGeometry(indicatorFrame());
    }
}

void FSTabView::setBackgroundColor(const ThemeColor& color)
{
    m_backgroundColor = color;
    update();
}

void FSTabView::setTitleColor(const ThemeColor& color)
{
    m_titleColor = color;
    update();
}

void FSTabView::setTitleAlternateColor(const ThemeColor& color)
{
    m_titleAlternateColor = color;
    update();
}

void FSTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor.color());
    for (const auto& item : m_items) {
        // One cell serves all tabs, so its colour and text are set anew before each draw.
        m_textCell.setTextColor(item.get() == m_selectedItem ? m_titleAlternateColor : m_titleColor);
        m_textCell.setStringValue(item->lable());
        m_textCell.drawInteriorWithFrame(painter, item->tabRect());
    }
}

void FSTabView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    QList<QRectF> areas;
    for (const auto& item : m_items) {
        areas.append(item->tabRect());
    }
    const int index = hitTest(areas, event->position());
    // The test for -1 has to precede the list access. A press on the selected tab ends here, so
    // the delegate hears nothing of it.
    if (index < 0 || m_items[index].get() == m_selectedItem) {
        return;
    }
    FSTabViewItem* item = m_items[index].get();
    if (!m_delegate || m_delegate->tabviewShouldSelectItem(this, item)) {
        selectItem(item, true);
    }
}

void FSTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    catcheTabFrame();
    if (m_tabIndicator) {
        m_tabIndicator->setGeometry(indicatorFrame());
    }
}
