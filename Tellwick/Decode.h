#pragma once

#include "TellwickExport.h"

#include <cstddef>
#include <memory>
#include <string>

// Descrambling of the mail settings service's values. A scrambled value is Base64 (standard
// alphabet, "+" written as "*", trailing "=" optional) of the value's UTF-8 bytes XORed with the
// mail-settings key's UTF-8 bytes, the key repeated from its first byte.

// Descrambles `value` with `key` (both wide text; null reads as empty). Answers the text with a
// terminating 0; empty when the result is not valid UTF-8. Null when the key's UTF-8 form is
// empty: there is nothing to descramble with.
TELLWICK_EXPORT std::unique_ptr<wchar_t[]> Decode(const wchar_t* value, const wchar_t* key);

// Pads `bytes` with "=" to a multiple of 4 characters and replaces it by its decoded bytes.
TELLWICK_EXPORT void base64_decode(std::string& bytes);

// Decodes `count` characters of `text` into `buffer` and answers the number of bytes decoded;
// with a null buffer answers the size the buffer needs instead, (count + 3) / 4 * 3 + 1. A CR or
// LF where a group of four would begin is skipped; characters past the end read as "="; any
// character outside the alphabet ("=" too) counts as 0 and never stops the decoding. A 0 byte
// follows the decoded bytes.
TELLWICK_EXPORT std::size_t DecodeBase64(const char* text, std::size_t count, unsigned char* buffer);

// Replaces every `find` in the 0-terminated `text` by `replacement`, in place.
TELLWICK_EXPORT void VanReplace(char* text, char find, char replacement);
