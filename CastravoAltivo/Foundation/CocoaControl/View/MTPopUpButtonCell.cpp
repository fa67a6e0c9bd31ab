/*
 * Hands the shared images to the base cell and switches the stored menu title style between open
 * and closed. The style is only stored here; whoever draws the titles reads it through the
 * getters.
 */
#include "Foundation/CocoaControl/View/MTPopUpButtonCell.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"

MTPopUpButtonCell::MTPopUpButtonCell() : ThreeImagePopUpCell(defaultImages()) {}

const ThreeImagePopUpCell::Defaults& MTPopUpButtonCell::defaultImages()
{
    // Built on the first call, so no image is loaded before a cell or caller needs one.
    static const Defaults defaults{imageNamed(QStringLiteral("select_l")), imageNamed(QStringLiteral("select_m")),
                                   imageNamed(QStringLiteral("select_r"))};
    return defaults;
}

void MTPopUpButtonCell::attachPopUp()
{
    setTitleAttribute(FontExtension::systemFontOfSize(12), Qt::black);
}

void MTPopUpButtonCell::dismissPopUp()
{
    setTitleAttribute(FontExtension::systemFontOfSize(12), Qt::white);
}

void MTPopUpButtonCell::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_menuTitleFont = font;
    m_menuTitleColor = color;
}
