#pragma once

#include "TellwickExport.h"

#include <string>

// Conversions between UTF-8 and wide text (wchar_t is 4 bytes here: UTF-32 in host order) over
// iconv. Each converts the whole input in one call; on success `out` receives exactly the converted
// text, on any conversion error `out` is left as it was (wide values beyond U+10FFFF and surrogates
// are errors). Safe on any thread.
namespace nsUtility {

TELLWICK_EXPORT void wstring_to_utf8string(const std::wstring& in, std::string& out);
TELLWICK_EXPORT void utf8string_to_wstring(const std::string& in, std::wstring& out);

} // namespace nsUtility
