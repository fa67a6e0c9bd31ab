#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The text encodings offered for subtitle files. `value` is the platform string-encoding number
// the settings store ("SubtitleDefaultEncoding", −1 automatic); `iconvName` is what the text is
// read with; `englishName` the menu title before translation.
struct SubtitleEncoding {
    int32_t value;
    const char* iconvName;
    const char* englishName;
};

namespace SubtitleEncodings {

// The 57 encodings, in menu order.
const QList<SubtitleEncoding>& defaultList();
// The entry of `value`; null for −1 and unknown values.
const SubtitleEncoding* find(int32_t value);
// The iconv name of `value`; empty for automatic and unknown values.
QString iconvName(int32_t value);

} // namespace SubtitleEncodings
