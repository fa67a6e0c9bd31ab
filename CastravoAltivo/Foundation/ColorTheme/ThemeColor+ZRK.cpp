/*
 * Generates the named theme colours from the one list THEME_COLOR_NAMES. Each accessor looks its
 * colour up by its own name, and allColorNames expands the same list, so the accessors and the
 * listed names cannot drift apart.
 */
#include "Foundation/ThemeKit/ThemeColor.h"

#define THEME_COLOR_ACCESSOR(name)                                                                                     \
    ThemeColor ThemeColor::name()                                                                                      \
    {                                                                                                                  \
        return colorWithSelector(QStringLiteral(#name));                                                               \
    }

THEME_COLOR_NAMES(THEME_COLOR_ACCESSOR)

#undef THEME_COLOR_ACCESSOR

QStringList ThemeColor::allColorNames()
{
#define THEME_COLOR_NAME(name) QStringLiteral(#name),
    return {THEME_COLOR_NAMES(THEME_COLOR_NAME)};
#undef THEME_COLOR_NAME
}
