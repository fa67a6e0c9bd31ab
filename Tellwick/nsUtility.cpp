#include "nsUtility.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <iconv.h>

static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 here");

namespace {

// Wide text as it lies in memory; "UCS-4LE" on every machine we ship for.
constexpr const char* kWideCharset = std::endian::native == std::endian::little ? "UCS-4LE" : "UCS-4BE";

// Runs one iconv conversion of `inBytes` with room for `outCapacity` bytes; false on any error.
bool convert(const char* to, const char* from, const char* inBytes, std::size_t inSize, std::size_t outCapacity,
             std::vector<char>& output)
{
    if (inSize == 0) {
        output.clear(); // iconv wants a real output buffer even when nothing is to be written
        return true;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    output.assign(outCapacity, 0);
    char* in = const_cast<char*>(inBytes);
    std::size_t inLeft = inSize;
    char* out = output.data();
    std::size_t outLeft = outCapacity;
    const std::size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // An input that stops inside a character leaves bytes unconverted without an error number.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return false;
    }
    output.resize(outCapacity - outLeft);
    return true;
}

} // namespace

namespace nsUtility {

void wstring_to_utf8string(const std::wstring& in, std::string& out)
{
    // glibc's converter writes values beyond Unicode as long byte sequences no UTF-8 reader takes;
    // they are conversion errors here, as surrogates are.
    for (const wchar_t c : in) {
        const auto value = static_cast<uint32_t>(c);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return;
        }
    }
    std::vector<char> converted;
    // No UTF-8 form of one code point takes more than 4 bytes.
    if (convert("UTF-8", kWideCharset, reinterpret_cast<const char*>(in.data()), in.size() * sizeof(wchar_t),
                in.size() * 4, converted)) {
        out.assign(converted.data(), converted.size());
    }
}

void utf8string_to_wstring(const std::string& in, std::wstring& out)
{
    std::vector<char> converted;
    // One wide character per input byte at most, plus one to spare.
    if (convert(kWideCharset, "UTF-8", in.data(), in.size(), (in.size() + 1) * sizeof(wchar_t), converted)) {
        std::wstring wide(converted.size() / sizeof(wchar_t), L'\0');
        std::memcpy(wide.data(), converted.data(), wide.size() * sizeof(wchar_t));
        out = std::move(wide);
    }
}

} // namespace nsUtility
