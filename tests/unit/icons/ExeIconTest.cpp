// The program icon writer: the group directory it builds, the first image it takes from an
// icon file, and what it asks of the resource update, on the emulated machine and through the
// fault platform.
#include <gtest/gtest.h>

#include <vector>

#include "icons/ExeIcon.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "platform/emulated/PeFile.h"
#include "unit/common/MachineFixture.h"
#include "unit/common/PeFixture.h"

namespace setup {
namespace {

using testing::NumberedKey;

// Checks how an icon file's first image becomes icon 1 of a program file. The icon file is parsed
// into a group directory and the image's bytes, which ReplaceExeIcon writes in one resource
// update. The tests compare the program's resource table, or its raw bytes where nothing may
// change, before and after. Failures come from malformed icon files, from a program that is plain
// text and from faults injected into the update's calls; a recording platform shows the order of
// those calls.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

std::array<uint8_t, kIconDirEntrySize> Entry(uint8_t width, uint8_t height, uint8_t colours,
                                             uint16_t planes, uint16_t bits, uint32_t size,
                                             uint32_t offset) {
  // The 12 bytes not listed start as zero and are filled by the loop below.
  std::array<uint8_t, kIconDirEntrySize> entry = {width, height, colours, 0};
  // Planes and bits share one 32-bit field, planes in the low half: 1 plane at 4 bits is
  // 0x00040001, stored as 01 00 04 00.
  const uint32_t fields[] = {planes | uint32_t{bits} << 16, size, offset};
  for (size_t i = 0; i < 3; ++i)
    for (size_t b = 0; b < 4; ++b)
      entry[4 + i * 4 + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
  return entry;
}

// The 20 bytes are a 6-byte header with a count of one, the entry's first 12 bytes and a 2-byte
// image number in place of the entry's 4-byte file offset. A size of 744 is 0x2E8 and so appears
// as E8 02 00 00.
TEST(IconGroupTest, CarriesTheEntrysFirstTwelveBytesAndTheImageNumber) {
  struct Case {
    const char* name;
    std::array<uint8_t, kIconDirEntrySize> entry;
    const char* expected;
  };
  const Case cases[] = {
      {"32x32 at 4 bits", Entry(32, 32, 16, 1, 4, 744, 22),
       "00 00 01 00 01 00 20 20 10 00 01 00 04 00 E8 02 00 00 01 00"},
      {"256 pixels wide at 32 bits", Entry(0, 0, 0, 1, 32, 0x10828, 0x56),
       "00 00 01 00 01 00 00 00 00 00 01 00 20 00 28 08 01 00 01 00"},
      {"reserved byte and odd planes kept",
       {16, 16, 2, 7, 3, 0, 1, 0, 0x30, 1, 0, 0, 1, 2, 3, 4},
       "00 00 01 00 01 00 10 10 02 07 03 00 01 00 30 01 00 00 01 00"},
  };
  for (const Case& c : cases) {
    const std::string group = BuildIconGroup(c.entry);
    EXPECT_EQ(group.size(), kIconGroupSize) << c.name;
    EXPECT_EQ(Hex(group), c.expected) << c.name;
  }
}

// An icon file: the header with its count, the directory, then the images' bytes.
std::string IconFile(uint16_t count, const std::vector<std::array<uint8_t, 16>>& entries,
                     const std::string& images) {
  // The count is independent of the number of entries, so a test can write a header that disagrees
  // with its directory.
  std::string file = {0, 0, 1, 0, static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
  for (const auto& entry : entries) file.append(reinterpret_cast<const char*>(entry.data()), 16);
  return file + images;
}

// Gives each test a program file with sample resources and, under the two keys ReplaceExeIcon
// writes, old contents that tell a replaced resource from an untouched one.
class ExeIconTest : public testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    testing::PeRecipe recipe;
    recipe.resourceAt = 2;
    recipe.resources = testing::SampleResources();
    // What a program may already have under the numbers written.
    recipe.resources[NumberedKey(14, 1, 0)] = {"old group", 0};
    // Type 3 is an icon image and type 14 the icon group; the other two numbers are the resource's
    // number and its language.
    recipe.resources[NumberedKey(3, 1, 0)] = {"old image", 0};
    program = testing::MakePe(recipe);
    WriteHostFile(kProgram, program);
  }

  // Parses the program file as it is now, so changes show only after an update has been saved. A
  // file that cannot be parsed fails the test but still returns the table.
  emulated::ResourceTable Resources() {
    emulated::ResourceTable table;
    std::string error;
    EXPECT_TRUE(emulated::ReadPeResources(ReadHostFile(kProgram), &table, &error)) << error;
    return table;
  }

  static constexpr char kProgram[] = "C:\\App\\bin\\Tool.exe";
  static constexpr char kIcon[] = "C:\\App\\bin\\brand.ico";
  // The program file's bytes as first written, for the tests that expect no change at all.
  std::string program;
};

// Three images, the first 40 bytes at offset 54, the others after it.
std::string ThreeImages() {
  // The offsets follow from the sizes: the directory ends at 6 + 3 * 16 = 54, the second image
  // starts at 54 + 40 = 94 and the third at 94 + 60 = 154.
  const std::string first(40, '1'), second(60, '2'), third(80, '3');
  return IconFile(3,
                  {Entry(32, 32, 16, 1, 4, 40, 54), Entry(16, 16, 0, 1, 8, 60, 94),
                   Entry(48, 48, 0, 1, 32, 80, 154)},
                  first + second + third);
}

TEST_F(ExeIconTest, TheFirstImageBecomesIconOneBesideTheProgramsOwnIcons) {
  WriteHostFile(kIcon, ThreeImages());
  EXPECT_TRUE(ReplaceExeIcon(kIcon, kProgram));
  // Comparing whole tables also proves that the program's other resources survive and that the
  // second and third images add nothing.
  emulated::ResourceTable expected = testing::SampleResources();
  expected[NumberedKey(14, 1, 0)] = {BuildIconGroup(Entry(32, 32, 16, 1, 4, 40, 54)), 0};
  expected[NumberedKey(3, 1, 0)] = {std::string(40, '1'), 0};
  const emulated::ResourceTable seen = Resources();
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Hex(seen.at(NumberedKey(14, 1, 0)).bytes),
            "00 00 01 00 01 00 20 20 10 00 01 00 04 00 28 00 00 00 01 00")
      << "a group of one entry: the first image";
}

// One image of 40 bytes at offset 22 makes a file of 62 bytes, so a size of 41 is one too many.
// The wrapping case adds 0xFFFFFFF0 and 0x20, which is 0x10 in 32 bits and would look as if it
// fitted; the sum has to be checked without that loss.
TEST_F(ExeIconTest, IconFilesWhoseFirstImageCannotBeReadChangeNothing) {
  struct Case {
    const char* name;
    std::string icon;  // empty: no icon file
  };
  const std::string image(40, 'x');
  const Case cases[] = {
      {"missing icon file", ""},
      {"shorter than the header", std::string("\0\0\1\0", 4)},
      {"shorter than the first entry", IconFile(1, {}, std::string(10, 'e'))},
      {"offset past the end", IconFile(1, {Entry(32, 32, 16, 1, 4, 40, 4000)}, image)},
      {"size past the end", IconFile(1, {Entry(32, 32, 16, 1, 4, 41, 22)}, image)},
      {"size and offset wrap around",
       IconFile(1, {Entry(32, 32, 16, 1, 4, 0xFFFFFFF0, 0x20)}, image)},
      {"absurd size", IconFile(1, {Entry(32, 32, 16, 1, 4, 0xFFFFFFFF, 22)}, image)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.icon.empty()) {
      // Keeps the missing-file case independent of its place in the table.
      machine->Files().DeleteFile(kIcon);
    } else {
      WriteHostFile(kIcon, c.icon);
    }
    ExeIconResources resources;
    EXPECT_FALSE(ReadExeIconResources(kIcon, &resources));
    EXPECT_FALSE(ReplaceExeIcon(kIcon, kProgram));
    // Compares raw bytes, so even a rewrite that kept the same resources would be noticed.
    EXPECT_EQ(ReadHostFile(kProgram), program) << "the program file was changed";
  }
}

TEST_F(ExeIconTest, TheFirstEntryIsTakenWhateverTheCountSays) {
  // The header claims no images, yet a full entry follows, naming 5 bytes at offset 22.
  WriteHostFile(kIcon, IconFile(0, {Entry(16, 16, 0, 1, 8, 5, 22)}, "image"));
  ExeIconResources resources;
  ASSERT_TRUE(ReadExeIconResources(kIcon, &resources));
  EXPECT_EQ(resources.image, "image");
  EXPECT_EQ(Hex(resources.group), "00 00 01 00 01 00 10 10 00 00 01 00 08 00 05 00 00 00 01 00");
}

TEST_F(ExeIconTest, AProgramThatIsNotAProgramFileKeepsItsBytes) {
  // The icon file is good here, so the failure can come only from the program file.
  WriteHostFile(kIcon, ThreeImages());
  WriteHostFile(kProgram, "just text");
  EXPECT_FALSE(ReplaceExeIcon(kIcon, kProgram));
  EXPECT_EQ(ReadHostFile(kProgram), "just text");
}

// The result and the program file when one of the resource calls fails.
struct FaultCase {
  const char* name;
  FaultKind kind;
  // Which call of that kind fails, counted from 1: update 1 writes the group, update 2 the image.
  int nth;
  bool result;
  // Whether the program file holds new contents under each key afterwards, regardless of the
  // reported result.
  bool groupWritten, imageWritten;
};

class ExeIconFaultTest : public ExeIconTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ExeIconFaultTest, ReportsTheImageWrite) {
  const FaultCase& c = GetParam();
  WriteHostFile(kIcon, ThreeImages());
  CFaultPlatform faults(*machine);
  SetOs(&faults);
  faults.FailCall(c.kind, c.nth);
  EXPECT_EQ(ReplaceExeIcon(kIcon, kProgram), c.result);
  // Puts the machine back before the local fault platform goes out of scope, since Os() would
  // otherwise refer to a destroyed object.
  SetOs(machine.get());
  const emulated::ResourceTable seen = Resources();
  EXPECT_EQ(seen.at(NumberedKey(14, 1, 0)).bytes != "old group", c.groupWritten);
  EXPECT_EQ(seen.at(NumberedKey(3, 1, 0)).bytes != "old image", c.imageWritten);
  EXPECT_EQ(faults.Calls(FaultKind::ResourceUpdate), c.kind == FaultKind::ResourceBegin ? 0 : 2)
      << "a failed begin makes no writes; otherwise both are tried";
}

// The group and image rows show that one failed write does not discard the other: the update is
// still saved with whatever succeeded. When the end fails, neither write reaches the file.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExeIconFaultTest,
    ::testing::Values(FaultCase{"begin", FaultKind::ResourceBegin, 1, false, false, false},
                      FaultCase{"group", FaultKind::ResourceUpdate, 1, true, false, true},
                      FaultCase{"image", FaultKind::ResourceUpdate, 2, false, true, false},
                      // The result is that of the image write, which had succeeded.
                      FaultCase{"end", FaultKind::ResourceEnd, 1, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The calls ReplaceExeIcon makes, in order.
class CRecordingUpdates final : public IResourceUpdates, public IResourceUpdate {
 public:
  // The caller owns and destroys the returned update, so it gets a small forwarder while the log
  // stays in the recorder.
  std::unique_ptr<IResourceUpdate> Begin(const std::string& path) override {
    calls.push_back("begin " + path);
    return std::unique_ptr<IResourceUpdate>(new CForward(*this));
  }
  bool Update(uint16_t type, uint16_t number, uint16_t language, const std::string& data) override {
    // Records the data's size rather than its bytes; the contents are checked by the tests that
    // read the program file back.
    calls.push_back("update " + std::to_string(type) + " " + std::to_string(number) + " " +
                    std::to_string(language) + " " + std::to_string(data.size()) + " bytes");
    return true;
  }
  bool End(bool discard) override {
    calls.push_back(discard ? "end discarding" : "end saving");
    return true;
  }
  std::vector<std::string> calls;

 private:
  class CForward final : public IResourceUpdate {
   public:
    explicit CForward(CRecordingUpdates& to) : to(to) {}
    bool Update(uint16_t type, uint16_t number, uint16_t language,
                const std::string& data) override {
      return to.Update(type, number, language, data);
    }
    bool End(bool discard) override { return to.End(discard); }

   private:
    // The recorder must outlive the updates it hands out.
    CRecordingUpdates& to;
  };
};

// The machine's files with the recording resource update.
class CRecordingPlatform final : public CFaultPlatform {
 public:
  using CFaultPlatform::CFaultPlatform;
  // Replaces the resource update alone, so the icon file is still read from the machine.
  IResourceUpdates& ResourceUpdates() override { return updates; }
  CRecordingUpdates updates;
};

TEST_F(ExeIconTest, WritesTheGroupThenTheImageInLanguageZeroAndSaves) {
  WriteHostFile(kIcon, ThreeImages());
  CRecordingPlatform recording(*machine);
  SetOs(&recording);
  EXPECT_TRUE(ReplaceExeIcon(kIcon, kProgram));
  SetOs(machine.get());
  // 20 bytes is the group of one entry and 40 the first of the three images.
  const std::vector<std::string> expected = {
      std::string("begin ") + kProgram,
      "update " + std::to_string(win::kRtGroupIcon) + " 1 0 20 bytes",
      "update " + std::to_string(win::kRtIcon) + " 1 0 40 bytes",
      "end saving",
  };
  EXPECT_EQ(recording.updates.calls, expected);
}

}  // namespace
}  // namespace setup
