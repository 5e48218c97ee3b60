/*
 * Turns the text of a Wine registry file into a list of keys with their values, names and texts
 * converted to the given ANSI code page. ReadWineRegistry cuts the text into lines, joins
 * continued ones and handles each by how it begins; a value goes to the key read last, so key
 * lines must come first. ReadEscaped decodes bracketed and quoted texts to UTF-16 units, and
 * ReadData turns what follows the equals sign into a type and raw bytes. The first bad line ends
 * the parse; the keys read before it stay in the list.
 */
#include "WineRegistryFile.h"

#include <cstdlib>

#include "platform/WinConstants.h"
#include "platform/emulated/AnsiCodePage.h"

namespace setup::prefixdump {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an escaped text up to the unescaped character end, as the server writes names and
// strings: \\, \" and the like for the character itself, \a \b \t \n \v \f \r \e, up to three
// octal digits and \x with up to four hex digits for any other UTF-16 unit. *pos is left
// after the closing character.
bool ReadEscaped(const std::string& line, size_t* pos, char end, std::u16string* out) {
  // Escape letters alternate with the characters they give, so the search below steps by two. The
  // \x1b pair stands last because a hex escape in C++ swallows every hex digit that follows it.
  static const char kEscapes[] = "a\ab\bt\tn\nv\vf\fr\re\x1b";
  size_t i = *pos;
  while (i < line.size()) {
    const char c = line[i++];
    if (c == end) {
      *pos = i;
      return true;
    }
    if (c != '\\') {
      // The cast keeps a byte above 0x7F from being sign-extended: 0xE9 becomes the unit 0x00E9,
      // not 0xFFE9.
      out->push_back(static_cast<unsigned char>(c));
      continue;
    }
    // A backslash at the very end escapes nothing. As with a missing end character, the result is
    // false and *pos stays where it was.
    if (i >= line.size()) return false;
    const char e = line[i++];
    if (e == 'x') {
      unsigned unit = 0;
      int digits = 0;
      // A fifth hex digit is plain text again: \x00e9f gives the unit 0x00E9 and then the letter
      // f.
      for (int d; digits < 4 && i < line.size() && (d = HexDigit(line[i])) >= 0; ++i, ++digits)
        unit = unit * 16 + static_cast<unsigned>(d);
      if (digits == 0) return false;
      out->push_back(static_cast<char16_t>(unit));
    } else if (e >= '0' && e <= '7') {
      unsigned unit = static_cast<unsigned>(e - '0');
      // The first digit is already in unit, so two more may follow: \101 gives 1, 8, 65, the
      // letter A. The largest, \777, is 511 and fits the unit.
      for (int digits = 1; digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7';
           ++i, ++digits)
        unit = unit * 8 + static_cast<unsigned>(line[i] - '0');
      out->push_back(static_cast<char16_t>(unit));
    } else {
      // A character that is not in the table stands for itself, which covers the backslash, the
      // quote and the closing bracket.
      char16_t unit = static_cast<unsigned char>(e);
      for (const char* p = kEscapes; *p != '\0'; p += 2) {
        if (*p == e) unit = static_cast<unsigned char>(p[1]);
      }
      out->push_back(unit);
    }
  }
  return false;
}

std::string Ansi(const std::u16string& text, uint32_t codePage) {
  std::string out;
  emulated::Utf16ToAnsi(text, codePage, &out);
  return out;
}

bool IsTextType(uint32_t type) {
  return type == win::kRegSz || type == win::kRegExpandSz || type == win::kRegMultiSz;
}

// The data of a value line after its '=', with continuation lines already joined.
bool ReadData(const std::string& line, size_t pos, uint32_t codePage, WineRegistryValue* value) {
  const std::string rest = line.substr(pos);
  std::u16string text;
  if (rest.compare(0, 1, "\"") == 0) {
    value->type = win::kRegSz;
    size_t at = pos + 1;
    if (!ReadEscaped(line, &at, '"', &text)) return false;
    // The zero is added before the conversion, so it counts as part of the data: "ab" gives three
    // bytes in a single-byte code page.
    value->data = Ansi(text + u'\0', codePage);
    return true;
  }
  if (rest.compare(0, 4, "str(") == 0) {
    char* after = nullptr;
    // The type is hexadecimal, and after stops at the first character that is no digit. For
    // str(2):"x" it stands at offset 5, and skipping the three characters ):" puts at on the x at
    // offset 8.
    value->type = static_cast<uint32_t>(std::strtoul(rest.c_str() + 4, &after, 16));
    if (after == nullptr || std::string(after).compare(0, 3, "):\"") != 0) return false;
    size_t at = pos + static_cast<size_t>(after - rest.c_str()) + 3;
    if (!ReadEscaped(line, &at, '"', &text)) return false;
    value->data = Ansi(text + u'\0', codePage);
    return true;
  }
  if (rest.compare(0, 6, "dword:") == 0) {
    value->type = win::kRegDword;
    const uint32_t number = static_cast<uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16));
    value->data.clear();
    // Lowest byte first: dword:00000102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) value->data.push_back(static_cast<char>(number >> (8 * i) & 0xff));
    return true;
  }
  size_t bytesAt;
  if (rest.compare(0, 4, "hex:") == 0) {
    value->type = win::kRegBinary;
    bytesAt = 4;
  } else if (rest.compare(0, 4, "hex(") == 0) {
    char* after = nullptr;
    value->type = static_cast<uint32_t>(std::strtoul(rest.c_str() + 4, &after, 16));
    if (after == nullptr || std::string(after).compare(0, 2, "):") != 0) return false;
    bytesAt = static_cast<size_t>(after - rest.c_str()) + 2;
  } else {
    return false;
  }
  std::string bytes;
  // Separators are skipped wherever they stand, but each byte needs two digits side by side: 01,ff
  // gives two bytes, while a lone digit fails the whole value.
  for (size_t i = bytesAt; i < rest.size();) {
    if (rest[i] == ',' || rest[i] == ' ') {
      ++i;
      continue;
    }
    const int high = HexDigit(rest[i]);
    const int low = i + 1 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  // The server keeps texts in UTF-16; the ANSI functions convert them.
  if (IsTextType(value->type) && bytes.size() % 2 == 0) {
    // The low byte comes first: 41,00 makes the unit 0x0041. Text data with an odd number of bytes
    // does not come here and keeps its bytes as they are.
    std::u16string units;
    for (size_t i = 0; i < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    bytes = Ansi(units, codePage);
  }
  value->data = bytes;
  return true;
}

}  // namespace

bool ReadWineRegistry(const std::string& text, uint32_t codePage,
                      std::vector<WineRegistryKey>* keys, std::string* error) {
  keys->clear();
  size_t start = 0;
  int number = 0;
  // number counts the lines of the file, not the joined ones, so an error in a continued value
  // names the last line that was joined to it.
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed ends at the end of the text; start then lies beyond it and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A long value goes on over the next lines, each ending in a backslash.
    while (!line.empty() && line.back() == '\\' && line.compare(0, 1, "[") != 0 &&
           start < text.size()) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string next = text.substr(start, end - start);
      start = end + 1;
      ++number;
      line.pop_back();
      line += next.substr(next.find_first_not_of(' ') == std::string::npos
                              ? next.size()
                              : next.find_first_not_of(' '));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line.compare(0, 15, "WINE REGISTRY V") != 0) return fail("not a Wine registry file");
      first = false;
      continue;
    }
    if (line.empty() || line.compare(0, 1, ";") == 0) continue;
    if (line[0] == '[') {
      size_t at = 1;
      std::u16string name;
      // Whatever follows the closing bracket, such as the time Wine writes there, is ignored, as
      // at is not used again.
      if (!ReadEscaped(line, &at, ']', &name)) return fail("unterminated key name");
      keys->push_back({Ansi(name, codePage), false, {}});
      continue;
    }
    if (line[0] == '#') {
      // Other lines that begin with # carry nothing the result holds and are passed over.
      if (line == "#link" && !keys->empty()) keys->back().link = true;
      continue;
    }
    if (keys->empty()) return fail("a value before the first key");
    WineRegistryValue value;
    size_t at;
    if (line.compare(0, 2, "@=") == 0) {
      at = 2;
    } else if (line[0] == '"') {
      at = 1;
      std::u16string name;
      // ReadEscaped has left at just behind the closing quote, so the equals sign must stand
      // exactly there.
      if (!ReadEscaped(line, &at, '"', &name) || at >= line.size() || line[at] != '=')
        return fail("a value name without its '='");
      value.name = Ansi(name, codePage);
      ++at;
    } else {
      return fail("neither a key nor a value");
    }
    if (!ReadData(line, at, codePage, &value)) return fail("data that cannot be read");
    keys->back().values.push_back(std::move(value));
  }
  return true;
}

}  // namespace setup::prefixdump
