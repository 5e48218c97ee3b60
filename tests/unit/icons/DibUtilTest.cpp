// The bitmap sizes the icon reader binds its pointers with, for the headers icons carry and for
// hostile ones whose products do not fit 32 bits.
#include <gtest/gtest.h>

#include "icons/DibUtil.h"
#include "unit/icons/IconBytes.h"

namespace setup::test {
namespace {

// Checks the arithmetic that locates the parts of an icon's bitmap: colour count, colour table
// size, offset of the pixels and bytes per scan line, plus the reading of the 40-byte header they
// start from. A table of hand-made headers runs through the four size methods of one CDibUtil; a
// second test feeds ReadHeader real bytes from Image. The results build on each other, since the
// pixels start at biSize plus the table size.
DibHeader Header(int32_t width, uint16_t planes, uint16_t bitCount, uint32_t clrUsed = 0,
                 uint32_t size = 40) {
  DibHeader header;
  header.biSize = size;
  header.biWidth = width;
  header.biHeight = 64;
  header.biPlanes = planes;
  header.biBitCount = bitCount;
  header.biClrUsed = clrUsed;
  return header;
}

TEST(DibUtilTest, ColourTableAndScanLineSizes) {
  struct Case {
    const char* name;
    DibHeader header;
    // Held in 16 bits, so a biClrUsed of 0x10005 counts as 5 colours: a 20-byte table, and pixels
    // at 40 + 20 = 60.
    uint16_t colors;
    uint16_t paletteSize;
    uint64_t bitsAt;
    // Signed, and rounded down rather than towards zero: width -33 at 1 bit gives (-33 + 31) >> 5
    // = -1 word, hence -4 bytes, where a division would give 0.
    int64_t lineBytes;
  };
  const Case cases[] = {
      {"1 bit, 32 wide", Header(32, 1, 1), 2, 8, 48, 4},
      {"1 bit, 33 wide takes a second word", Header(33, 1, 1), 2, 8, 48, 8},
      {"4 bits", Header(32, 1, 4), 16, 64, 104, 16},
      {"4 bits, 1 wide", Header(1, 1, 4), 16, 64, 104, 4},
      {"8 bits", Header(16, 1, 8), 256, 1024, 1064, 16},
      {"24 bits, 3 wide rounds up", Header(3, 1, 24), 0, 0, 40, 12},
      {"32 bits", Header(48, 1, 32), 0, 0, 40, 192},
      {"2 bits count no colours", Header(16, 1, 2), 0, 0, 40, 4},
      {"two planes of 4 bits", Header(8, 2, 4), 16, 64, 104, 8},
      {"biClrUsed wins", Header(8, 1, 8, 3), 3, 12, 52, 8},
      {"only biClrUsed's low 16 bits count", Header(8, 1, 8, 0x10005), 5, 20, 60, 8},
      {"the table's size is kept to 16 bits", Header(8, 1, 8, 0x4001), 0x4001, 4, 44, 8},
      {"a longer header", Header(16, 1, 8, 0, 124), 256, 1024, 1148, 16},
      {"a header size near 4 GiB does not wrap", Header(16, 1, 32, 0, 0xFFFFFFFF), 0, 0,
       0xFFFFFFFFull, 64},
      {"the widest 32-bit line does not wrap", Header(0x7FFFFFFF, 1, 32), 0, 0, 40, 0x1FFFFFFFCll},
      {"nor with every plane and bit", Header(0x7FFFFFFF, 0xFFFF, 0xFFFF), 0, 0, 40,
       ((int64_t{0x7FFFFFFF} * 0xFFFF * 0xFFFF + 31) >> 5) * 4},
      {"a negative width gives a negative line", Header(-33, 1, 1), 2, 8, 48, -4},
      {"width 0", Header(0, 1, 32), 0, 0, 40, 0},
  };
  const CDibUtil dib;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.colors, dib.DibNumColors(c.header));
    EXPECT_EQ(c.paletteSize, dib.PaletteSize(c.header));
    EXPECT_EQ(c.bitsAt, dib.FindDibBits(c.header));
    EXPECT_EQ(c.lineBytes, dib.BytesPerLine(c.header));
  }
}

TEST(DibUtilTest, TheHeaderIsReadFromItsLittleEndianBytesWhenAllAreThere) {
  std::string bytes = Image(Bitmap{.width = 300,
                                   .height = 2,
                                   .planes = 1,
                                   .bitCount = 1,
                                   .clrUsed = 0x12345,
                                   .sizeImage = 0xABCDEF});
  // Stays valid through the later Put32, which overwrites bytes in place and does not resize the
  // string.
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const CDibUtil dib;
  DibHeader header;
  ASSERT_TRUE(dib.ReadHeader({data, bytes.size()}, &header));
  EXPECT_EQ(40u, header.biSize);
  EXPECT_EQ(300, header.biWidth);
  // Image doubles the height of 2, because an icon's header counts the colour rows and the mask
  // rows together.
  EXPECT_EQ(4, header.biHeight);
  EXPECT_EQ(1, header.biPlanes);
  EXPECT_EQ(1, header.biBitCount);
  EXPECT_EQ(0xABCDEFu, header.biSizeImage);
  EXPECT_EQ(0x12345u, header.biClrUsed);
  Put32(bytes, 8, uint32_t(-20));
  // Exactly 40 bytes are enough; the colour table need not be there.
  ASSERT_TRUE(dib.ReadHeader({data, 40}, &header));
  EXPECT_EQ(-20, header.biHeight);
  EXPECT_FALSE(dib.ReadHeader({data, 39}, &header)) << "39 bytes are not a header";
}

}  // namespace
}  // namespace setup::test
