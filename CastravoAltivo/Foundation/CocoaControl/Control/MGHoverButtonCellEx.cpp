/*
 * Overrides the icon lookup that the base cell's drawTitle makes, so the disabled icon needs no
 * drawing code here.
 */
#include "Foundation/CocoaControl/Control/MGHoverButtonCellEx.h"

QString MGHoverButtonCellEx::curIconImageName() const
{
    if (!isEnabled()) {
        return m_disabledIconSliceName.isEmpty() ? iconSliceName() : m_disabledIconSliceName;
    }
    return MGHoverButtonCell::curIconImageName();
}
