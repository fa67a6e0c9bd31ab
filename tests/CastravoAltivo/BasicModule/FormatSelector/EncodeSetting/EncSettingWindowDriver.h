#pragma once

#include "Foundation/CocoaControl/Control/MGPullDownButton.h"

#include "Menvoy/CMMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

// Drives the encoder settings window as a user does: clicks, picks in its pull-downs, typing.
namespace EncSettingWindowDriver {

inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Opens a pull-down with a click and picks the item with a click in its menu.
inline void pick(MGPullDownButton* button, const QString& title)
{
    click(button);
    QMenu* menu = button->cmmenu() ? button->cmmenu()->qmenu() : nullptr;
    ASSERT_TRUE(menu && menu->isVisible()) << title.toStdString();
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no item " << title.toStdString();
}

// Replaces the box's text by typing, leaving the box in its edit.
inline void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace EncSettingWindowDriver
