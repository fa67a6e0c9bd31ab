/*
 * Sets an item's starting fonts and colours, and picks the image and slice name for its present
 * state, falling back to the normal one.
 */
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"

#include "Foundation/CocoaAdditions/FontExtension.h"

QVToolBarItem::QVToolBarItem(const QString& itemIdentifier)
    : m_itemIdentifier(itemIdentifier), m_labelColor(ThemeColor::plainColor(QColor(189, 188, 189))),
      m_labelFont(FontExtension::systemFontOfSize(13)), m_selectedFont(FontExtension::systemFontOfSize(13)),
      m_selectedLabelColor(ThemeColor::plainColor(Qt::white))
{
}

QImage QVToolBarItem::currentImage() const
{
    QImage chosen;
    if (!m_enabled) {
        chosen = m_disabledImage;
    } else if (m_selected) {
        chosen = m_selectedImage;
    } else if (m_mouseOver) {
        chosen = m_alternateImage;
    } else {
        chosen = m_image;
    }
    // An image that was never set is null, so a selected item given only `image` still has
    // something to draw. The result is null only when `image` is null too.
    return chosen.isNull() ? m_image : chosen;
}

QString QVToolBarItem::currentSliceName() const
{
    QString chosen;
    if (!m_enabled) {
        chosen = m_disabledSliceName;
    } else if (m_selected) {
        chosen = m_downSliceName;
    } else if (m_mouseOver) {
        chosen = m_hoverSliceName;
    } else {
        chosen = m_normalSliceName;
    }
    return chosen.isEmpty() ? m_normalSliceName : chosen;
}
