/*
 * Applies one enabled state to a fixed set of widget kinds, found by a single-level walk over the
 * children of the box.
 */
#include "Foundation/CocoaAdditions/NSBox+GroupControls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace GroupControls {

void setGroupControlsEabled(QWidget* box, bool enabled)
{
    if (!box) {
        return;
    }
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The casts accept subclasses too, so a check box passes as a QAbstractButton; a plain
        // container matches none and is left alone.
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) || qobject_cast<QLabel*>(child) ||
            qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSlider*>(child) ||
            qobject_cast<QAbstractSpinBox*>(child)) {
            child->setEnabled(enabled);
        }
    }
}

} // namespace GroupControls
