/*
 * Passes the disabled icon name through to the cell after a dynamic_cast to MGHoverButtonCellEx;
 * with another cell the setter drops the name silently.
 */
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButtonCellEx.h"

void MGHoverButton::setDisabledIconSliceName(const QString& name)
{
    if (auto* cell = dynamic_cast<MGHoverButtonCellEx*>(m_cell.get())) {
        cell->setDisabledIconSliceName(name);
    }
}

QString MGHoverButton::disabledIconSliceName() const
{
    auto* cell = dynamic_cast<MGHoverButtonCellEx*>(m_cell.get());
    return cell ? cell->disabledIconSliceName() : QString();
}
