/*
 * Copies a style onto a hover button: the slice names, sheet and draw mode are taken over whatever
 * they hold, while text, tooltip and text colour are set only when the style has them. The other
 * setups end in the same routine and differ in the sheet they name and in whether they first build
 * the style from a slice string.
 */
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/UIManager/UIManager.h"

void UIManager::setupHoverButtonTheme(MGHoverButton* button, const QString& sheet, const std::optional<UIStyle>& style)
{
    // Without a style the button keeps its present look.
    if (button == nullptr || !style) {
        return;
    }
    button->setNormalSliceName(style->normalSlice());
    button->setHoverSliceName(style->hoverSlice());
    button->setDownSliceName(style->downSlice());
    button->setDisableSliceName(style->disableSlice());
    button->setImageName(sheet);
    button->setDrawMode(style->drawMode());
    // Tests for null, not for empty: an empty string that is not null still replaces the button's
    // text.
    if (!style->stringValue().isNull()) {
        button->setText(style->stringValue());
    }
    if (!style->toolTip().isNull()) {
        button->setToolTip(style->toolTip());
    }
    if (!style->textColor().isNull()) {
        button->cell()->setNormalColor(style->textColor());
    }
    button->update();
}

void UIManager::setupHoverButtonThemeInMain(MGHoverButton* button, const std::optional<UIStyle>& style)
{
    setupHoverButtonTheme(button, QStringLiteral("MainSlice"), style);
}

void UIManager::setupHoverButtonThemeInMain(MGHoverButton* button, const QString& sliceString)
{
    setupHoverButtonThemeInMain(button, UIStyle::styleWithSliceToolTip(sliceString, QStringLiteral("")));
}

void UIManager::setupHoverButtonThemeInWindow(MGHoverButton* button, const QString& sliceString)
{
    setupHoverButtonTheme(button, QStringLiteral("window"),
                          UIStyle::styleWithSliceToolTip(sliceString, QStringLiteral("")));
}
