// A reader of compiled resource scripts (.res files): the headless windows take their dialog
// templates, strings, bitmaps and icons from it as the system's loader takes them from a
// module. Every read is bounds-checked; malformed or truncated data gives a failed result,
// never a read outside the bytes given. The structures are those of the file formats; the
// framework turns them into its own template types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup::res {

// Predefined resource types (RT_*).
namespace rt {
constexpr uint16_t kCursor = 1;
constexpr uint16_t kBitmap = 2;
constexpr uint16_t kIcon = 3;
constexpr uint16_t kMenu = 4;
constexpr uint16_t kDialog = 5;
constexpr uint16_t kString = 6;
constexpr uint16_t kGroupIcon = 14;
constexpr uint16_t kVersion = 16;
constexpr uint16_t kManifest = 24;
}  // namespace rt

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

struct ResourceEntry {
  NameOrOrdinal type;
  NameOrOrdinal name;
  uint16_t language = 0;
  uint16_t memoryFlags = 0;
  uint32_t dataVersion = 0;
  uint32_t version = 0;
  uint32_t characteristics = 0;
  std::string_view data;  // points into the bytes given to CResourceFile::Load
};

struct DialogItem {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  int32_t id = 0;             // -1 for the unnamed statics
  NameOrOrdinal windowClass;  // ordinals are the predefined class atoms 0x80..0x85
  NameOrOrdinal title;        // an ordinal names the image of an SS_BITMAP or SS_ICON static
  std::string creationData;
};

struct DialogTemplate {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string caption;
  bool hasFont = false;  // DS_SETFONT: the fields below are set
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  bool italic = false;
  uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogItem> items;

  const DialogItem* FindItem(int32_t id) const;
};

// The class name of a dialog item: the predefined atoms as the system names them ("Button",
// "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"), other names as written, in UTF-8.
std::string DialogItemClassName(const NameOrOrdinal& windowClass);

struct BitmapImage {
  int32_t width = 0;
  int32_t height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t stride = 0;            // bytes per row
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::string_view bits;

  // The colour of a pixel (0x00RRGGBB), x and y from the top-left corner and in range.
  uint32_t PixelRgb(int32_t x, int32_t y) const;
};

struct IconImage {
  uint8_t width = 0;  // 0 means 256, as in the directory
  uint8_t height = 0;
  uint8_t colorCount = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint16_t id = 0;        // the RT_ICON resource holding the image
  std::string_view data;  // BITMAPINFOHEADER with XOR and AND masks, or a PNG stream
};

struct IconGroup {
  std::vector<IconImage> images;
};

// Parsers of single resources, usable on raw data.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view data);
std::optional<BitmapImage> ParseBitmap(std::string_view data);

// Conversions of UTF-16 text: to UTF-8 (unpaired surrogates become U+FFFD), and to an ANSI
// code page the way the system converts with a default character: returns false when the code
// page is not supported, and sets usedDefault when a character had to become '?'. Supported:
// 1252 and 20127 (US-ASCII).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
bool Utf16ToAnsi(std::u16string_view text, uint32_t codePage, std::string& out,
                 bool* usedDefault = nullptr);

class CResourceFile {
 public:
  // Reads the entry list of a .res file. The bytes must outlive this object. False when the
  // data is not a complete, well-formed .res file; the object is then empty.
  bool Load(std::string_view bytes);

  const std::vector<ResourceEntry>& Entries() const { return entries; }

  // The resource of that type and name in the given language, or, as the system's loader
  // falls back, in the primary language with the neutral sublanguage, then in the neutral
  // language, then in any language (the first in the file).
  const ResourceEntry* Find(const NameOrOrdinal& type, const NameOrOrdinal& name,
                            uint16_t language) const;
  const ResourceEntry* Find(uint16_t type, uint16_t id, uint16_t language) const {
    return Find(NameOrOrdinal::Ordinal(type), NameOrOrdinal::Ordinal(id), language);
  }

  std::optional<DialogTemplate> LoadDialog(uint16_t id, uint16_t language) const;
  // The string of that id from its table block (id / 16 + 1). False when the block is missing
  // or holds no string for the id; text is then empty.
  bool LoadString(uint16_t id, uint16_t language, std::u16string& text) const;
  std::optional<BitmapImage> LoadBitmap(uint16_t id, uint16_t language) const;
  // A group icon with the data of every image it lists; nothing when an image is missing.
  std::optional<IconGroup> LoadIconGroup(uint16_t id, uint16_t language) const;

 private:
  std::vector<ResourceEntry> entries;
};

}  // namespace setup::res
