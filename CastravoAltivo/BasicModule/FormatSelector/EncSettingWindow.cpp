/*
 * Picks what stands behind an edit's settings window: the factory function when one is set,
 * otherwise the real controller.
 */
#include "BasicModule/FormatSelector/EncSettingWindow.h"

#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtl.h"

namespace {

EncSettingWindow::Factory& factory()
{
    static EncSettingWindow::Factory current;
    return current;
}

} // namespace

void EncSettingWindow::setFactory(Factory fn)
{
    // An empty function brings the real window back.
    factory() = std::move(fn);
}

std::unique_ptr<EncSettingWindow> EncSettingWindow::make()
{
    return factory() ? factory()() : std::make_unique<EncSettingWindowCtl>();
}
