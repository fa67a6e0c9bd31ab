/*
 * Supplies the default host answers, null or invalid, so a host overrides only what it offers.
 * Defining the destructors here rather than inline anchors each interface's vtable and type
 * information in this library, which dynamic_cast relies on.
 */
#include "TellwickHost.h"

ITWCheckButton::~ITWCheckButton() = default;
ITWAnimating::~ITWAnimating() = default;
ITWButtonDisplayType::~ITWButtonDisplayType() = default;
ITWTitleBarColor::~ITWTitleBarColor() = default;
TellwickHost::~TellwickHost() = default;

QAbstractButton* TellwickHost::createCheckButton(QWidget*)
{
    return nullptr;
}

QWidget* TellwickHost::createProgressIndicator(QWidget*)
{
    return nullptr;
}

QAbstractButton* TellwickHost::createPushButton(QWidget*)
{
    return nullptr;
}

QWidget* TellwickHost::createTitledWindow(QWidget*)
{
    return nullptr;
}

QColor TellwickHost::themeColor(const QString&)
{
    return QColor();
}

QVariant TellwickHost::infoValue(const QString&)
{
    return QVariant();
}
