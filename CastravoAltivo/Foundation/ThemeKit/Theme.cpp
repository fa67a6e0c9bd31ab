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
    // A theme made on the stack rather than through the factories has no shared owner to hand over.
    if (auto self = weak_from_this().lock()) {
        ThemeManager::share().setTheme(self);
    }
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
