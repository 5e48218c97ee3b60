// Icon file bytes built in a test: bitmaps as an icon holds them (header, colour table, colour
// and mask bitmaps) and icon files around them, with a patch helper for the malformed ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup::test {

struct Bitmap {
  int32_t width = 32;
  int32_t height = 32;  // pixel rows; the header counts colour and mask rows, twice this
  uint16_t planes = 1;
  uint16_t bitCount = 4;
  uint32_t clrUsed = 0;
  uint32_t sizeImage = 0;
  uint32_t headerSize = 40;  // biSize; more than 40 pads the header with zeros
};

inline void Put16(std::string& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void Put32(std::string& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, value);
  Put16(bytes, at + 2, value >> 16);
}
inline uint32_t Get16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}
inline uint32_t Get32(const std::string& bytes, size_t at) {
  return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

inline uint32_t PaletteEntries(const Bitmap& b) {
  if (b.clrUsed != 0) return b.clrUsed;
  return b.bitCount == 1 ? 2 : b.bitCount == 4 ? 16 : b.bitCount == 8 ? 256 : 0;
}
inline uint32_t ColourLine(const Bitmap& b) {
  return (uint32_t(b.width) * b.planes * b.bitCount + 31) / 32 * 4;
}
inline uint32_t MaskLine(const Bitmap& b) {
  return (uint32_t(b.width) + 31) / 32 * 4;
}

// A well-formed image whose bytes after the header follow from seed, so that images differ.
inline std::string Image(const Bitmap& b, uint8_t seed = 1) {
  std::string bytes(b.headerSize, '\0');
  Put32(bytes, 0, b.headerSize);
  Put32(bytes, 4, uint32_t(b.width));
  Put32(bytes, 8, uint32_t(b.height * 2));
  Put16(bytes, 12, b.planes);
  Put16(bytes, 14, b.bitCount);
  Put32(bytes, 20, b.sizeImage);
  Put32(bytes, 32, b.clrUsed);
  const size_t rest = PaletteEntries(b) * 4 + (ColourLine(b) + MaskLine(b)) * uint32_t(b.height);
  for (size_t i = 0; i < rest; ++i) bytes.push_back(static_cast<char>(seed + i * 7));
  return bytes;
}

inline std::string IconHeader(uint32_t reserved, uint32_t type, uint32_t count) {
  std::string bytes(6, '\0');
  Put16(bytes, 0, reserved);
  Put16(bytes, 2, type);
  Put16(bytes, 4, count);
  return bytes;
}

// A directory entry with the fields taken from the image's header, as the setup writes them.
inline std::string Entry(const std::string& image, uint32_t size, uint32_t offset) {
  std::string bytes(16, '\0');
  if (image.size() >= 16) {
    const uint32_t planes = Get16(image, 12);
    const uint32_t bitCount = Get16(image, 14);
    bytes[0] = static_cast<char>(Get32(image, 4) & 0xFF);
    bytes[1] = static_cast<char>((Get32(image, 8) / 2) & 0xFF);
    bytes[2] = static_cast<char>(planes * bitCount < 8 ? 1u << (planes * bitCount) : 0);
    Put16(bytes, 4, planes);
    Put16(bytes, 6, bitCount);
  }
  Put32(bytes, 8, size);
  Put32(bytes, 12, offset);
  return bytes;
}

// An icon file of the images back to back after the directory.
inline std::string IconFile(const std::vector<std::string>& images) {
  std::string bytes = IconHeader(0, 1, uint32_t(images.size()));
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const std::string& image : images) {
    bytes += Entry(image, uint32_t(image.size()), offset);
    offset += uint32_t(image.size());
  }
  for (const std::string& image : images) bytes += image;
  return bytes;
}

}  // namespace setup::test
