// Conversions of the UTF-16 texts that resources and the wide window calls carry: to UTF-8,
// the headless windows' own text, and to an ANSI code page as the system converts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setup::res {

// To UTF-8 (unpaired surrogates become U+FFFD), and back (malformed sequences become U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// To an ANSI code page the way the system converts with a default character: returns false
// when the code page is not supported, and sets usedDefault when a character had to become
// '?'. Supported: 1252 and 20127 (US-ASCII).
bool Utf16ToAnsi(std::u16string_view text, uint32_t codePage, std::string& out,
                 bool* usedDefault = nullptr);

}  // namespace setup::res
