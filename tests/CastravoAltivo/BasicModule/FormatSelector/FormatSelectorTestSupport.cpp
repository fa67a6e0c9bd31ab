/*
 * Builds what format selector tests share: a format manager reading built-in formats from the
 * resources directory and custom ones from the test home, and keys prefixed with the configured
 * bundle name.
 */
#include "FormatSelectorTestSupport.h"

#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Platform/AppPaths.h"

#include "Velmora/EncFormatMgr.h"

#include "support/TestHome.h"

namespace FormatSelectorTestSupport {

EncFormatMgr* formats()
{
    return EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                       TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
}

QString bundleKey(const QString& key)
{
    return CommonFunUI::bundleForKey(kInfoPlistBundleName).toString() + key;
}

} // namespace FormatSelectorTestSupport
