#pragma once

#include "Foundation/CocoaControl/Window/EditMenuItem.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <memory>

class BoxView;
class EditMenu;
class EditMenuBgView;
class QScrollArea;

// "#rrggbb", "0Xrrggbb" or "rrggbb" (spaces around and case ignored) as an opaque colour; the
// clear colour for any other length. A pair without a leading hexadecimal digit counts as 0.
QColor colorWithHexString(const QString& text);

// Told on the GUI thread before the menu opens and after it closes.
class EditMenuDelegate {
public:
    virtual ~EditMenuDelegate() = default;
    virtual void editMenuWillOpen(EditMenu* menu) { (void)menu; }
    virtual void editMenuWillClose(EditMenu* menu) { (void)menu; }
};

// A custom pop-up menu: a frameless tool window holding a column of rows. It opens with the
// opening point `anchorPoint` inside its top-left corner, highlights the row under the pointer,
// and on any release inside it closes and then sends the released row's action (an enabled one).
// Esc closes it; losing activation closes the image and fixed-size builds. Row layout follows
// the content's bottom-left coordinates, except in the fixed-size build's top-down row container.
// GUI thread.
class EditMenu : public QWidget {
    Q_OBJECT
public:
    // Around the caller's view (content size = the view's); none without a view.
    static std::unique_ptr<EditMenu> initWithView(QWidget* view);
    // Over an image (the content its size, or `size` without one).
    static std::unique_ptr<EditMenu> initWithImage(const QImage& image, const QSizeF& size);
    // A fixed size whose rows sit in a container, scrolling when asked.
    static std::unique_ptr<EditMenu> initWithSize(const QSizeF& size, bool isScroll);
    ~EditMenu() override;

    // Rows of the image and view builds, placed at once.
    EditMenuItem* addItemWithTitle(const QString& title, QObject* target, EditMenuItem::Action action);
    void addItem(std::unique_ptr<EditMenuItem> item);
    void addSeparator();
    void resetItems(std::vector<std::unique_ptr<EditMenuItem>> items);
    // Rows of the fixed-size build: appended, placed by arrangeFrame.
    EditMenuItem* addItem(const QString& title, QObject* target, EditMenuItem::Action action);
    void arrangeFrame();

    EditMenuItem* menuItemAtIndex(qsizetype index) const;
    EditMenuItem* itemAtIndex(qsizetype index) const { return menuItemAtIndex(index); }
    qsizetype indexOfItemWithObjectValue(const EditMenuItem* item) const;
    qsizetype numberOfItems() const { return m_items.size(); }
    void selectItemWithValue(const QString& title);
    void cancelAllSelected();
    // Empties the list; the row views stay on screen.
    void removeAllItems();
    // Takes the row views off the screen, then empties the list.
    void removeAllItemsView();

    QPointF anchorPoint() const { return m_anchorPoint; }
    void setAnchorPoint(const QPointF& point) { m_anchorPoint = point; }
    float knobWidth() const { return m_knobWidth; }
    void setKnobWidth(float width) { m_knobWidth = width; }
    EditMenuDelegate* delegate() const { return m_delegate; }
    // Not owned; reset it before the delegate goes away.
    void setDelegate(EditMenuDelegate* delegate) { m_delegate = delegate; }

    BoxView* rowContainer() const { return m_container; }
    QScrollArea* scrollView() const { return m_scrollView; }
    EditMenuBgView* backgroundView() const { return m_backgroundView; }

    // The top-left corner of the menu opened at `point` (global, top-down coordinates).
    static QPoint popUpTopLeft(const QPointF& point, const QPointF& anchor);
    void popUpAtPoint(const QPointF& point);
    void hideMenu();
    void dropDown();

    // Pointer handling in the coordinates of this window; rows forward their events here.
    void mouseUpAt(const QPointF& point);
    void mouseDraggedAt(const QPointF& point);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Build { View, Image, FixedSize };
    EditMenu(Build build, const QSizeF& size);
    void placeInContent(EditMenuItem* item, const QRectF& bottomLeftFrame);
    qreal rowsHeight(qsizetype count) const;
    QWidget* rowHolder() const;
    QRectF rowFrameInMenu(const EditMenuItem* item) const;

    Build m_build;
    QList<EditMenuItem*> m_items; // owned through their parent widget
    QPointF m_anchorPoint;
    float m_knobWidth = 0;
    QImage m_backgroundImage;
    QColor m_backgroundColor;
    EditMenuBgView* m_backgroundView = nullptr;
    BoxView* m_container = nullptr;
    QScrollArea* m_scrollView = nullptr;
    EditMenuDelegate* m_delegate = nullptr;
    bool m_hiding = false;
};
