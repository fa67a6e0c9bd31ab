/*
 * Recolours the captions directly inside a box by changing their palettes, and logs a
 * std::exception instead of passing it on.
 */
#include "MainModule/ToolBox/ZRKBox+Theme.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/View/ZRKBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QLabel>
#include <QLineEdit>

#include <exception>

void ZRKBoxTheme::applyLabelColor(ZRKBox* box)
{
    if (!box) {
        return;
    }
    try {
        const QColor color = ThemeColor::color_B1B1B1().color();
        for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* field = qobject_cast<QLineEdit*>(child);
            // An editable line edit is skipped and keeps its colours.
            if (!qobject_cast<QLabel*>(child) && !(field && field->isReadOnly())) {
                continue;
            }
            QPalette palette = child->palette();
            // A label draws its text with WindowText and a line edit with Text, so both roles are
            // set.
            palette.setColor(QPalette::WindowText, color);
            palette.setColor(QPalette::Text, color);
            child->setPalette(palette);
        }
    } catch (const std::exception&) {
        IM_Logger::share().logError("Exception raised when call applyLabelColor");
    }
}
