/*
 * Decodes little-endian integers, zero-terminated UTF-16 strings and name-or-ordinal values from a
 * byte view, moving one shared cursor. Each read passes through Need first, directly or by way of
 * U16, and the first shortfall latches the failure flag.
 */
#include "framework/ResourceReader.h"

namespace setup::res {

bool NameOrOrdinal::Matches(const NameOrOrdinal& other) const {
  if (isOrdinal != other.isOrdinal) return false;
  if (isOrdinal) return ordinal == other.ordinal;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(other.name[i])) return false;
  }
  return true;
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

uint8_t CResourceReader::U8() {
  if (!Need(1)) return 0;
  return static_cast<uint8_t>(data[pos++]);
}

uint16_t CResourceReader::U16() {
  if (!Need(2)) return 0;
  uint16_t v = static_cast<uint8_t>(data[pos]) | (static_cast<uint8_t>(data[pos + 1]) << 8);
  pos += 2;
  return v;
}

uint32_t CResourceReader::U32() {
  // The halves are read in separate statements because the operands of | have no fixed evaluation
  // order, and the low half must come first.
  uint32_t lo = U16();
  uint32_t hi = U16();
  return lo | (hi << 16);
}

std::string_view CResourceReader::Bytes(size_t count) {
  if (!Need(count)) return {};
  std::string_view out = data.substr(pos, count);
  pos += count;
  return out;
}

std::u16string CResourceReader::String() {
  std::u16string out;
  while (good) {
    char16_t c = U16();
    if (!good || c == 0) break;
    out.push_back(c);
  }
  return out;
}

NameOrOrdinal CResourceReader::NameOrOrd() {
  if (!Need(2)) return {};
  // Only peeks: when this is not the 0xFFFF marker, it is the string's first unit and String()
  // must still read it.
  uint16_t first = static_cast<uint8_t>(data[pos]) | (static_cast<uint8_t>(data[pos + 1]) << 8);
  if (first == 0xFFFF) {
    pos += 2;
    return NameOrOrdinal::Ordinal(U16());
  }
  return NameOrOrdinal::Name(String());
}

void CResourceReader::AlignDword() {
  // Position 5 gives 3; the outer modulo turns the 4 of an aligned position into 0.
  size_t pad = (4 - pos % 4) % 4;
  if (pad > data.size() - pos) {
    pos = data.size();  // padding may be missing at the very end
    return;
  }
  pos += pad;
}

bool CResourceReader::Need(size_t count) {
  // Comparing with the bytes left, not pos + count, keeps a huge count from wrapping around.
  if (!good || count > data.size() - pos) {
    good = false;
    return false;
  }
  return true;
}

}  // namespace setup::res
