// Parsers of single compiled resources: dialog templates, bitmaps, string-table blocks and
// group-icon directories, as the resource compiler writes them. They read through the
// bounds-checked reader, so malformed or truncated data gives a failed result. The structures
// are those of the file formats; the framework turns them into its own template types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ResourceReader.h"
#include "framework/TextConversion.h"  // the parsed texts are UTF-16; their users convert them

namespace setup::res {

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
  uint16_t id = 0;          // the RT_ICON resource holding the image
  uint32_t bytesInRes = 0;  // the image's size as the directory gives it
  std::string_view data;    // BITMAPINFOHEADER with XOR and AND masks, or a PNG stream
};

struct IconGroup {
  std::vector<IconImage> images;
};

// DIALOGEX templates only.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view data);
// Uncompressed bitmaps of 1, 4, 8, 24 and 32 bits per pixel; the bits point into data.
std::optional<BitmapImage> ParseBitmap(std::string_view data);
// The string at index (0 to 15) of a string-table block. False when the block is cut short
// before it or holds no string there; text is then empty.
bool ParseStringBlock(std::string_view block, unsigned index, std::u16string& text);
// The directory of an RT_GROUP_ICON resource: the images it lists, without their data, which
// lies in the RT_ICON resources the ids name.
std::optional<IconGroup> ParseIconDirectory(std::string_view data);

}  // namespace setup::res
