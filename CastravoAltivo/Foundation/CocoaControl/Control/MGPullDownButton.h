#pragma once

#include "Foundation/CocoaControl/Control/MGPullDownButtonCell.h"
#include "Menvoy/CMMenu.h"
#include "Platform/NotificationCenter.h"

#include <QAbstractButton>

#include <cstdint>
#include <limits>
#include <memory>

class MGPullDownButton;

// The not-found index of the item queries.
inline constexpr int64_t MGPullDownNotFound = std::numeric_limits<int64_t>::max();
// Name of the notification handed to the delegate (never posted).
inline const QString PullDownButtonTitleDidChangeNotification =
    QStringLiteral("PullDownButtonTitleDidChangeNotification");

// Told on the GUI thread when the button's title changes.
class MGPullDownButtonDelegate {
public:
    virtual ~MGPullDownButtonDelegate() = default;
    // `notification.object` is NotificationCenter::objectRef(the button).
    virtual void titleDidChange(const Notification& notification) = 0;
};

// The list-choice button: shows the title of the selected item of its themed menu, opens the menu
// below itself when released after a press, and tells its delegate when the title changes. The
// button owns its menu and is the menu's owner while it is set. Without a menu the queries
// answer empty, 0 or not-found and the list changes do nothing. GUI thread.
class MGPullDownButton : public QAbstractButton, public CMMenuOwner {
    Q_OBJECT
public:
    explicit MGPullDownButton(QWidget* parent = nullptr);
    ~MGPullDownButton() override;

    MGPullDownButtonCell* cell() { return &m_cell; }
    const MGPullDownButtonCell* cell() const { return &m_cell; }

    std::shared_ptr<CMMenu> cmmenu() const { return m_cmmenu; }
    void setCmmenu(const std::shared_ptr<CMMenu>& menu);

    void addItemWithTitle(const QString& title);
    void addItemsWithTitles(const QStringList& titles);
    void insertItemWithTitle(const QString& title, int64_t index);
    void removeItemWithTitle(const QString& title);
    void removeItemAtIndex(int64_t index);
    void removeAllItems();
    QList<std::shared_ptr<CMMenuItem>> itemArray() const;
    int64_t numberOfItems() const;
    std::shared_ptr<CMMenuItem> lastItem() const;
    std::shared_ptr<CMMenuItem> itemAtIndex(int64_t index) const;
    std::shared_ptr<CMMenuItem> itemWithTitle(const QString& title) const;
    QString itemTitleAtIndex(int64_t index) const;
    QStringList itemTitles() const;
    int64_t indexOfItem(const CMMenuItem* item) const;
    int64_t indexOfItemWithTitle(const QString& title) const;
    int64_t indexOfItemWithTag(int64_t tag) const;
    void selectItem(const CMMenuItem* item);
    void selectItemAtIndex(int64_t index);
    void selectItemWithTitle(const QString& title);
    // NO, changing nothing, without a menu or when no item has the tag.
    bool selectItemWithTag(int64_t tag);
    void setSelectedItem(const std::shared_ptr<CMMenuItem>& item);
    std::shared_ptr<CMMenuItem> selectedItem() const { return m_selectedItem; }
    QString titleOfSelectedItem() const;
    int64_t selectedTag() const;
    int64_t indexOfSelectedItem() const;

    void onCMMenuItemPerformAction(CMMenuItem* item) override;

    // The title on the cell; the delegate hears of a change.
    void setTitle(const QString& title);
    QString title() const { return text(); }
    void setTitleColor(const ThemeColor& color) { m_cell.setTitleColor(color); }
    void setIconStyle(int style);
    // The look of the pull-downs on the main window's bars: sheet "MainSlice" in draw mode 2, the
    // field and arrow slices of each state, titles in the stroke-button colours.
    void setMainBarLook();
    // Stored for callers; drawing takes the cell's colours.
    ThemeColor textColor() const { return m_textColor; }
    void setTextColor(const ThemeColor& color) { m_textColor = color; }
    void changeTextColor(const ThemeColor& color);
    MGPullDownButtonDelegate* delegate() const { return m_delegate; }
    // Not owned; reset it before the delegate goes away.
    void setDelegate(MGPullDownButtonDelegate* delegate) { m_delegate = delegate; }
    bool mouseInside() const { return m_mouseInside; }
    void setMouseInside(bool inside);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MGPullDownButtonCell m_cell;
    std::shared_ptr<CMMenu> m_cmmenu;
    std::shared_ptr<CMMenuItem> m_selectedItem;
    ThemeColor m_textColor;
    bool m_mouseInside = false;
    bool m_tracking = false;
    MGPullDownButtonDelegate* m_delegate = nullptr;
};
