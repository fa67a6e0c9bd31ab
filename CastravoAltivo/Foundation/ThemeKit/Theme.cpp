#include "Foundation/ThemeKit/Theme.h"

#include "Foundation/ThemeKit/DarkTheme.h"
#include "Foundation/ThemeKit/LightTheme.h"
#include "Foundation/ThemeKit/ThemeManager.h"

namespace {

// Palette aliases call back into themeAsset; a deeper chain than this is a loop in a table.
constexpr int kMaxAliasDepth = 16;
thread_local int t_aliasDepth = 0;

} // namespace

std::shared_ptr<const Theme> Theme::lightTheme()
{
    return std::make_shared<LightTheme>();
}

std::shared_ptr<const Theme> Theme::darkTheme()
{
    return std::make_shared<DarkTheme>();
}

void Theme::apply() const
{
    ThemeManager::share().setTheme(shared_from_this());
}

QVariant Theme::themeAsset(const QString& name) const
{
    const Palette& colours = palette();
    const auto entry = colours.constFind(name);
    if (entry == colours.cend()) {
        return otherAsset(name);
    }
    if (t_aliasDepth >= kMaxAliasDepth) {
        return {};
    }
    ++t_aliasDepth;
    const QColor colour = entry.value()(*this);
    --t_aliasDepth;
    return colour.isValid() ? QVariant(colour) : QVariant();
}

QVariant Theme::otherAsset(const QString&) const
{
    return {};
}
