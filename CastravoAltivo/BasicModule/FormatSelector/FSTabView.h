#pragma once

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/FormatSelector/FSTabViewItem.h"
#include "Foundation/CocoaControl/Cell/MiddleTextFieldCell.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class FSTabViewDelegate;

// A strip of equally wide text tabs with an indicator bar along its bottom edge. A click selects
// (animated) the tab under the pointer unless the delegate refuses. GUI thread.
class FSTabView : public QWidget {
    Q_OBJECT
public:
    explicit FSTabView(QWidget* parent = nullptr);

    // Tab i of n in a strip of `size` gets (i * W / n, 0, W / n, H).
    static QList<QRectF> tabAreas(int count, const QSizeF& size);
    // The index of the first area holding `point`, -1 when none does.
    static int hitTest(const QList<QRectF>& areas, const QPointF& point);

    void addTabViewItem(const std::shared_ptr<FSTabViewItem>& item);
    // Only below the current count; an index equal to it is refused.
    void insertTabViewItem(const std::shared_ptr<FSTabViewItem>& item, int index);
    void removeTabViewItem(const FSTabViewItem* item);
    bool selectItemWithTag(int32_t tag);
    void selectItem(FSTabViewItem* item, bool animation);
    int itemCount() const { return int(m_items.size()); }
    const QList<std::shared_ptr<FSTabViewItem>>& items() const { return m_items; }
    FSTabViewItem* selectedItem() const { return m_selectedItem; }

    FSTabIndicator* tabIndicator() const { return m_tabIndicator; }
    // The strip takes ownership of `indicator`, deleting the previous one.
    void setTabIndicator(FSTabIndicator* indicator);
    double indicatorHeight() const { return m_indicatorHeight; }
    void setIndicatorHeight(double height);

    void setBackgroundColor(const ThemeColor& color);
    void setTitleColor(const ThemeColor& color);
    void setTitleAlternateColor(const ThemeColor& color);
    FSTabViewDelegate* delegate() const { return m_delegate; }
    // Not owned; must outlive the strip or be reset.
    void setDelegate(FSTabViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void catcheTabFrame();
    QRect indicatorFrame() const;

    QList<std::shared_ptr<FSTabViewItem>> m_items;
    MiddleTextFieldCell m_textCell;
    FSTabViewItem* m_selectedItem = nullptr;
    QPointer<FSTabIndicator> m_tabIndicator;
    double m_indicatorHeight = 2;
    ThemeColor m_backgroundColor;
    ThemeColor m_titleColor;
    ThemeColor m_titleAlternateColor;
    FSTabViewDelegate* m_delegate = nullptr;
};
