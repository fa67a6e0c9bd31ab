/*
 * Checks how scrambled mail settings become plain text: first Decode with its key, then the
 * base64, replacement and text conversion helpers, and last the fallback password and the port
 * number. Several tests walk a table of inputs and expected answers and name the failing row. The
 * base64 used for the settings forgives missing padding and stray characters, while the one for
 * the fallback password refuses both.
 */
#include "MailTestHelpers.h"

#include "Tellwick/Decode.h"
#include "Tellwick/MailSettings.h"
#include "Tellwick/nsUtility.h"

#include <gtest/gtest.h>

using MailTestHelpers::kMailSettingsKey;
using MailTestHelpers::scramble;

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// Decode's answer as a string; "<none>" for a null answer.
QString decoded(const QString& value, const QString& key = QString::fromLatin1(kMailSettingsKey))
{
    const std::unique_ptr<wchar_t[]> result = Decode(wide(value).c_str(), wide(key).c_str());
    return result ? QString::fromWCharArray(result.get()) : QStringLiteral("<none>");
}

} // namespace

TEST(DescrambleTest, ScrambledValuesComeBack)
{
    const QByteArray key = kMailSettingsKey;
    // Longer than the 11-byte key: its 12th byte uses the key's 1st byte again.
    const QByteArray longer = "mail.example.com:587";

    struct Case {
        const char* what;
        QString scrambled;
        QString expected;
    };
    const Case cases[] = {
        {"the port 25, padding left out", scramble("25"), QStringLiteral("25")},
        {"padding present", scramble("25") + "=", QStringLiteral("25")},
        {"\"*\" read as \"+\"", scramble("00I0"), QStringLiteral("00I0")},
        {"longer than the key", scramble(longer), QString::fromLatin1(longer)},
        {"non-ASCII text", scramble(QStringLiteral("Grüße ✉").toUtf8()), QStringLiteral("Grüße ✉")},
        {"not UTF-8 after descrambling", scramble("\xff\xfe\x80"), QString()},
        {"empty", QString(), QString()},
        {"characters outside the alphabet count 0", QStringLiteral("!!!!"), QString::fromLatin1(key.left(3))},
    };
    // The premises of two cases: a "*" in the scrambled text, a length that is not a multiple of 4.
    ASSERT_TRUE(scramble("00I0").contains(u'*'));
    // Two bytes make three base64 characters once the padding is left out, so the first case
    // really has a short last group.
    ASSERT_NE(scramble("25").size() % 4, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decoded(c.scrambled), c.expected);
    }
}

TEST(DescrambleTest, EmptyKeyDescramblesNothing)
{
    EXPECT_EQ(decoded(scramble("25"), QString()), QStringLiteral("<none>"));
    // A null key counts as an empty one: the answer is null although "MTI=" is valid base64.
    EXPECT_EQ(Decode(L"MTI=", nullptr), nullptr);
}

TEST(DescrambleTest, DecodeBase64Groups)
{
    struct Case {
        const char* text;
        QByteArray expected;
    };
    // A character carries 6 bits. "QU\r\nJD" splits into "QU\r\n" and "JD": the values 16, 20, 0,
    // 0 give the bytes 0x41, 0x40, 0x00, and 9, 3 give 0x24, because the two missing characters
    // read as padding.
    const Case cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QUJ", "AB"},              // the missing character reads as "="
        {"QUJD\r\nREVG", "ABCDEF"}, // line breaks between groups are skipped
        {"\nQUJD", "ABC"},
        {"QU\r\nJD", QByteArray("A@\x00$", 4)}, // inside a group they count 0 and are not "="
        {"Q!==", "@"},                          // "!" counts 0 instead of "Q"'s 16
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t count = std::strlen(c.text);
        // Without a buffer the call tells the room needed: three bytes for each started group and
        // one for the closing zero, so 10 characters need 3 * 3 + 1 = 10. Padding and line breaks
        // count too, so the data can be shorter.
        const std::size_t capacity = DecodeBase64(c.text, count, nullptr);
        EXPECT_EQ(capacity, (count + 3) / 4 * 3 + 1);
        // The 0xAA fill shows that the zero found behind the data was written by the decoder.
        std::vector<unsigned char> buffer(capacity, 0xAA);
        const std::size_t size = DecodeBase64(c.text, count, buffer.data());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(size)), c.expected);
        EXPECT_EQ(buffer[size], 0);
    }
}

TEST(DescrambleTest, Base64DecodeAndReplaceInPlace)
{
    // The last group "RA" lacks its padding and still yields "D". The string shrinks from 6
    // characters to 4.
    std::string bytes = "QUJDRA";
    base64_decode(bytes);
    EXPECT_EQ(bytes, "ABCD");

    char text[] = "a*b**c";
    VanReplace(text, '*', '+');
    EXPECT_STREQ(text, "a+b++c");
}

TEST(DescrambleTest, TextConversionsLeaveTheOutputOnErrors)
{
    std::wstring wideText = L"kept";
    nsUtility::utf8string_to_wstring("ok \xc3\xa9\xf0\x9f\x93\xa7", wideText);
    EXPECT_EQ(wideText, L"ok \u00e9\U0001F4E7");
    // The lead byte 0xC3 has nothing after it, so the conversion fails and the earlier result
    // stays. The empty string below is valid input and does clear the output.
    nsUtility::utf8string_to_wstring("bad \xc3", wideText);
    EXPECT_EQ(wideText, L"ok \u00e9\U0001F4E7");
    nsUtility::utf8string_to_wstring("", wideText);
    EXPECT_EQ(wideText, L"");

    std::string utf8 = "kept";
    nsUtility::wstring_to_utf8string(L"\u00e9\U0001F4E7", utf8);
    EXPECT_EQ(utf8, "\xc3\xa9\xf0\x9f\x93\xa7");
    // One past the last code point, and a lone surrogate: neither has a UTF-8 form. The first
    // needs a wchar_t of 32 bits.
    for (const wchar_t outsideUnicode : {static_cast<wchar_t>(0x110000), static_cast<wchar_t>(0xD800)}) {
        nsUtility::wstring_to_utf8string(std::wstring(L"a") + outsideUnicode, utf8);
        EXPECT_EQ(utf8, "\xc3\xa9\xf0\x9f\x93\xa7");
    }
}

TEST(DescrambleTest, FallbackPasswordIsStrictBase64OfUtf8)
{
    struct Case {
        QString base64;
        std::optional<QString> expected;
    };
    // The second row starts with the bytes EF BB BF, a byte order mark, which must stay in the
    // password as U+FEFF. An empty text gives no password rather than an empty one.
    const Case cases[] = {
        {QStringLiteral("cMOkc3M="), QStringLiteral("päss")},
        {QStringLiteral("77u/cA=="), QString(QChar(0xFEFF)) + "p"},
        {QString(), std::nullopt},
        {QStringLiteral("cMOkc3M"), std::nullopt},  // unpadded
        {QStringLiteral("cMOk*3M="), std::nullopt}, // outside the alphabet
        {QStringLiteral("cMOkc3M=\n"), std::nullopt},
        {QStringLiteral("/w=="), std::nullopt}, // 0xFF is not UTF-8
        {QStringLiteral("éé=="), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base64.toStdString());
        EXPECT_EQ(decodeString(c.base64), c.expected);
    }
}

TEST(DescrambleTest, PortIsTheLeadingInteger)
{
    // Blanks around the number and text after it are ignored, no digits give 0, and a number too
    // large for an int stops at INT_MAX.
    const std::pair<const char*, int> cases[] = {
        {"25", 25}, {" 587 ", 587}, {"465abc", 465}, {"abc", 0}, {"", 0}, {"-3", -3}, {"99999999999", INT_MAX},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(leadingIntValue(QString::fromLatin1(text)), expected) << text;
    }
}
