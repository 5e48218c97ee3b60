#include "platform/emulated/AnsiCodePage.h"

namespace setup::emulated {

namespace {

// 0x80..0x9F of code page 1252; the five unassigned bytes map to the control characters of
// the same value, as the system maps them.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr uint32_t kUsAscii = 20127;

}  // namespace

std::u16string AnsiToUtf16(std::string_view text, uint32_t codePage) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(byte);
    } else if (codePage == kUsAscii) {
      // US-ASCII keeps only the low seven bits of a byte.
      out.push_back(static_cast<char16_t>(byte & 0x7F));
    } else if (byte < 0xA0) {
      out.push_back(k1252High[byte - 0x80]);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

bool Utf16ToAnsi(std::u16string_view text, uint32_t codePage, std::string* out) {
  out->clear();
  bool exact = true;
  for (char16_t c : text) {
    int byte = -1;
    if (c < 0x80) {
      byte = c;
    } else if (codePage != kUsAscii) {
      if (c >= 0xA0 && c <= 0xFF) byte = c;
      for (int i = 0; byte < 0 && i < 32; ++i) {
        if (k1252High[i] == c) byte = 0x80 + i;
      }
    }
    if (byte < 0) {
      byte = '?';
      exact = false;
    }
    out->push_back(static_cast<char>(byte));
  }
  return exact;
}

}  // namespace setup::emulated
