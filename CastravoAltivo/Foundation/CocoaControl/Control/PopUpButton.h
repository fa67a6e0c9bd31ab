#pragma once

#include "Menvoy/CMMenu.h"

#include <QAbstractButton>

#include <memory>

// Our stand-in for the platform pop-up button: a button with a themed menu whose picked item
// becomes the selected one (the first item while none was picked). A press opens the menu under
// the button's bottom-left corner; subclasses decide otherwise. GUI thread.
class PopUpButton : public QAbstractButton, public CMMenuOwner {
    Q_OBJECT
public:
    explicit PopUpButton(QWidget* parent = nullptr);
    ~PopUpButton() override;

    CMMenu* menu() const { return m_menu.get(); }
    std::shared_ptr<CMMenuItem> addItemWithTitle(const QString& title);
    void removeAllItems();
    // The picked item, or the first item when none was picked or the picked one is gone.
    std::shared_ptr<CMMenuItem> selectedItem() const;
    QString titleOfSelectedItem() const;
    void selectItemAtIndex(int64_t index);
    int64_t indexOfSelectedItem() const;

    // Opens the menu at `location` (the button's own coordinates), at least as wide as the button.
    void popUpMenuAt(const QPointF& location);

    void onCMMenuItemPerformAction(CMMenuItem* item) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<CMMenu> m_menu = std::make_shared<CMMenu>();
    std::weak_ptr<CMMenuItem> m_selected;
};
