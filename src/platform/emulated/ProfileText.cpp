// The profile functions as the system performs them: the file is parsed into sections and keys
// on every call, a read looks at the first section of the name and its first key of the name,
// and a write that changes something writes the whole file anew in the system's own layout
// (blank lines dropped, blanks around names and values removed, CRLF line ends). A write that
// changes nothing leaves the bytes of the file as they were.
#include "platform/emulated/ProfileText.h"

#include <string_view>
#include <vector>

namespace setup::profile {
namespace {

// The characters the system trims around lines, names and values: the C blanks and the MS-DOS
// end-of-file mark (Ctrl-Z), which some old files carry.
template <typename Char>
bool IsBlank(Char c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' ';
}

// Names compare without regard to case of the letters A to Z only.
template <typename Char>
Char FoldCase(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool SameName(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

template <typename Char>
std::basic_string_view<Char> TrimStart(std::basic_string_view<Char> text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

template <typename Char>
std::basic_string_view<Char> TrimEnd(std::basic_string_view<Char> text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

template <typename Char>
std::basic_string_view<Char> Trim(std::basic_string_view<Char> text) {
  return TrimEnd(TrimStart(text));
}

// The system keeps names and values as zero-terminated strings: a zero byte in the file ends
// them.
template <typename Char>
std::basic_string<Char> UpToZero(std::basic_string_view<Char> text) {
  size_t zero = text.find(Char(0));
  return std::basic_string<Char>(zero == text.npos ? text : text.substr(0, zero));
}

template <typename Char>
struct Key {
  std::basic_string<Char> name;
  std::optional<std::basic_string<Char>> value;  // nullopt: a line without an equals sign
};

template <typename Char>
struct Section {
  std::basic_string<Char> name;
  std::vector<Key<Char>> keys;
};

// The first section is the nameless one that holds the lines before the first section line;
// it always exists.
template <typename Char>
using Sections = std::vector<Section<Char>>;

template <typename Char>
Sections<Char> Parse(std::basic_string_view<Char> text) {
  Sections<Char> sections(1);
  size_t position = 0;
  while (position < text.size()) {
    size_t end = position;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::basic_string_view<Char> line = Trim(text.substr(position, end - position));
    position = end + 1;
    if (line.empty()) continue;

    if (line.front() == '[') {
      size_t close = line.find(Char(']'));
      // A line with an opening bracket and no closing one is an ordinary line.
      if (close != line.npos) {
        sections.push_back({UpToZero(Trim(line.substr(1, close - 1))), {}});
        continue;
      }
    }
    Key<Char> key;
    size_t equals = line.find(Char('='));
    if (equals == line.npos) {
      key.name = UpToZero(line);
    } else {
      key.name = UpToZero(TrimEnd(line.substr(0, equals)));
      key.value = UpToZero(TrimStart(line.substr(equals + 1)));
    }
    sections.back().keys.push_back(std::move(key));
  }
  return sections;
}

template <typename Char>
std::basic_string<Char> Serialize(const Sections<Char>& sections) {
  static constexpr Char kLineEnd[] = {'\r', '\n', 0};
  std::basic_string<Char> text;
  for (const Section<Char>& section : sections) {
    if (!section.name.empty()) {
      text += Char('[');
      text += section.name;
      text += Char(']');
      text += kLineEnd;
    }
    for (const Key<Char>& key : section.keys) {
      text += key.name;
      if (key.value) {
        text += Char('=');
        text += *key.value;
      }
      text += kLineEnd;
    }
  }
  return text;
}

// Only the first section of a name counts: keys of a later section of the same name are never
// found, and writes go to the first.
template <typename Char>
Section<Char>* FindSection(Sections<Char>& sections, std::basic_string_view<Char> name) {
  name = Trim(name);
  for (Section<Char>& section : sections) {
    if (SameName<Char>(section.name, name)) return &section;
  }
  return nullptr;
}

template <typename Char>
Key<Char>* FindKey(Section<Char>& section, std::basic_string_view<Char> name) {
  name = Trim(name);
  for (Key<Char>& key : section.keys) {
    if (SameName<Char>(key.name, name)) return &key;
  }
  return nullptr;
}

// The value as the caller's buffer receives it. A value in a pair of equal quotes loses them,
// but the closing quote is removed from the buffer after the cut: when the cut falls exactly on
// it, the last character of the text goes as well.
template <typename Char>
std::basic_string<Char> CopyEntry(std::basic_string_view<Char> value, size_t capacity) {
  bool quoted = false;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    quoted = true;
    value.remove_prefix(1);
  }
  std::basic_string<Char> result(value.substr(0, capacity - 1));
  if (quoted && capacity >= value.size() && !result.empty()) result.pop_back();
  return result;
}

// Texts of the caller are single-byte; a Unicode file holds them as the code points of the
// same numbers, and gives back its characters above 127 as question marks.
template <typename Char>
std::basic_string<Char> Widen(const std::string& text) {
  std::basic_string<Char> wide;
  for (unsigned char c : text) wide += static_cast<Char>(c);
  return wide;
}

template <typename Char>
std::string Narrow(const std::basic_string<Char>& text) {
  if constexpr (sizeof(Char) == 1) {
    return std::string(text.begin(), text.end());
  } else {
    std::string narrow;
    for (Char c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
  }
}

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// A file is Unicode only when it starts with a byte-order mark. Text in a UTF-8 file is taken
// byte for byte, which is exact for its ASCII text.
Encoding DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return Encoding::Utf8;
  if (bytes.starts_with(kUtf16LeMark)) return Encoding::Utf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return Encoding::Utf16Be;
  return Encoding::Ansi;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<unsigned char>(bytes[i]);
    auto second = static_cast<unsigned char>(bytes[i + 1]);
    text += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  }
  return text;
}

std::string EncodeUtf16(const std::u16string& text, bool bigEndian) {
  std::string bytes(bigEndian ? kUtf16BeMark : kUtf16LeMark);
  for (char16_t c : text) {
    char high = static_cast<char>(c >> 8);
    char low = static_cast<char>(c & 0xff);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

template <typename Char>
std::string GetStringIn(std::basic_string_view<Char> text, const std::string& section,
                        const std::string& key, const std::string& defaultValue, size_t capacity) {
  // Trailing spaces (spaces only) of the default are dropped, but never its first character.
  std::basic_string<Char> fallback = Widen<Char>(defaultValue);
  while (fallback.size() > 1 && fallback.back() == ' ') fallback.pop_back();

  Sections<Char> sections = Parse(text);
  const std::basic_string<Char>* value = &fallback;
  if (Section<Char>* found = FindSection<Char>(sections, Widen<Char>(section))) {
    Key<Char>* entry = FindKey<Char>(*found, Widen<Char>(key));
    // A line without an equals sign has no value: the default stands.
    if (entry && entry->value) value = &*entry->value;
  }
  return Narrow(CopyEntry<Char>(*value, capacity));
}

// Returns the new text, or nullopt when the file keeps its bytes.
template <typename Char>
std::optional<std::basic_string<Char>> WriteStringIn(std::basic_string_view<Char> text,
                                                     const std::string& section,
                                                     const std::string& key,
                                                     const std::string& value) {
  std::basic_string<Char> sectionName = Widen<Char>(section);
  std::basic_string<Char> keyName = Widen<Char>(key);
  Sections<Char> sections = Parse(text);
  Section<Char>* target = FindSection<Char>(sections, sectionName);
  if (!target) {
    // New names keep their trailing blanks; only the leading ones are dropped.
    sections.push_back({std::basic_string<Char>(TrimStart<Char>(sectionName)), {}});
    target = &sections.back();
  }
  Key<Char>* entry = FindKey<Char>(*target, keyName);
  if (!entry) {
    target->keys.push_back({std::basic_string<Char>(TrimStart<Char>(keyName)), std::nullopt});
    entry = &target->keys.back();
  }
  std::basic_string<Char> newValue(TrimStart<Char>(Widen<Char>(value)));
  if (entry->value && *entry->value == newValue) return std::nullopt;
  entry->value = std::move(newValue);
  return Serialize(sections);
}

}  // namespace

std::string GetString(const std::optional<std::string>& content, const std::string& section,
                      const std::string& key, const std::string& defaultValue, size_t capacity) {
  if (capacity == 0) return std::string();
  std::string_view bytes = content ? std::string_view(*content) : std::string_view();
  switch (DetectEncoding(bytes)) {
    case Encoding::Ansi:
      return GetStringIn(bytes, section, key, defaultValue, capacity);
    case Encoding::Utf8:
      return GetStringIn(bytes.substr(kUtf8Mark.size()), section, key, defaultValue, capacity);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      std::u16string text = DecodeUtf16(bytes.substr(2), bytes[0] == kUtf16BeMark[0]);
      return GetStringIn(std::u16string_view(text), section, key, defaultValue, capacity);
    }
  }
  return std::string();
}

uint32_t GetInt(const std::optional<std::string>& content, const std::string& section,
                const std::string& key, int32_t defaultValue) {
  // The system reads the value into a buffer of 30 characters, then converts it as a number
  // in the C notation of its own: an optional sign, then "0x", "0o" or "0b" (lower case only)
  // for hexadecimal, octal or binary, digits up to the first that does not fit, wrapping at
  // 2^32.
  std::string text = GetString(content, section, key, std::string(), 30);
  if (text.empty()) return static_cast<uint32_t>(defaultValue);
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    switch (text[i + 1]) {
      case 'b':
        base = 2;
        break;
      case 'o':
        base = 8;
        break;
      case 'x':
        base = 16;
        break;
    }
    if (base != 10) i += 2;
  }
  uint32_t total = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'Z') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'z') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    total = total * base + digit;
  }
  return negative ? 0u - total : total;
}

void WriteString(std::optional<std::string>* content, const std::string& section,
                 const std::string& key, const std::string& value) {
  std::string_view bytes = *content ? std::string_view(**content) : std::string_view();
  Encoding encoding = DetectEncoding(bytes);
  std::optional<std::string> written;
  switch (encoding) {
    case Encoding::Ansi:
      written = WriteStringIn(bytes, section, key, value);
      break;
    case Encoding::Utf8:
      if (auto text = WriteStringIn(bytes.substr(kUtf8Mark.size()), section, key, value)) {
        written = std::string(kUtf8Mark) + *text;
      }
      break;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      bool bigEndian = encoding == Encoding::Utf16Be;
      std::u16string text = DecodeUtf16(bytes.substr(2), bigEndian);
      if (auto newText = WriteStringIn(std::u16string_view(text), section, key, value)) {
        written = EncodeUtf16(*newText, bigEndian);
      }
      break;
    }
  }
  if (written) *content = std::move(*written);
}

}  // namespace setup::profile
