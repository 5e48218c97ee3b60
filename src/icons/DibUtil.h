// The bitmap routines the icon reader needs: the sizes of a device-independent bitmap's colour
// table and scan lines, worked out from its BITMAPINFOHEADER.
//
// The header is decoded from its little-endian bytes into DibHeader first, so that no routine
// reads past the bytes it was given; FindDibBits gives the colour bitmap's distance from the
// header, which the caller checks against the image's size before it makes a pointer of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace setup {

// The fields of a BITMAPINFOHEADER that the icon code uses.
struct DibHeader {
  static constexpr size_t kSize = 40;  // sizeof(BITMAPINFOHEADER)

  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biSizeImage = 0;
  uint32_t biClrUsed = 0;
};

class CDibUtil {
 public:
  CDibUtil() = default;
  virtual ~CDibUtil() = default;

  // The header at the start of bytes; false when fewer than DibHeader::kSize bytes are given.
  bool ReadHeader(std::span<const uint8_t> bytes, DibHeader* header) const;

  // Entries of the colour table: biClrUsed when set (its low 16 bits), else 2, 16 or 256 for
  // 1, 4 and 8 bits per pixel and 0 for any other bit count.
  uint16_t DibNumColors(const DibHeader& header) const;
  // Bytes of the colour table, DibNumColors x 4, kept to 16 bits.
  uint16_t PaletteSize(const DibHeader& header) const;
  // Distance of the colour bitmap from the start of the header: biSize + PaletteSize.
  uint64_t FindDibBits(const DibHeader& header) const;
  // A scan line of biWidth x biPlanes x biBitCount bits rounded up to whole 32-bit words, in
  // bytes. Worked out in 64 bits, so a hostile header cannot overflow it; negative for a
  // negative width.
  int64_t BytesPerLine(const DibHeader& header) const;
};

}  // namespace setup
