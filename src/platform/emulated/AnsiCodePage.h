// The machine's ANSI code page, as MultiByteToWideChar and WideCharToMultiByte convert with
// it. Code pages 1252 (Western) and 20127 (US-ASCII) are known; any other converts as 1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace setup::emulated {

std::u16string AnsiToUtf16(std::string_view text, uint32_t codePage);
// Characters the code page lacks become '?'; returns false when there was one.
bool Utf16ToAnsi(std::u16string_view text, uint32_t codePage, std::string* out);

}  // namespace setup::emulated
