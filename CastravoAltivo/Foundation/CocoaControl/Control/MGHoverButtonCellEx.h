#pragma once

#include "Foundation/CocoaControl/Control/MGHoverButtonCell.h"

// A hover-button cell with an icon for the disabled state.
class MGHoverButtonCellEx : public MGHoverButtonCell {
public:
    QString disabledIconSliceName() const { return m_disabledIconSliceName; }
    void setDisabledIconSliceName(const QString& name) { m_disabledIconSliceName = name; }

    // Disabled: the disabled icon when set, else the normal one; enabled: as the base cell.
    QString curIconImageName() const override;

private:
    QString m_disabledIconSliceName;
};
