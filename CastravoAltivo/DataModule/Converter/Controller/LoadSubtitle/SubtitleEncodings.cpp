/*
 * Keeps the fixed table that links a stored encoding number to the converter name used for reading
 * and to the title shown in menus. The number is the key: find searches the table for it, and
 * iconvName builds on find. Since the numbers are kept in the user's settings, changing one would
 * make an existing choice fall back to automatic.
 */
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleEncodings.h"

namespace SubtitleEncodings {

// Where glibc's iconv has no converter for a Mac OS script encoding, its nearest relative reads
// the file (the same script and, for the CJK ones, the same code base).
const QList<SubtitleEncoding>& defaultList()
{
    // Built on the first call and never changed afterwards, so pointers into it stay valid. The
    // order of the rows is the order of the menu. Several numbers share a converter, such as 518
    // and 4 with ISO-8859-6, so a converter name cannot be turned back into a number. The titles
    // are also the lookup keys for translation, so rewording one loses its translated text.
    static const QList<SubtitleEncoding> list = {
        {134217984, "UTF-8", "Unicode (UTF-8)"},
        {268435712, "UTF-16BE", "Unicode (UTF-16BE)"},
        {335544576, "UTF-16LE", "Unicode (UTF-16LE)"},
        {402653440, "UTF-32BE", "Unicode (UTF-32BE)"},
        {469762304, "UTF-32LE", "Unicode (UTF-32LE)"},
        {518, "ISO-8859-6", "Arabic (ISO 8859-6)"},
        {1286, "CP1256", "Arabic (Windows)"},
        {4, "ISO-8859-6", "Arabic (Mac OS)"},
        {516, "ISO-8859-4", "Baltic (ISO Latin 4)"},
        {525, "ISO-8859-13", "Baltic (ISO Latin 7)"},
        {1287, "CP1257", "Baltic (Windows)"},
        {526, "ISO-8859-14", "Celtic (ISO Latin 8)"},
        {39, "ISO-8859-14", "Celtic (Mac OS)"},
        {514, "ISO-8859-2", "Central European (ISO Latin 2)"},
        {528, "ISO-8859-16", "Central European (ISO Latin 10)"},
        {1281, "CP1250", "Central European (Windows Latin 2)"},
        {29, "MAC-CENTRALEUROPE", "Central European (Mac OS)"},
        {1586, "GB18030", "Chinese (GB 18030)"},
        {2096, "ISO-2022-CN", "Chinese (ISO 2022-CN)"},
        {2352, "EUC-CN", "Chinese Simplified (GB 2312)"},
        {1057, "CP936", "Chinese Simplified (Windows, DOS)"},
        {25, "EUC-CN", "Chinese Simplified (Mac OS)"},
        {2563, "BIG5", "Chinese Traditional (Big 5)"},
        {2566, "BIG5-HKSCS", "Chinese Traditional (Big 5 HKSCS)"},
        {2353, "EUC-TW", "Chinese Traditional (EUC)"},
        {1059, "CP950", "Chinese Traditional (Windows, DOS)"},
        {2, "BIG5", "Chinese Traditional (Mac OS)"},
        {517, "ISO-8859-5", "Cyrillic (ISO 8859-5)"},
        {1282, "CP1251", "Cyrillic (Windows)"},
        {7, "MAC-CYRILLIC", "Cyrillic (Mac OS)"},
        {2562, "KOI8-R", "Cyrillic (KOI8-R)"},
        {519, "ISO-8859-7", "Greek (ISO 8859-7)"},
        {1283, "CP1253", "Greek (Windows)"},
        {6, "ISO-8859-7", "Greek (Mac OS)"},
        {520, "ISO-8859-8", "Hebrew (ISO 8859-8)"},
        {1285, "CP1255", "Hebrew (Windows)"},
        {5, "ISO-8859-8", "Hebrew (Mac OS)"},
        {2561, "SHIFT_JIS", "Japanese (Shift JIS)"},
        {2080, "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
        {2336, "EUC-JP", "Japanese (EUC)"},
        {1, "SHIFT_JIS", "Japanese (Mac OS)"},
        {2112, "ISO-2022-KR", "Korean (ISO 2022-KR)"},
        {2368, "EUC-KR", "Korean (EUC)"},
        {1058, "CP949", "Korean (Windows, DOS)"},
        {3, "EUC-KR", "Korean (Mac OS)"},
        {515, "ISO-8859-3", "Western (ISO Latin 3)"},
        {523, "ISO-8859-11", "Thai (ISO 8859-11)"},
        {1053, "CP874", "Thai (Windows, DOS)"},
        {21, "TIS-620", "Thai (Mac OS)"},
        {521, "ISO-8859-9", "Turkish (ISO Latin 5)"},
        {1284, "CP1254", "Turkish (Windows Latin 5)"},
        {35, "ISO-8859-9", "Turkish (Mac OS)"},
        {30, "CP1258", "Vietnamese (Mac OS)"},
        {513, "ISO-8859-1", "Western (ISO Latin 1)"},
        {527, "ISO-8859-15", "Western (ISO Latin 9)"},
        {1280, "CP1252", "Western (Windows Latin 1)"},
        {0, "MACINTOSH", "Western (Mac OS Roman)"},
    };
    return list;
}

// A linear search, where the first match wins, so each number should appear once in the table. The
// result points into the static list: callers do not own it and may keep it.
const SubtitleEncoding* find(int32_t value)
{
    for (const SubtitleEncoding& encoding : defaultList()) {
        if (encoding.value == value) {
            return &encoding;
        }
    }
    return nullptr;
}

QString iconvName(int32_t value)
{
    const SubtitleEncoding* encoding = find(value);
    // 1282 gives "CP1251"; -1 and unknown numbers both give an empty string, so a caller cannot
    // tell these two cases apart by the result.
    return encoding ? QString::fromLatin1(encoding->iconvName) : QString();
}

} // namespace SubtitleEncodings
