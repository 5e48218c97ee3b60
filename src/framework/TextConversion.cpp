/*
 * Converts text between UTF-16 and UTF-8 by way of whole code points, and from UTF-16 to two
 * single-byte code pages unit by unit. The Unicode conversions cannot fail: they put U+FFFD where
 * input is malformed and carry on. The code page conversion instead reports an unsupported page,
 * and substitutions through a flag.
 */
#include "framework/TextConversion.h"

namespace setup::res {

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. It rejects overlong
    // forms: C0 80 decodes to 0, below 0x80.
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // Skips one byte, not the claimed length, so a valid character right after a broken lead
      // byte survives. A truncated E2 82 at the end therefore gives two U+FFFD.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

bool Utf16ToAnsi(std::u16string_view text, uint32_t codePage, std::string& out, bool* usedDefault) {
  // Code page 1252 at 0x80..0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned, and the
  // system maps them to the same control characters.
  static constexpr char16_t k1252High[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // An unsupported page returns before out or usedDefault is touched.
  if (codePage != 1252 && codePage != 20127) return false;
  out.clear();
  bool defaulted = false;
  // Works on single units, so a surrogate pair becomes two question marks.
  for (char16_t c : text) {
    int byte = -1;
    if (c < 0x80) {
      byte = c;
    } else if (codePage == 1252) {
      // From 0xA0 to 0xFF the page equals Unicode; other units are searched in the table, where
      // U+20AC at index 0 gives byte 0x80.
      if (c >= 0xA0 && c <= 0xFF) byte = c;
      for (int i = 0; byte < 0 && i < 32; ++i) {
        if (k1252High[i] == c) byte = 0x80 + i;
      }
    }
    if (byte < 0) {
      byte = '?';
      defaulted = true;
    }
    out.push_back(static_cast<char>(byte));
  }
  if (usedDefault) *usedDefault = defaulted;
  return true;
}

}  // namespace setup::res
