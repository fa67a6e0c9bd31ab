/*
 * Turns a scrambled setting back into text. Decode undoes the steps one by one: "*" back to "+",
 * Base64 to bytes, XOR with the repeated key, UTF-8 to wide text. base64_decode calls DecodeBase64
 * twice, first without a buffer to learn the size and then to decode.
 */
#include "Decode.h"

#include "nsUtility.h"

#include <algorithm>
#include <vector>

namespace {

unsigned alphabetValue(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned>(c - 'A');
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned>(c - 'a') + 26;
    }
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0') + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return 0;
}

std::wstring wideOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

} // namespace

std::size_t DecodeBase64(const char* text, std::size_t count, unsigned char* buffer)
{
    if (!buffer) {
        // A started group counts as a whole one: 5 characters give 2 * 3 + 1 = 7.
        return (count + 3) / 4 * 3 + 1;
    }
    const auto at = [&](std::size_t i) { return i < count ? text[i] : '='; };
    std::size_t written = 0;
    std::size_t pos = 0;
    while (pos < count) {
        if (text[pos] == '\r' || text[pos] == '\n') {
            ++pos;
            continue;
        }
        // A group gives up to three bytes: in "QUI=" the values 16, 20 and 8 make the bytes 65 and
        // 66, and the "=" ends the group at two.
        const char c0 = at(pos), c1 = at(pos + 1), c2 = at(pos + 2), c3 = at(pos + 3);
        pos += 4;
        unsigned v = (alphabetValue(c0) << 18) + (alphabetValue(c1) << 12);
        buffer[written++] = static_cast<unsigned char>((v >> 16) & 255);
        if (c2 == '=') {
            continue;
        }
        v += alphabetValue(c2) << 6;
        buffer[written++] = static_cast<unsigned char>((v >> 8) & 255);
        if (c3 == '=') {
            continue;
        }
        buffer[written++] = static_cast<unsigned char>((v + alphabetValue(c3)) & 255);
    }
    buffer[written] = 0;
    return written;
}

void base64_decode(std::string& bytes)
{
    // The test matters: four "=" added to a text of full groups would decode to an extra 0 byte.
    if (bytes.size() % 4 != 0) {
        bytes.append(4 - bytes.size() % 4, '=');
    }
    std::vector<unsigned char> decoded(DecodeBase64(bytes.data(), bytes.size(), nullptr));
    const std::size_t size = DecodeBase64(bytes.data(), bytes.size(), decoded.data());
    bytes.assign(reinterpret_cast<const char*>(decoded.data()), size);
}

void VanReplace(char* text, char find, char replacement)
{
    if (!text) {
        return;
    }
    for (; *text; ++text) {
        if (*text == find) {
            *text = replacement;
        }
    }
}

std::unique_ptr<wchar_t[]> Decode(const wchar_t* value, const wchar_t* key)
{
    std::string bytes;
    std::string keyBytes;
    nsUtility::wstring_to_utf8string(wideOf(value), bytes);
    nsUtility::wstring_to_utf8string(wideOf(key), keyBytes);
    // Without this the modulo below would divide by zero.
    if (keyBytes.empty()) {
        return nullptr;
    }
    // Has to come before the decoding, where a "*" would count as 0.
    VanReplace(bytes.data(), '*', '+');
    base64_decode(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(bytes[i] ^ keyBytes[i % keyBytes.size()]);
    }
    std::wstring text;
    nsUtility::utf8string_to_wstring(bytes, text);
    auto result = std::make_unique<wchar_t[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), result.get());
    result[text.size()] = 0;
    return result;
}
