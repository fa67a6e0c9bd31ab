#pragma once

#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/ToolBar/ToolBarGeometry.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QLinearGradient>
#include <QList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QVToolBarDelegate;

// 0 vertical (items stacked down from the top edge), 1 horizontal (left to right).
enum ToolBarDirectionMode { ToolBarDirectionVertical = 0, ToolBarDirectionHorizontal = 1 };
// 0 selectable; 1 no selection (clicks still send the items' actions).
enum ToolBarType { ToolBarTypeSelectable = 0, ToolBarTypeNoSelection = 1 };

// The self-drawn tab and tool bar: lays out and draws its items in a row or a column, keeps one
// selected, highlights the hovered one, may show its label in the tip bubble, and on a click asks
// the delegate, selects the item and calls the item's action with it.
//
// Geometry is kept in the bar's bottom-left coordinates (ToolBarGeometry) and flipped once at
// paint. The frame list is rebuilt by every paint and read by hit testing and getItemFrame, so
// nothing can be hit before the first paint. At most min(show count, item count) items are laid
// out, drawn and hit; the show count is 100 until setShowCount and again after removeAllBarItem.
// GUI thread.
class QVToolBar : public QWidget {
    Q_OBJECT
public:
    explicit QVToolBar(QWidget* parent = nullptr);
    ~QVToolBar() override;

    void addItem(const std::shared_ptr<QVToolBarItem>& item);
    void removeAllBarItem();
    void setShowCount(int32_t count) { m_showCount = count; }
    int32_t showCount() const { return m_showCount; }
    // The number of items laid out, drawn and hit now.
    int shownCount() const;
    void layoutToolBar();

    void selectItemWithItemIdentifier(const QString& identifier);
    void selectItemWithTag(int64_t tag);
    void resetUnselect();
    void resetUnMouseOver();
    QVToolBarItem* selectedItem() const;
    QVToolBarItem* toolBarItemWithIdentifier(const QString& identifier) const;
    QVToolBarItem* toolBarItemWithTag(int64_t tag) const;
    QList<std::shared_ptr<QVToolBarItem>> allBarItem() const { return m_items; }
    // Bottom-left bar coordinates of the item's last draw; zero for an item not drawn.
    QRectF getItemFrame(const QVToolBarItem* item) const;
    // The same flipped to the bar's widget (top-left) coordinates.
    QRectF getItemWidgetFrame(const QVToolBarItem* item) const;
    // A rough placement by natural sizes, without drawing.
    QRectF itemFrameAtIndex(int index) const;

    // Per-item measuring and drawing.
    QFont labelFontForItem(const QVToolBarItem* item) const;
    QColor labelColorForItem(const QVToolBarItem* item) const;
    QSizeF labelSizeForItem(const QVToolBarItem* item) const;
    static float heightForStringDrawing(const QString& text, const QFont& font, float width);
    QSizeF itemSizeForToolBarItem(const QVToolBarItem* item) const;
    // Draws into R, given in bar (bottom-left) coordinates.
    void drawItem(QPainter& painter, QVToolBarItem* item, const QRectF& R);

    int64_t itemSizeMode() const { return m_itemSizeMode; }
    void setItemSizeMode(int64_t mode) { m_itemSizeMode = mode; }
    bool shouldDrawSeparate() const { return m_drawSeparateLine; }
    void setDrawSeparateLine(bool draw) { m_drawSeparateLine = draw; }
    QLinearGradient backgroundGradient() const { return m_backgroundGradient; }
    void setBackgroundGradient(const QLinearGradient& gradient) { m_backgroundGradient = gradient; }
    QVToolBarDelegate* delegate() const { return m_delegate; }
    // Not owned; reset it before the delegate goes away.
    void setDelegate(QVToolBarDelegate* delegate) { m_delegate = delegate; }
    int64_t directionMode() const { return m_directionMode; }
    void setDirectionMode(int64_t mode) { m_directionMode = mode; }
    int64_t barType() const { return m_barType; }
    void setBarType(int64_t type) { m_barType = type; }
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color) { m_backgroundColor = color; }
    ThemeColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const ThemeColor& color) { m_selectedColor = color; }
    bool isShowTip() const { return m_isShowTip; }
    void setIsShowTip(bool show) { m_isShowTip = show; }
    bool isDisableMouseMove() const { return m_isDisableMouseMove; }
    void setIsDisableMouseMove(bool disable) { m_isDisableMouseMove = disable; }
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size) { m_itemSize = size; }
    int32_t itemSpace() const { return m_itemSpace; }
    void setItemSpace(int32_t space) { m_itemSpace = space; }
    int32_t itemMoveUpPix() const { return m_itemMoveUpPix; }
    void setItemMoveUpPix(int32_t pixels) { m_itemMoveUpPix = pixels; }
    int32_t maxWitdh() const { return m_maxWitdh; }
    void setMaxWitdh(int32_t width) { m_maxWitdh = width; }
    int32_t maxHeight() const { return m_maxHeight; }
    void setMaxHeight(int32_t height) { m_maxHeight = height; }
    int pressedIndex() const { return m_pressedIndex; }
    int hoverIndex() const { return m_hoverIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool horizontal() const { return m_directionMode == ToolBarDirectionHorizontal; }
    int hitTest(const QPointF& widgetPoint) const;
    QList<ToolBarGeometry::LayoutItem> layoutItems() const;
    ToolBarGeometry::LayoutParameters layoutParameters() const;
    QList<QRectF> itemFrames() const;
    void select(QVToolBarItem* item);
    QRectF toWidget(const QRectF& barRect) const;

    QList<std::shared_ptr<QVToolBarItem>> m_items;
    int64_t m_itemSizeMode = 0;
    bool m_drawSeparateLine = true;
    QVToolBarItem* m_selectedItem = nullptr;
    QLinearGradient m_backgroundGradient;
    QVToolBarDelegate* m_delegate = nullptr;
    int32_t m_showCount = 100;
    int64_t m_directionMode = ToolBarDirectionVertical;
    int64_t m_barType = ToolBarTypeSelectable;
    ThemeColor m_backgroundColor;
    ThemeColor m_selectedColor;
    int m_pressedIndex = -1;
    int m_hoverIndex = -1;
    bool m_isShowTip = false;
    QSizeF m_itemSize{0, 0};
    int32_t m_maxWitdh = 0;
    int32_t m_maxHeight = 0;
    int32_t m_itemSpace = 2;
    int32_t m_itemMoveUpPix = 0;
    bool m_isDisableMouseMove = false;
};
