#pragma once

#include <QString>

class EncFormatMgr;

namespace FormatSelectorTestSupport {

// The shipped catalogue, with the custom formats in the test's own home.
EncFormatMgr* formats();
// The key after the bundle name.
QString bundleKey(const QString& key);

} // namespace FormatSelectorTestSupport
