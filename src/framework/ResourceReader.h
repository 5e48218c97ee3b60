// The bounds-checked reader under the resource parsers, and the name-or-ordinal values the
// resource formats store. Every read checks the bytes left; malformed or truncated data makes
// the reader fail, never read outside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setup::res {

// A resource type, name, menu or window class as the formats store them: a 16-bit ordinal or a
// UTF-16 string. An empty string with no ordinal stands for "none".
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string name;

  static NameOrOrdinal Ordinal(uint16_t value) { return {true, value, {}}; }
  static NameOrOrdinal Name(std::u16string_view text) { return {false, 0, std::u16string(text)}; }
  bool IsNone() const { return !isOrdinal && name.empty(); }
  // Resource names compare as the loader compares them: ordinals by value, names ignoring the
  // case of ASCII letters.
  bool Matches(const NameOrOrdinal& other) const;
};

// ASCII letters in capitals, every other unit as it is: how resource and class names compare.
char16_t AsciiUpper(char16_t c);

// Little-endian reads with a sticky failure flag: once a read runs past the end, every later
// read fails too and returns zero, so parsers check ok() once per record.
class CResourceReader {
 public:
  explicit CResourceReader(std::string_view data, size_t pos = 0) : data(data), pos(pos) {
    if (pos > data.size()) good = false;
  }

  bool ok() const { return good; }
  size_t Pos() const { return pos; }
  size_t Remaining() const { return good ? data.size() - pos : 0; }

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  std::string_view Bytes(size_t count);
  // A zero-terminated UTF-16 string.
  std::u16string String();
  NameOrOrdinal NameOrOrd();
  // Skips to the next multiple of four, counted from the start of the data.
  void AlignDword();

 private:
  bool Need(size_t count);

  std::string_view data;
  size_t pos;
  bool good = true;
};

}  // namespace setup::res
