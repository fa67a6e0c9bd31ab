/*
 * Makes a path field and a choose button, each already placed and themed. Each is created as a
 * child of the given parent, which then deletes it.
 */
#include "Foundation/CocoaControl/Control/PathChoiceControls.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIStyle.h"

#include <QLineEdit>

namespace PathChoiceControls {

QLineEdit* pathField(QWidget* parent, const QRect& frame)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(frame);
    // Start from the field's own palette, so that the roles other than Text and Base keep their
    // values.
    QPalette palette = field->palette();
    // The colours are resolved once, here; the field keeps them until its palette is set again.
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    palette.setColor(QPalette::Base, ThemeColor::textfieldBGColor().color());
    field->setPalette(palette);
    return field;
}

MGHoverButton* chooseButton(QWidget* parent, const QRect& frame)
{
    auto* button = new MGHoverButton(parent);
    button->setGeometry(frame);
    UIManager::setupHoverButtonTheme(
        button, QStringLiteral("MainSlice"),
        UIStyle::styleWithSliceNames({QStringLiteral("Slice-picture-182_"), QStringLiteral("Slice-picture-184_"),
                                      QStringLiteral("Slice-picture-186_")}));
    return button;
}

} // namespace PathChoiceControls
