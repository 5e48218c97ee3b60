/*
 * Turns raw header bytes into numbers, then derives colour table and scan line sizes from them.
 * ReadHeader fills the DibHeader the other methods take; FindDibBits builds on PaletteSize, and
 * that on DibNumColors. No state is kept between calls.
 */
#include "icons/DibUtil.h"

namespace setup {

namespace {
uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  // Each byte is widened before its shift, as 0x80 or more shifted by 24 does not fit a signed
  // int.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
}  // namespace

bool CDibUtil::ReadHeader(std::span<const uint8_t> bytes, DibHeader* header) const {
  // Le16 and Le32 index unchecked, up to byte 35 below, so this test must come first.
  if (bytes.size() < DibHeader::kSize) return false;
  header->biSize = Le32(bytes, 0);
  header->biWidth = static_cast<int32_t>(Le32(bytes, 4));
  header->biHeight = static_cast<int32_t>(Le32(bytes, 8));
  header->biPlanes = Le16(bytes, 12);
  header->biBitCount = Le16(bytes, 14);
  header->biSizeImage = Le32(bytes, 20);
  header->biClrUsed = Le32(bytes, 32);
  return true;
}

uint16_t CDibUtil::DibNumColors(const DibHeader& header) const {
  if (header.biClrUsed != 0) return static_cast<uint16_t>(header.biClrUsed);
  switch (header.biBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

uint16_t CDibUtil::PaletteSize(const DibHeader& header) const {
  return static_cast<uint16_t>(DibNumColors(header) * 4);
}

uint64_t CDibUtil::FindDibBits(const DibHeader& header) const {
  // Widened before adding, so a biSize near 2^32 cannot wrap the sum.
  return uint64_t{header.biSize} + PaletteSize(header);
}

int64_t CDibUtil::BytesPerLine(const DibHeader& header) const {
  // At most (2^31 - 1) x 65535 x 65535 bits, which still fits a signed 64-bit value.
  const int64_t bits = int64_t{header.biWidth} * header.biPlanes * header.biBitCount;
  // 33 bits give 64 >> 5 = 2 words, 8 bytes; -33 bits give -1 word, -4 bytes.
  return ((bits + 31) >> 5) * 4;  // an arithmetic shift, as in 32 bits: floors a negative width
}

}  // namespace setup
