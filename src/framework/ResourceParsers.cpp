/*
 * Decodes dialog templates, bitmaps, string blocks and icon directories from raw resource bytes.
 * Each parser reads fields in file order through a CResourceReader and checks ok() after a group
 * of reads, before the values are used to build a result. Bitmap bits stay views into the input,
 * while dialog texts and strings are copied. Icon directories give only image ids and sizes; the
 * caller attaches the image data.
 */
#include "framework/ResourceParsers.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace setup::res {

namespace {

constexpr uint32_t kDsSetFont = 0x40;

}  // namespace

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
    // Atoms 0x80 to 0x85 index the table, so 0x82 gives "Static"; another ordinal is written in
    // decimal, 0x86 as "#134".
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
    // Comparing lengths first keeps name[i] within range in the loop.
    bool same = name.size() == length;
    for (size_t i = 0; same && i < length; ++i) {
      same = AsciiUpper(name[i]) == AsciiUpper(static_cast<char16_t>(known[i]));
    }
    if (same) return known;
  }
  return Utf16ToUtf8(windowClass.name);
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view data) {
  CResourceReader r(data);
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
  // The font fields are present only when this style bit is set; reading them regardless would
  // shift the position of every item after them.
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
    // Items begin on a four-byte boundary, but the variable-length texts and creation data before
    // them can end anywhere.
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
    // Copied, so the creation data does not depend on the lifetime of the input.
    item.creationData = std::string(r.Bytes(extra));
    if (!r.ok()) return std::nullopt;
    dlg.items.push_back(std::move(item));
  }
  return dlg;
}

uint32_t BitmapImage::PixelRgb(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // Rows are usually stored bottom-up: with height 10, y 0 is stored row 9, unless topDown is set.
  size_t row = static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
  auto byte = [&](size_t at) { return static_cast<uint8_t>(bits[row + at]); };
  switch (bitCount) {
    case 24:
    case 32: {
      size_t at = static_cast<size_t>(x) * (bitCount / 8);
      // Pixels are stored as blue, green, red, so the bytes are swapped round to form 0x00RRGGBB.
      return (byte(at + 2) << 16) | (byte(at + 1) << 8) | byte(at);
    }
    case 1:
    case 4:
    case 8: {
      size_t bit = static_cast<size_t>(x) * bitCount;
      // The leftmost pixel sits in the highest bits of a byte. At 4 bits per pixel, x 2 starts at
      // bit 8: byte 1, shifted right by 4. For x 3 the shift is 0, giving the low half.
      unsigned index = (byte(bit / 8) >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
      return index < palette.size() ? palette[index] : 0;
    }
    default:
      return 0;
  }
}

std::optional<BitmapImage> ParseBitmap(std::string_view data) {
  CResourceReader r(data);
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
  // A negative height marks a top-down bitmap and is negated below; INT32_MIN has no positive
  // counterpart, so it is refused first.
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 0x8000) return std::nullopt;
  BitmapImage bmp;
  bmp.width = width;
  bmp.topDown = height < 0;
  bmp.height = height < 0 ? -height : height;
  if (bmp.height > 0x8000) return std::nullopt;
  bmp.bitCount = bitCount;
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which round up to 16 bytes.
  bmp.stride = static_cast<uint32_t>(((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4);

  // The palette follows the header at its stated size, so headers longer than 40 bytes are skipped
  // whole.
  CResourceReader colours(data, headerSize);
  // Zero colours used means a full palette at up to 8 bits, 16 entries for 4 bits. Deeper bitmaps
  // may still carry a palette, which must be read to reach the bits.
  uint32_t paletteSize = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
  if (paletteSize > 256 || paletteSize * 4ull > colours.Remaining()) return std::nullopt;
  for (uint32_t i = 0; i < paletteSize; ++i) {
    uint32_t bgrx = colours.U32();
    bmp.palette.push_back(bgrx & 0xFFFFFF);
  }
  // Computed in 64 bits because the largest accepted size, 32768 by 32768 at 32 bits, needs 2^32
  // bytes and would wrap to 0.
  uint64_t bitsSize = static_cast<uint64_t>(bmp.stride) * bmp.height;
  if (bitsSize > colours.Remaining()) return std::nullopt;
  bmp.bits = colours.Bytes(static_cast<size_t>(bitsSize));
  return bmp;
}

bool ParseStringBlock(std::string_view block, unsigned index, std::u16string& text) {
  text.clear();
  CResourceReader r(block);
  // Strings are stored one after another with a length prefix and no offsets, so reaching an index
  // means stepping over those before it. Damage after the requested string goes unnoticed.
  for (unsigned i = 0; i < 16; ++i) {
    uint16_t length = r.U16();
    std::string_view chars = r.Bytes(static_cast<size_t>(length) * 2);
    if (!r.ok()) return false;
    if (i == index) {
      for (size_t k = 0; k < chars.size(); k += 2) {
        text.push_back(static_cast<char16_t>(static_cast<uint8_t>(chars[k]) |
                                             (static_cast<uint8_t>(chars[k + 1]) << 8)));
      }
      // An unused slot is stored with length 0, so an empty string counts as absent.
      return length > 0;
    }
  }
  return false;
}

std::optional<IconGroup> ParseIconDirectory(std::string_view data) {
  CResourceReader r(data);
  uint16_t reserved = r.U16();
  uint16_t type = r.U16();
  uint16_t count = r.U16();
  // Type 1 marks icons; other directory types, such as cursors, are refused.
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
    image.bytesInRes = r.U32();
    image.id = r.U16();
    if (!r.ok()) return std::nullopt;
    group.images.push_back(image);
  }
  return group;
}

}  // namespace setup::res
