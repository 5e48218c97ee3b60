#include "framework/ResourceFile.h"

#include <array>
#include <cstring>

namespace setup::res {

namespace {

// Little-endian reads with a sticky failure flag: once a read runs past the end, every later
// read fails too and returns zero, so parsers check ok() once per record.
class CReader {
 public:
  explicit CReader(std::string_view data, size_t pos = 0) : data(data), pos(pos) {
    if (pos > data.size()) good = false;
  }

  bool ok() const { return good; }
  size_t Pos() const { return pos; }
  size_t Remaining() const { return good ? data.size() - pos : 0; }

  uint8_t U8() {
    if (!Need(1)) return 0;
    return static_cast<uint8_t>(data[pos++]);
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = static_cast<uint8_t>(data[pos]) | (static_cast<uint8_t>(data[pos + 1]) << 8);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t lo = U16();
    uint32_t hi = U16();
    return lo | (hi << 16);
  }
  std::string_view Bytes(size_t count) {
    if (!Need(count)) return {};
    std::string_view out = data.substr(pos, count);
    pos += count;
    return out;
  }
  // A zero-terminated UTF-16 string.
  std::u16string String() {
    std::u16string out;
    while (good) {
      char16_t c = U16();
      if (!good || c == 0) break;
      out.push_back(c);
    }
    return out;
  }
  NameOrOrdinal NameOrOrd() {
    if (!Need(2)) return {};
    uint16_t first = static_cast<uint8_t>(data[pos]) | (static_cast<uint8_t>(data[pos + 1]) << 8);
    if (first == 0xFFFF) {
      pos += 2;
      return NameOrOrdinal::Ordinal(U16());
    }
    return NameOrOrdinal::Name(String());
  }
  // Skips to the next multiple of four, counted from the start of the data.
  void AlignDword() {
    size_t pad = (4 - pos % 4) % 4;
    if (pad > data.size() - pos) {
      pos = data.size();  // padding may be missing at the very end
      return;
    }
    pos += pad;
  }

 private:
  bool Need(size_t count) {
    if (!good || count > data.size() - pos) {
      good = false;
      return false;
    }
    return true;
  }

  std::string_view data;
  size_t pos;
  bool good = true;
};

constexpr uint32_t kDsSetFont = 0x40;
constexpr uint16_t kSublangNeutral = 0x00;

uint16_t PrimaryLanguage(uint16_t language) {
  return language & 0x3FF;
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

}  // namespace

bool NameOrOrdinal::Matches(const NameOrOrdinal& other) const {
  if (isOrdinal != other.isOrdinal) return false;
  if (isOrdinal) return ordinal == other.ordinal;
  if (name.size() != other.name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiUpper(other.name[i])) return false;
  }
  return true;
}

const DialogItem* DialogTemplate::FindItem(int32_t id) const {
  for (const DialogItem& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

std::string DialogItemClassName(const NameOrOrdinal& windowClass) {
  static constexpr std::array<const char*, 6> kAtoms = {"Button",  "Edit",      "Static",
                                                        "ListBox", "ScrollBar", "ComboBox"};
  if (windowClass.isOrdinal) {
    if (windowClass.ordinal >= 0x80 && windowClass.ordinal < 0x80 + kAtoms.size()) {
      return kAtoms[windowClass.ordinal - 0x80];
    }
    std::string out = "#";
    out += std::to_string(windowClass.ordinal);
    return out;
  }
  // Class names do not depend on case, and resource compilers differ in the case they store
  // (one writes them in capitals): give the known ones their usual spelling.
  static constexpr std::array<const char*, 8> kKnown = {
      "Button",      "Edit", "Static", "ListBox", "ScrollBar", "ComboBox", "msctls_progress32",
      "SysAnimate32"};
  for (const char* known : kKnown) {
    std::u16string_view name = windowClass.name;
    size_t length = std::strlen(known);
    bool same = name.size() == length;
    for (size_t i = 0; same && i < length; ++i) {
      same = AsciiUpper(name[i]) == AsciiUpper(static_cast<char16_t>(known[i]));
    }
    if (same) return known;
  }
  return Utf16ToUtf8(windowClass.name);
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view data) {
  CReader r(data);
  uint16_t version = r.U16();
  uint16_t signature = r.U16();
  if (!r.ok() || version != 1 || signature != 0xFFFF) return std::nullopt;  // DIALOGEX only
  DialogTemplate dlg;
  dlg.helpId = r.U32();
  dlg.exStyle = r.U32();
  dlg.style = r.U32();
  uint16_t count = r.U16();
  dlg.x = static_cast<int16_t>(r.U16());
  dlg.y = static_cast<int16_t>(r.U16());
  dlg.cx = static_cast<int16_t>(r.U16());
  dlg.cy = static_cast<int16_t>(r.U16());
  dlg.menu = r.NameOrOrd();
  dlg.windowClass = r.NameOrOrd();
  dlg.caption = r.String();
  if (dlg.style & kDsSetFont) {
    dlg.hasFont = true;
    dlg.pointSize = r.U16();
    dlg.weight = r.U16();
    dlg.italic = r.U8() != 0;
    dlg.charset = r.U8();
    dlg.typeface = r.String();
  }
  if (!r.ok()) return std::nullopt;
  for (uint16_t i = 0; i < count; ++i) {
    r.AlignDword();
    DialogItem item;
    item.helpId = r.U32();
    item.exStyle = r.U32();
    item.style = r.U32();
    item.x = static_cast<int16_t>(r.U16());
    item.y = static_cast<int16_t>(r.U16());
    item.cx = static_cast<int16_t>(r.U16());
    item.cy = static_cast<int16_t>(r.U16());
    item.id = static_cast<int32_t>(r.U32());
    item.windowClass = r.NameOrOrd();
    item.title = r.NameOrOrd();
    uint16_t extra = r.U16();
    item.creationData = std::string(r.Bytes(extra));
    if (!r.ok()) return std::nullopt;
    dlg.items.push_back(std::move(item));
  }
  return dlg;
}

uint32_t BitmapImage::PixelRgb(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t row = static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
  auto byte = [&](size_t at) { return static_cast<uint8_t>(bits[row + at]); };
  switch (bitCount) {
    case 24:
    case 32: {
      size_t at = static_cast<size_t>(x) * (bitCount / 8);
      return (byte(at + 2) << 16) | (byte(at + 1) << 8) | byte(at);
    }
    case 1:
    case 4:
    case 8: {
      size_t bit = static_cast<size_t>(x) * bitCount;
      unsigned index = (byte(bit / 8) >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
      return index < palette.size() ? palette[index] : 0;
    }
    default:
      return 0;
  }
}

std::optional<BitmapImage> ParseBitmap(std::string_view data) {
  CReader r(data);
  uint32_t headerSize = r.U32();
  int32_t width = static_cast<int32_t>(r.U32());
  int32_t height = static_cast<int32_t>(r.U32());
  uint16_t planes = r.U16();
  uint16_t bitCount = r.U16();
  uint32_t compression = r.U32();
  r.U32();  // image size: may be 0 for uncompressed bitmaps
  r.U32();
  r.U32();
  uint32_t colorsUsed = r.U32();
  if (!r.ok() || headerSize < 40 || headerSize > data.size()) return std::nullopt;
  // Uncompressed only, of the depths the setup's pictures and icons use.
  if (planes != 1 || compression != 0) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
    return std::nullopt;
  }
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 0x8000) return std::nullopt;
  BitmapImage bmp;
  bmp.width = width;
  bmp.topDown = height < 0;
  bmp.height = height < 0 ? -height : height;
  if (bmp.height > 0x8000) return std::nullopt;
  bmp.bitCount = bitCount;
  bmp.stride = static_cast<uint32_t>(((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4);

  CReader colours(data, headerSize);
  uint32_t paletteSize = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
  if (paletteSize > 256 || paletteSize * 4ull > colours.Remaining()) return std::nullopt;
  for (uint32_t i = 0; i < paletteSize; ++i) {
    uint32_t bgrx = colours.U32();
    bmp.palette.push_back(bgrx & 0xFFFFFF);
  }
  uint64_t bitsSize = static_cast<uint64_t>(bmp.stride) * bmp.height;
  if (bitsSize > colours.Remaining()) return std::nullopt;
  bmp.bits = colours.Bytes(static_cast<size_t>(bitsSize));
  return bmp;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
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
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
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
  if (codePage != 1252 && codePage != 20127) return false;
  out.clear();
  bool defaulted = false;
  for (char16_t c : text) {
    int byte = -1;
    if (c < 0x80) {
      byte = c;
    } else if (codePage == 1252) {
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

bool CResourceFile::Load(std::string_view bytes) {
  entries.clear();
  std::vector<ResourceEntry> found;
  size_t pos = 0;
  bool first = true;
  while (pos < bytes.size()) {
    CReader r(bytes, pos);
    uint32_t dataSize = r.U32();
    uint32_t headerSize = r.U32();
    if (!r.ok() || headerSize < 16 || headerSize > bytes.size() - pos) return false;
    // Names and fields lie inside the header; reading them from a view of it alone keeps a
    // lying header size from reaching into the data.
    CReader h(bytes.substr(pos, headerSize), 8);
    ResourceEntry entry;
    entry.type = h.NameOrOrd();
    entry.name = h.NameOrOrd();
    h.AlignDword();
    entry.dataVersion = h.U32();
    entry.memoryFlags = h.U16();
    entry.language = h.U16();
    entry.version = h.U32();
    entry.characteristics = h.U32();
    if (!h.ok()) return false;
    size_t dataStart = pos + headerSize;
    if (dataSize > bytes.size() - dataStart) return false;
    entry.data = bytes.substr(dataStart, dataSize);
    // The file begins with an empty entry of type 0 that marks it as a 32-bit .res file.
    if (first) {
      if (dataSize != 0 || headerSize != 32 || !entry.type.isOrdinal || entry.type.ordinal != 0) {
        return false;
      }
      first = false;
    } else {
      found.push_back(std::move(entry));
    }
    size_t next = dataStart + dataSize;
    next += (4 - next % 4) % 4;
    pos = next;
  }
  if (first) return false;
  entries = std::move(found);
  return true;
}

const ResourceEntry* CResourceFile::Find(const NameOrOrdinal& type, const NameOrOrdinal& name,
                                         uint16_t language) const {
  auto search = [&](auto accept) -> const ResourceEntry* {
    for (const ResourceEntry& entry : entries) {
      if (entry.type.Matches(type) && entry.name.Matches(name) && accept(entry.language)) {
        return &entry;
      }
    }
    return nullptr;
  };
  const uint16_t primaryNeutral = PrimaryLanguage(language) | (kSublangNeutral << 10);
  if (auto* e = search([&](uint16_t l) { return l == language; })) return e;
  if (auto* e = search([&](uint16_t l) { return l == primaryNeutral; })) return e;
  if (auto* e = search([](uint16_t l) { return l == 0; })) return e;
  return search([](uint16_t) { return true; });
}

std::optional<DialogTemplate> CResourceFile::LoadDialog(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kDialog, id, language);
  if (!entry) return std::nullopt;
  return ParseDialogTemplate(entry->data);
}

bool CResourceFile::LoadString(uint16_t id, uint16_t language, std::u16string& text) const {
  text.clear();
  const ResourceEntry* entry = Find(rt::kString, static_cast<uint16_t>(id / 16 + 1), language);
  if (!entry) return false;
  CReader r(entry->data);
  for (unsigned i = 0; i < 16; ++i) {
    uint16_t length = r.U16();
    std::string_view chars = r.Bytes(static_cast<size_t>(length) * 2);
    if (!r.ok()) return false;
    if (i == static_cast<unsigned>(id % 16)) {
      for (size_t k = 0; k < chars.size(); k += 2) {
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(chars[k]) |
                                             (static_cast<uint8_t>(chars[k + 1]) << 8)));
      }
      return length > 0;
    }
  }
  return false;
}

std::optional<BitmapImage> CResourceFile::LoadBitmap(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kBitmap, id, language);
  if (!entry) return std::nullopt;
  return ParseBitmap(entry->data);
}

std::optional<IconGroup> CResourceFile::LoadIconGroup(uint16_t id, uint16_t language) const {
  const ResourceEntry* entry = Find(rt::kGroupIcon, id, language);
  if (!entry) return std::nullopt;
  CReader r(entry->data);
  uint16_t reserved = r.U16();
  uint16_t type = r.U16();
  uint16_t count = r.U16();
  if (!r.ok() || reserved != 0 || type != 1) return std::nullopt;
  IconGroup group;
  for (uint16_t i = 0; i < count; ++i) {
    IconImage image;
    image.width = r.U8();
    image.height = r.U8();
    image.colorCount = r.U8();
    r.U8();
    image.planes = r.U16();
    image.bitCount = r.U16();
    uint32_t bytesInRes = r.U32();
    image.id = r.U16();
    if (!r.ok()) return std::nullopt;
    const ResourceEntry* data = Find(rt::kIcon, image.id, entry->language);
    if (!data || data->data.size() < bytesInRes) return std::nullopt;
    image.data = data->data.substr(0, bytesInRes);
    group.images.push_back(image);
  }
  return group;
}

}  // namespace setup::res
