#include "BasicModule/FormatSelector/EncSettingWindow.h"

namespace {

EncSettingWindow::Factory& factory()
{
    static EncSettingWindow::Factory current;
    return current;
}

} // namespace

void EncSettingWindow::setFactory(Factory fn)
{
    factory() = std::move(fn);
}

std::unique_ptr<EncSettingWindow> EncSettingWindow::make()
{
    return factory() ? factory()() : nullptr;
}
