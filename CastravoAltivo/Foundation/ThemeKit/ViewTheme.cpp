/*
 * Passes a theme change to one widget or to everything below it; the deep walk leaves its starting
 * view out.
 */
#include "Foundation/ThemeKit/ViewTheme.h"

#include "Basterra/IM_Logger.h"

#include <QWidget>

namespace ViewTheme {

void theme(QWidget* view)
{
    if (view == nullptr) {
        return;
    }
    // The cast crosses from QWidget to a separate base class, so a view must inherit both to be
    // themed.
    if (auto* themeable = dynamic_cast<ThemeableView*>(view)) {
        themeable->theme();
        return;
    }
    if (QWidget* parent = view->parentWidget()) {
        IM_Logger::share().logDebug("className = %s,self.identifier=%s", parent->metaObject()->className(),
                                    qUtf8Printable(view->objectName()));
    }
}

void themeDeepSubview(QWidget* view)
{
    if (view == nullptr) {
        return;
    }
    for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        theme(child);
        themeDeepSubview(child);
    }
}

} // namespace ViewTheme
