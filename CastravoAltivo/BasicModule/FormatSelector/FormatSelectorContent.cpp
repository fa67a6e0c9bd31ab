/*
 * Chooses what the selector window shows: the result of a factory set beforehand, else a new
 * FormatSelectViewCtrl. The factory lives in a function-local static, built on first use.
 */
#include "BasicModule/FormatSelector/FormatSelectorContent.h"

#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"

namespace {

FormatSelectorContent::Factory& factory()
{
    static FormatSelectorContent::Factory current;
    return current;
}

} // namespace

void FormatSelectorContent::setFactory(Factory fn)
{
    factory() = std::move(fn);
}

FormatSelectorContent* FormatSelectorContent::make()
{
    return factory() ? factory()() : new FormatSelectViewCtrl;
}
