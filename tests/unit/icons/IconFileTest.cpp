// Icon files read and written on the emulated machine, with the user's message boxes read from
// the headless desktop; the fault injector gives the failures of the file system.
#include <span>

#include "icons/IconFile.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "unit/common/WizardFixture.h"
#include "unit/icons/IconBytes.h"

namespace setup::test {
namespace {

// Checks CIconFile in both directions: reading an icon file into separately held images with
// pointers to their header, colour and mask bitmaps, and writing such a resource back with a
// directory rebuilt from the image headers. Input comes from the builders in IconBytes.h, which
// also supply the expected bytes. Failures are observed as message boxes on the headless desktop,
// so a test queues the user's answer before the call that shows the box, then compares the boxes
// added since. A second fixture puts the fault platform in front of the machine to fail chosen
// opens, reads, seeks and writes.
constexpr char kSource[] = "D:\\Icons\\app.ico";
constexpr char kOutput[] = "C:\\out.ico";

// The messages as the headless desktop records them (UTF-8).
constexpr char kOpenFailed[] = "图标文件打开时出错!";
// Covers both a header that is too short and one whose reserved or type field has the wrong value.
constexpr char kHeaderReadFailed[] = "读图标文件头时出错!";
// Shown when the directory's sizes add up to more than the reader accepts.
constexpr char kReallocateFailed[] = "图标内存重新分配出错!";
constexpr char kDirectoryReadFailed[] = "读图标文件时出错!";
constexpr char kSeekFailed[] = "图标内容定位时出错!";
constexpr char kImageReadFailed[] = "读图标内容出错!";
// Shown when an image's bytes were read but its header, colour table and bitmaps do not fit inside
// them or make no sense.
constexpr char kConvertFailed[] = "图标内部格式转换出错!";
constexpr char kCreateFailed[] = "文件建立时出错!";
// Concerns the first six bytes alone; a write that fails later in the file shows no message.
constexpr char kHeaderWriteFailed[] = "写图标文件头时出错!";

// Takes 744 bytes: 40 of header, 64 of colour table and 32 rows of 16 colour and 4 mask bytes.
const Bitmap k4Bit{};  // 32 x 32, 16 colours
const Bitmap k8Bit{.width = 16, .height = 16, .bitCount = 8};
const Bitmap k32Bit{.width = 48, .height = 48, .bitCount = 32};
// 33 pixels need a second 32-bit word, so both the colour and the mask lines take 8 bytes.
const Bitmap k1Bit{.width = 33, .height = 7, .bitCount = 1};

std::string WithoutSizeImage(std::string image) {
  // Offset 20 is biSizeImage, which the writer sets to zero. The parameter is a copy, so the
  // caller's image keeps its value.
  Put32(image, 20, 0);
  return image;
}

std::string Bytes(const IconImage& image) {
  return std::string(reinterpret_cast<const char*>(image.bits.get()), image.byteCount);
}

// Reads its input through a real file on the emulated machine and compares message boxes by
// position, so one test can check several runs in turn.
class IconFileTest : public testing::WizardTest {
 protected:
  std::unique_ptr<IconResource> ReadBytes(const std::string& bytes) {
    WriteHostFile(kSource, bytes);
    return icons.ReadIconFile(kSource);
  }

  // A read that fails with one box of message, titled with the path and with OK alone.
  void ExpectReadFails(const std::string& bytes, const std::string& message) {
    const size_t before = Desktop().MessageBoxes().size();
    // Queued first because the box comes up, and needs its answer, inside the read.
    user.Answer(win::kIdOk);
    EXPECT_EQ(nullptr, ReadBytes(bytes));
    ExpectBoxes(before, {message}, kSource);
  }

  // Expects exactly the given messages after the first `before` boxes; an empty list means that no
  // box was shown.
  void ExpectBoxes(size_t before, const std::vector<std::string>& messages,
                   const std::string& caption) {
    const auto boxes = Desktop().MessageBoxes();
    // Stops here on a wrong count, so that the loop does not index past the end of the records.
    ASSERT_EQ(before + messages.size(), boxes.size()) << "message boxes shown";
    for (size_t i = 0; i < messages.size(); ++i) {
      const headless::MessageBoxRecord& box = boxes[before + i];
      EXPECT_EQ(messages[i], box.text);
      EXPECT_EQ(caption, box.caption);
      EXPECT_EQ(win::kMbOk, box.style) << "an OK button and no icon";
    }
  }

  CIconFile icons;
};

TEST_F(IconFileTest, ReadsEachImageWithItsSizesAndPointers) {
  struct Case {
    const char* name;
    std::vector<Bitmap> bitmaps;
  };
  const Case cases[] = {
      {"one image", {k4Bit}},
      {"two images", {k32Bit, k1Bit}},
      {"three images", {k4Bit, k8Bit, k32Bit}},
      {"a longer header and its own colour count",
       {Bitmap{.width = 8, .height = 8, .bitCount = 8, .clrUsed = 3, .headerSize = 124}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The seeds 1, 51 and 101 make the images' contents differ, so swapped images would be
    // noticed.
    std::vector<std::string> images;
    for (const Bitmap& b : c.bitmaps)
      images.push_back(Image(b, static_cast<uint8_t>(images.size() * 50 + 1)));
    const auto resource = ReadBytes(IconFile(images));
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(kSource, resource->icoFileName);
    EXPECT_EQ("", resource->dllFileName);
    ASSERT_EQ(images.size(), resource->imageCount);
    ASSERT_EQ(images.size(), resource->images.size());
    for (size_t i = 0; i < images.size(); ++i) {
      const Bitmap& b = c.bitmaps[i];
      const IconImage& image = resource->images[i];
      EXPECT_EQ(images[i], Bytes(image)) << "image " << i;
      EXPECT_EQ(uint32_t(b.width), image.width);
      // The header holds twice this number, as it counts the mask rows too.
      EXPECT_EQ(uint32_t(b.height), image.height);
      // Despite its name this is bits per pixel: 4 for the 16-colour image, not 16.
      EXPECT_EQ(uint32_t(b.planes) * b.bitCount, image.colors);
      // The three pointers lead into the image's own buffer and are not separate allocations.
      EXPECT_EQ(image.bits.get(), image.header);
      // With the 124-byte header and 3 colours the colour bitmap starts at 124 + 3 * 4 = 136, so
      // neither the usual 40 nor the full 256 colours may be assumed.
      EXPECT_EQ(b.headerSize + PaletteEntries(b) * 4, image.xorBits - image.header);
      EXPECT_EQ(ColourLine(b) * uint32_t(b.height), uint32_t(image.andBits - image.xorBits));
    }
  }
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
}

TEST_F(IconFileTest, WritingPutsTheImagesBackToBackWithoutTheirImageSize) {
  // The source's images lie in reverse order with a gap and carry biSizeImage.
  const std::string first = Image(Bitmap{.sizeImage = 744}, 3);
  const std::string second =
      Image(Bitmap{.width = 16, .height = 16, .bitCount = 8, .sizeImage = 320}, 9);
  // The second image comes straight after the header and two entries, at 38. It is 1384 bytes
  // long, so with the gap of 5 the first image starts at 1427.
  const uint32_t secondAt = 6 + 32;
  const uint32_t firstAt = secondAt + uint32_t(second.size()) + 5;
  std::string source = IconHeader(0, 1, 2) + Entry(first, uint32_t(first.size()), firstAt) +
                       Entry(second, uint32_t(second.size()), secondAt) + second +
                       std::string(5, 'x') + first;

  const auto resource = ReadBytes(source);
  ASSERT_NE(nullptr, resource);
  icons.WriteIconFile(*resource, kOutput);
  // The written order is the directory's, not that of the source's data: the first image at 38,
  // the second at 38 + 744 = 782, with the gap gone.
  const std::string expected = IconFile({WithoutSizeImage(first), WithoutSizeImage(second)});
  EXPECT_EQ(expected, ReadHostFile(kOutput));
  // Zeroing the field while writing must not touch the resource, which may be written again.
  EXPECT_EQ(first, Bytes(resource->images[0])) << "the image in memory keeps biSizeImage";

  // What the setup wrote reads and writes back byte for byte.
  WriteHostFile(kSource, ReadHostFile(kOutput));
  const auto again = icons.ReadIconFile(kSource);
  ASSERT_NE(nullptr, again);
  icons.WriteIconFile(*again, kOutput);
  EXPECT_EQ(expected, ReadHostFile(kOutput));
  EXPECT_TRUE(Desktop().MessageBoxes().empty());
}

// The expected width, height and colour count come from the image header. The colour count is 1 <<
// (planes * bits) below 8 bits per pixel and 0 from there on, and a width of 256 does not fit the
// byte and becomes 0.
TEST_F(IconFileTest, DirectoryEntriesFollowTheImagesHeaders) {
  struct Case {
    const char* name;
    Bitmap bitmap;
    uint8_t width, height, colourCount;
  };
  const Case cases[] = {
      {"256 pixels wide is written as 0", {.width = 256, .height = 256, .bitCount = 32}, 0, 0, 0},
      {"32 bits per pixel has no colour count", k32Bit, 48, 48, 0},
      {"4 bits per pixel count 16 colours", k4Bit, 32, 32, 16},
      {"1 bit per pixel counts 2", k1Bit, 33, 7, 2},
      {"8 bits per pixel count none", k8Bit, 16, 16, 0},
      {"two planes of 2 bits count 16",
       {.width = 4, .height = 4, .planes = 2, .bitCount = 2},
       4,
       4,
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = IconFile({Image(c.bitmap)});
    // Bytes 6 to 8 are the first entry's width, height and colour count; if the writer copied them
    // from the source, 0x55 would reappear.
    source[0 + 6] = source[1 + 6] = source[2 + 6] = 0x55;  // what reading ignores
    const auto resource = ReadBytes(source);
    ASSERT_NE(nullptr, resource);
    icons.WriteIconFile(*resource, kOutput);
    const std::string written = ReadHostFile(kOutput);
    ASSERT_EQ(source.size(), written.size());
    EXPECT_EQ(c.width, uint8_t(written[6]));
    EXPECT_EQ(c.height, uint8_t(written[7]));
    EXPECT_EQ(c.colourCount, uint8_t(written[8]));
    EXPECT_EQ(0, written[9]);
    EXPECT_EQ(c.bitmap.planes, Get16(written, 10));
    EXPECT_EQ(c.bitmap.bitCount, Get16(written, 12));
    // With one image, the rest of the file after the 6-byte header and 16-byte entry is the image,
    // which starts at 22.
    EXPECT_EQ(source.size() - 22, Get32(written, 14));
    EXPECT_EQ(22u, Get32(written, 18));
  }
}

TEST_F(IconFileTest, ALoweredImageCountWritesTheFirstImagesOnly) {
  std::vector<std::string> images;
  for (uint8_t seed = 1; seed <= 5; ++seed) images.push_back(Image(k8Bit, seed));
  auto resource = ReadBytes(IconFile(images));
  ASSERT_NE(nullptr, resource);
  for (uint32_t kept : {3u, 1u, 0u}) {
    SCOPED_TRACE(kept);
    // Lowers the count while the five images stay in the vector, so the writer has to go by the
    // count.
    resource->imageCount = kept;
    // Data offsets depend on the lowered count, because the directory shrinks with it: 54 for
    // three images, 22 for one and 6 for none.
    EXPECT_EQ(6 + 16 * kept, icons.ImageDataOffset(*resource, 0));
    icons.WriteIconFile(*resource, kOutput);
    const std::vector<std::string> first(images.begin(), images.begin() + kept);
    EXPECT_EQ(IconFile(first), ReadHostFile(kOutput));
  }
  // Makes the count match the held images again before the resource is given up for good.
  resource->imageCount = 5;
  icons.FreeIconResource(std::move(resource));
}

TEST_F(IconFileTest, AnEmptyIconHasNoImagesAndWritesSixBytes) {
  const auto resource = ReadBytes(IconHeader(0, 1, 0));
  ASSERT_NE(nullptr, resource);
  EXPECT_EQ(0u, resource->imageCount);
  EXPECT_TRUE(resource->images.empty());
  icons.WriteIconFile(*resource, kOutput);
  // The length is given because the text contains zero bytes and would otherwise end at the first.
  EXPECT_EQ(std::string("\0\0\1\0\0\0", 6), ReadHostFile(kOutput));
}

TEST_F(IconFileTest, ImagesAreReadWhereTheDirectorySaysEvenWhenTheyOverlap) {
  // Both entries name the same bytes.
  const std::string image = Image(k4Bit, 7);
  // Both entries point to 38, the first byte after the two-entry directory.
  const std::string source = IconHeader(0, 1, 2) + Entry(image, uint32_t(image.size()), 38) +
                             Entry(image, uint32_t(image.size()), 38) + image;
  const auto resource = ReadBytes(source);
  ASSERT_NE(nullptr, resource);
  ASSERT_EQ(2u, resource->imageCount);
  EXPECT_EQ(image, Bytes(resource->images[0]));
  EXPECT_EQ(image, Bytes(resource->images[1]));
  EXPECT_NE(resource->images[0].bits.get(), resource->images[1].bits.get()) << "own bytes each";
}

TEST_F(IconFileTest, MalformedFilesEndInTheirMessage) {
  // 744 bytes, with the colour table ending at 104. The malformed images below are this one with a
  // field patched or its end cut off.
  const std::string good = Image(k4Bit);
  const uint32_t goodSize = uint32_t(good.size());
  auto single = [](const std::string& image) { return IconFile({image}); };
  auto patched = [&good](size_t at, uint32_t value) {
    std::string image = good;
    Put32(image, at, value);
    return image;
  };
  // Takes an optional base image so that two patches can be combined, as in the case of many
  // planes on a huge width.
  auto patched16 = [&good](size_t at, uint32_t value, std::string image = {}) {
    if (image.empty()) image = good;
    Put16(image, at, value);
    return image;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The message tells how far the reader got. Several sizes sit right at a limit: 41 rows need 104
  // + 41 * 16 = 760 bytes for the colour bitmap alone, more than the image's 744. Others catch
  // 32-bit sums: 0xFFFFFFF0 + 0x20 wraps to 0x10, and a width of 0x7FFFFFFF at 4 bits wraps to a
  // scan line of 0 bytes, which would seem to fit.
  const Case cases[] = {
      {"an empty file", "", kHeaderReadFailed},
      {"a header cut short", IconHeader(0, 1, 1).substr(0, 5), kHeaderReadFailed},
      {"reserved not 0", IconHeader(1, 1, 0), kHeaderReadFailed},
      {"a cursor", IconHeader(0, 2, 0), kHeaderReadFailed},
      {"type 0", IconHeader(0, 0, 0), kHeaderReadFailed},
      {"no directory", IconHeader(0, 1, 1), kDirectoryReadFailed},
      {"half a directory", IconFile({good, good}).substr(0, 6 + 24), kDirectoryReadFailed},
      {"a count far beyond the file", IconHeader(0, 1, 65535) + Entry(good, goodSize, 22) + good,
       kDirectoryReadFailed},
      {"data running past the end", single(good).substr(0, 22 + goodSize - 1), kImageReadFailed},
      {"an offset past the end", IconHeader(0, 1, 1) + Entry(good, goodSize, 4096) + good,
       kImageReadFailed},
      {"an offset and size past 4 GiB", IconHeader(0, 1, 1) + Entry(good, 0x20, 0xFFFFFFF0u) + good,
       kImageReadFailed},
      {"a size of 4 GiB", IconHeader(0, 1, 1) + Entry(good, 0xFFFFFFFFu, 22) + good,
       kImageReadFailed},
      {"an image of no bytes", IconHeader(0, 1, 1) + Entry(good, 0, 22) + good, kConvertFailed},
      {"an image too small for its header", single(good.substr(0, 39)), kConvertFailed},
      {"a header shorter than a bitmap header", single(patched(0, 12)), kConvertFailed},
      {"a header longer than the image", single(patched(0, goodSize + 1)), kConvertFailed},
      {"a compressed image", single("\x89PNG\r\n\x1a\n" + good.substr(8)), kConvertFailed},
      {"width 0", single(patched(4, 0)), kConvertFailed},
      {"height 0", single(patched(8, 0)), kConvertFailed},
      {"height 1, no rows of each bitmap", single(patched(8, 1)), kConvertFailed},
      {"a negative width", single(patched(4, uint32_t(-32))), kConvertFailed},
      {"a negative height", single(patched(8, uint32_t(-64))), kConvertFailed},
      {"no bits per pixel", single(patched16(14, 0)), kConvertFailed},
      {"no planes", single(patched16(12, 0)), kConvertFailed},
      {"a colour table past the image", single(patched(32, 300)), kConvertFailed},
      {"a colour bitmap past the image", single(patched(8, 2 * 41)), kConvertFailed},
      {"a mask one byte short", single(good.substr(0, good.size() - 1)), kConvertFailed},
      {"a width whose scan line overflows 32 bits", single(patched(4, 0x7FFFFFFF)), kConvertFailed},
      {"a scan line that overflows with many planes",
       single(patched16(12, 0xFFFF, patched(4, 0x7FFFFFFF))), kConvertFailed},
      {"a good image, then a bad one", IconFile({good, good.substr(0, 30)}), kConvertFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReadFails(c.bytes, c.message);
  }
}

TEST_F(IconFileTest, OverlappingImagesCannotAddUpToAnAbsurdSize) {
  // A 128 x 128 true-colour image of 67624 bytes named by every entry.
  const std::string image = Image(Bitmap{.width = 128, .height = 128, .bitCount = 32});
  // Points each entry at the same data after the directory, so the file grows by 16 bytes per
  // entry while the memory asked for grows by 67624.
  auto named = [&image](uint32_t count) {
    std::string bytes = IconHeader(0, 1, count);
    for (uint32_t i = 0; i < count; ++i)
      bytes += Entry(image, uint32_t(image.size()), 6 + 16 * count);
    return bytes + image;
  };
  // 1000 entries: 67 MB from an 84 KB file, more than any icon holds.
  ExpectReadFails(named(1000), kReallocateFailed);
  // A tenth of that is still read.
  const auto resource = ReadBytes(named(100));
  // 100 entries ask for about 6.8 MB, which shows that the limit is on the sum and not on sharing
  // the data.
  ASSERT_NE(nullptr, resource);
  EXPECT_EQ(100u, resource->imageCount);
}

TEST_F(IconFileTest, BindingWithoutAnImageFails) {
  EXPECT_FALSE(icons.BindImagePointers(nullptr));
  IconImage empty;
  // An image without bytes is refused before anything is bound, so its pointers stay null.
  EXPECT_FALSE(icons.BindImagePointers(&empty));
  EXPECT_EQ(nullptr, empty.xorBits);
}

TEST_F(IconFileTest, TheTitleIsThePathInTheAnsiCodePage) {
  // 0xE9 is "é" in the machine's code page 1252.
  const std::string path = "D:\\Ic\xE9nes\\missing.ico";
  // No such file is written, so the read fails at the open.
  user.Answer(win::kIdOk);
  EXPECT_EQ(nullptr, icons.ReadIconFile(path));
  // The desktop records captions in UTF-8, so the single byte 0xE9 has to come back as the
  // two-byte form of the same letter.
  ExpectBoxes(0, {kOpenFailed}, "D:\\Icénes\\missing.ico");
}

// Routes the system calls through a fault platform around the same machine; until a fault is set,
// the calls behave as in the base fixture.
class IconFileFaultTest : public IconFileTest {
 protected:
  void SetUp() override {
    IconFileTest::SetUp();
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
  }
  void TearDown() override {
    // Os() must point back to the machine before the base fixture is torn down, and the fault
    // platform is freed last, when nothing refers to it.
    SetOs(machine.get());
    IconFileTest::TearDown();
    faults.reset();
  }
  std::unique_ptr<CFaultPlatform> faults;
};

// With two images there are six reads and two seeks: reads 1 to 3 take the header fields, 4 the
// whole directory, 5 and 6 the images, with one seek for each image.
TEST_F(IconFileFaultTest, FailedReadsEndInTheirMessage) {
  const std::string file = IconFile({Image(k4Bit), Image(k8Bit)});
  struct Case {
    const char* name;
    FaultKind kind;
    int nth;
    const char* message;
  };
  // Reads: three header fields, the directory, then one per image.
  const Case cases[] = {
      {"the open", FaultKind::Open, 1, kOpenFailed},
      {"the type field", FaultKind::Read, 2, kHeaderReadFailed},
      {"the directory", FaultKind::Read, 4, kDirectoryReadFailed},
      {"the second image", FaultKind::Read, 6, kImageReadFailed},
      {"the move to the first image", FaultKind::Seek, 1, kSeekFailed},
      {"the move to the second image", FaultKind::Seek, 2, kSeekFailed},
  };
  WriteHostFile(kSource, file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults->FailCall(c.kind, c.nth);
    const size_t before = Desktop().MessageBoxes().size();
    user.Answer(win::kIdOk);
    EXPECT_EQ(nullptr, icons.ReadIconFile(kSource));
    ExpectBoxes(before, {c.message}, kSource);
    // Removes the fault so that the next case meets its own alone.
    faults->Clear(c.kind);
  }
}

TEST_F(IconFileFaultTest, FailedWritesStopTheFileWithAMessageOnlyUpToTheHeader) {
  WriteHostFile(kSource, IconFile({Image(k4Bit, 1), Image(k8Bit, 2)}));
  const auto resource = icons.ReadIconFile(kSource);
  ASSERT_NE(nullptr, resource);
  // Equals what a complete write produces, as these images already have a biSizeImage of zero.
  const std::string whole = IconFile({Image(k4Bit, 1), Image(k8Bit, 2)});
  struct Case {
    const char* name;
    // An image goes out as the 20 bytes before biSizeImage, its 4 zero bytes and the rest. Write 8
    // is therefore the first image's rest, and the file then ends at 38 + 24 = 62.
    int nth;         // the failing write: 3 header fields, 2 entries, 3 per image
    size_t moved;    // bytes it still writes
    size_t written;  // bytes in the file afterwards
    const char* message;
  };
  const Case cases[] = {
      {"the reserved field", 1, 0, 0, kHeaderWriteFailed},
      {"half the count", 3, 1, 5, kHeaderWriteFailed},
      {"the second entry", 5, 3, 6 + 16 + 3, nullptr},
      {"the first image's last part", 8, 0, 38 + 24, nullptr},
      {"the second image's first part", 9, 7, 38 + Image(k4Bit).size() + 7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults->FailWritePartly(c.nth, c.moved);
    const size_t before = Desktop().MessageBoxes().size();
    // An answer is queued only when a box is due, so that none is left over for a later case.
    if (c.message != nullptr) user.Answer(win::kIdOk);
    icons.WriteIconFile(*resource, kOutput);
    std::vector<std::string> messages;
    if (c.message != nullptr) messages.push_back(c.message);
    ExpectBoxes(before, messages, kOutput);
    // What was written before the failure stays in the file: failing the second entry after 3
    // bytes leaves 6 + 16 + 3 = 25.
    EXPECT_EQ(whole.substr(0, c.written), ReadHostFile(kOutput));
    faults->Clear(FaultKind::Write);
  }

  // Here the output file cannot even be opened, which has its own message, unlike a failed header
  // write.
  faults->FailCall(FaultKind::Open, 1);
  const size_t before = Desktop().MessageBoxes().size();
  user.Answer(win::kIdOk);
  icons.WriteIconFile(*resource, kOutput);
  ExpectBoxes(before, {kCreateFailed}, kOutput);
}

}  // namespace
}  // namespace setup::test
