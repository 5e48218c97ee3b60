// The resource writer of the emulated machine on program files built in memory: the tree read
// back as written, every other section and the bytes after them kept, the headers fixed, and
// damaged files refused without a read outside them.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/emulated/PeFile.h"
#include "unit/common/PeFixture.h"

namespace setup::emulated {
namespace {

using testing::GetLe;
using testing::MakePe;
using testing::NumberedKey;
using testing::PeLayout;
using testing::PeRecipe;
using testing::PutLe;

// Prints one line per resource, with numbers bare and names in quotes, so a failed comparison is
// readable. It shows sizes and not contents; equal descriptions don't prove equal bytes.
std::string Describe(const ResourceTable& table) {
  std::string text;
  const auto name = [](const ResourceName& n) {
    if (n.isNumber) return std::to_string(n.number);
    return "\"" + std::string(n.text.begin(), n.text.end()) + "\"";
  };
  for (const auto& [key, data] : table)
    text += name(key.type) + "/" + name(key.name) + "/" + name(key.language) + " " +
            std::to_string(data.bytes.size()) + " bytes, code page " +
            std::to_string(data.codePage) + "\n";
  return text;
}

// A failed read marks the test as failed but doesn't stop it; the caller then gets whatever the
// table holds.
ResourceTable Read(const std::string& file) {
  ResourceTable table;
  std::string error;
  EXPECT_TRUE(ReadPeResources(file, &table, &error)) << error;
  return table;
}

struct SectionHeader {
  std::string name;
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

// Takes the section table straight from the file's bytes, independent of the code under test. The
// caller must say whether the image is 64-bit.
std::vector<SectionHeader> Sections(const std::string& file, bool is64) {
  const PeLayout layout{is64};
  std::vector<SectionHeader> sections;
  const size_t count = GetLe(file, layout.Coff() + 2, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = layout.Section(i);
    std::string name = file.substr(at, 8);
    // A section name fills 8 bytes padded with zeros, and has no terminating zero when it uses all
    // 8.
    name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
    sections.push_back({name, static_cast<uint32_t>(GetLe(file, at + 8, 4)),
                        static_cast<uint32_t>(GetLe(file, at + 12, 4)),
                        static_cast<uint32_t>(GetLe(file, at + 16, 4)),
                        static_cast<uint32_t>(GetLe(file, at + 20, 4))});
  }
  return sections;
}

// The new icon pair the setup writes, beside what a program has.
ResourceTable WithIconPair(ResourceTable table, size_t imageSize = 744) {
  // Assigning by key replaces an entry that is already there, so the result has the pair exactly
  // once. imageSize lets a case decide whether the tree still fits its old section.
  table[NumberedKey(14, 1, 0)] = {std::string(20, 'G'), 0};
  table[NumberedKey(3, 1, 0)] = {std::string(imageSize, 'I'), 0};
  return table;
}

struct PlacementCase {
  const char* name;
  bool is64;
  int resourceAt;    // -1: the program has no resources
  size_t imageSize;  // of the new icon image
  uint32_t resourceSlack;
  // Where the new tree lands: the old resource section's index, or a new last section.
  enum { SameSection, NewSection } where;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Builds a program from the case, replaces its resources and compares the section tables before
// and after. The rules checked are that unrelated sections stay put, that the resource directory,
// image size and symbol pointer agree with the new layout, and that no two sections overlap.
TEST_P(PlacementTest, KeepsEverythingElseAndFixesTheHeaders) {
  const PlacementCase& c = GetParam();
  PeRecipe recipe;
  recipe.is64 = c.is64;
  recipe.resourceAt = c.resourceAt;
  recipe.resourceSlack = c.resourceSlack;
  if (c.resourceAt >= 0) recipe.resources = testing::SampleResources();
  recipe.extras = "symbol table and strings after the sections";
  const std::string before = MakePe(recipe);
  const ResourceTable expected =
      WithIconPair(c.resourceAt >= 0 ? recipe.resources : ResourceTable(), c.imageSize);

  std::string after, error;
  ASSERT_TRUE(ReplacePeResources(before, expected, &after, &error)) << error;
  EXPECT_EQ(Describe(Read(after)), Describe(expected));
  // Describe above gives the readable difference; this comparison also catches wrong contents of
  // the right size.
  EXPECT_EQ(Read(after), expected) << "the resources' bytes differ";

  const PeLayout layout{c.is64};
  const auto old = Sections(before, c.is64);
  const auto now = Sections(after, c.is64);
  // A new section is appended, so its index is the old section count: 3 if resources existed
  // before, 2 if not.
  const size_t resourceIndex =
      c.where == PlacementCase::SameSection ? static_cast<size_t>(c.resourceAt) : old.size();
  ASSERT_EQ(now.size(), c.where == PlacementCase::SameSection ? old.size() : old.size() + 1);
  // Every other section keeps its address, size and bytes.
  for (size_t i = 0; i < old.size(); ++i) {
    // A resourceAt of -1 equals no index, so a program without resources has all its sections
    // compared.
    if (static_cast<int>(i) == c.resourceAt) continue;
    SCOPED_TRACE(old[i].name);
    EXPECT_EQ(now[i].virtualAddress, old[i].virtualAddress);
    EXPECT_EQ(now[i].virtualSize, old[i].virtualSize);
    EXPECT_EQ(now[i].rawSize, old[i].rawSize);
    EXPECT_EQ(after.substr(now[i].rawOffset, now[i].rawSize),
              before.substr(old[i].rawOffset, old[i].rawSize));
  }
  const SectionHeader& resources = now[resourceIndex];
  EXPECT_EQ(resources.name, ".rsrc");
  // Entry 2 of the data directories is the resource table: its address, then its size. Windows
  // finds resources through this entry and not by the name .rsrc.
  EXPECT_EQ(GetLe(after, layout.Directory(2), 4), resources.virtualAddress);
  EXPECT_EQ(GetLe(after, layout.Directory(2) + 4, 4), resources.virtualSize);
  EXPECT_EQ(resources.rawSize % testing::kPeFileAlignment, 0u);
  EXPECT_EQ(resources.virtualAddress % testing::kPeSectionAlignment, 0u);
  // The size in the file is padded to the file alignment, while the virtual size is the true
  // length of the tree.
  EXPECT_GE(resources.rawSize, resources.virtualSize);
  // The second condition leaves out programs that had no resource section to empty.
  if (c.where == PlacementCase::NewSection && c.resourceAt >= 0) {
    // The old section stays mapped where it was, emptied.
    const SectionHeader& cleared = now[c.resourceAt];
    EXPECT_EQ(after.substr(cleared.rawOffset, cleared.rawSize), std::string(cleared.rawSize, '\0'));
  }

  // The image size is the highest section end, rounded up to the section alignment. The sum is
  // done in 64 bits so that it can't wrap.
  uint64_t imageEnd = 0;
  for (const SectionHeader& s : now)
    imageEnd = std::max<uint64_t>(
        imageEnd,
        testing::AlignPe(uint64_t{s.virtualAddress} + s.virtualSize, testing::kPeSectionAlignment));
  EXPECT_EQ(GetLe(after, layout.SizeOfImage(), 4), imageEnd);
  // Sections do not overlap, in the file or in memory.
  for (size_t i = 0; i < now.size(); ++i)
    for (size_t j = i + 1; j < now.size(); ++j) {
      // Two ranges are apart when either one ends at or before the start of the other; touching is
      // allowed.
      EXPECT_TRUE(now[i].rawOffset + now[i].rawSize <= now[j].rawOffset ||
                  now[j].rawOffset + now[j].rawSize <= now[i].rawOffset)
          << now[i].name << " and " << now[j].name << " overlap in the file";
      EXPECT_TRUE(now[i].virtualAddress + now[i].virtualSize <= now[j].virtualAddress ||
                  now[j].virtualAddress + now[j].virtualSize <= now[i].virtualAddress)
          << now[i].name << " and " << now[j].name << " overlap in memory";
    }
  // The bytes after the sections moved with their end, and their pointer with them.
  const size_t symbols = GetLe(after, layout.Coff() + 8, 4);
  // substr runs to the end of the file, so this also proves that nothing follows the extras.
  EXPECT_EQ(after.substr(symbols), recipe.extras);
  EXPECT_EQ(GetLe(after, layout.Checksum(), 4), 0u) << "a checksum appeared where none was set";
}

// Resource section 2 is the last of three, so it can grow in place. Sections 0 and 1 have a
// neighbour behind them: with an 8-byte image and 0x200 bytes of slack the tree fits, with 6000 or
// 9000 bytes and no slack it has to move to a new section. The case name becomes the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(
        PlacementCase{"last_grows", false, 2, 6000, 0, PlacementCase::SameSection},
        PlacementCase{"last_grows_64", true, 2, 6000, 0, PlacementCase::SameSection},
        PlacementCase{"last_small", false, 2, 8, 0, PlacementCase::SameSection},
        PlacementCase{"middle_fits", false, 1, 8, 0x200, PlacementCase::SameSection},
        PlacementCase{"middle_fits_64", true, 1, 8, 0x200, PlacementCase::SameSection},
        PlacementCase{"middle_too_small", false, 1, 6000, 0, PlacementCase::NewSection},
        PlacementCase{"middle_too_small_64", true, 1, 6000, 0, PlacementCase::NewSection},
        PlacementCase{"first_too_small", false, 0, 9000, 0, PlacementCase::NewSection},
        PlacementCase{"none", false, -1, 744, 0, PlacementCase::NewSection},
        PlacementCase{"none_64", true, -1, 744, 0, PlacementCase::NewSection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeFileTest, AChecksumThatWasSetIsRecomputed) {
  PeRecipe recipe;
  recipe.resourceAt = 2;
  recipe.resources = testing::SampleResources();
  // Any value but 0 marks the checksum as set; the placement cases leave it at 0 and expect it to
  // stay 0.
  recipe.checksum = 0x1234;
  std::string after, error;
  ASSERT_TRUE(ReplacePeResources(MakePe(recipe), WithIconPair(recipe.resources), &after, &error))
      << error;
  const PeLayout layout{false};
  // PeChecksum serves as the reference here; the next test checks it against sums worked out by
  // hand.
  EXPECT_EQ(GetLe(after, layout.Checksum(), 4), PeChecksum(after, layout.Checksum()));
  EXPECT_NE(GetLe(after, layout.Checksum(), 4), 0x1234u);
}

TEST(PeFileTest, ChecksumFoldsCarriesSkipsItsFieldAndAddsTheLength) {
  struct Case {
    std::string bytes;
    size_t field;
    uint32_t expected;
  };
  // The bytes are summed as little-endian 16-bit words and the length is added: 1 + 2 + 4 = 7 in
  // the first case. A field at 100 lies past the data, so nothing is skipped there. In the last
  // case bytes 2 to 5 count as zero, which leaves 1 + 2 + 8 = 11.
  const Case cases[] = {
      {std::string("\x01\x00\x02\x00", 4), 100, 3 + 4},
      {std::string("\xFF\xFF\x02\x00", 4), 100, 2 + 4},                // 0x10001 folds to 2
      {std::string("\x01\x00\x02\x00\x07", 5), 100, 10 + 5},           // a last odd byte counts
      {std::string("\x01\x00\xAA\xBB\xCC\xDD\x02\x00", 8), 2, 3 + 8},  // the field is zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeChecksum(c.bytes, c.field), c.expected) << "for " << c.bytes.size() << " bytes";
}

TEST(PeFileTest, AProgramWithoutRoomForAnotherSectionHeaderIsRefused) {
  PeRecipe recipe;
  // Headers that end right after the section table of two sections.
  recipe.sizeOfHeaders = static_cast<uint32_t>(PeLayout{false}.Section(2));
  std::string after, error;
  // The recipe has no resources, so the tree needs a new section, whose header would start exactly
  // where the headers end.
  EXPECT_FALSE(ReplacePeResources(MakePe(recipe), WithIconPair({}), &after, &error));
  EXPECT_NE(error.find("no room"), std::string::npos) << "seen: " << error;
}

TEST(PeFileTest, AResourceSectionWhoseBytesOthersShareIsNotRebuiltOverThem) {
  PeRecipe recipe;
  recipe.resourceAt = 1;
  recipe.resourceSlack = 0x200;
  const PeLayout layout{false};
  const std::string valid = MakePe(recipe);
  // Offset 20 in a section header is the section's position in the file. Both halves of this test
  // change that field for the resource section.
  const size_t text = GetLe(valid, layout.Section(0) + 20, 4);

  // Over the headers, whose zeros read as an empty tree: there is no room left for a new one.
  std::string headers = valid;
  // Position 0 lays the resource section over the start of the file. A tree keeps its entry counts
  // in the two 16-bit fields at 12 and 14, and the header bytes there are zero.
  PutLe(&headers, layout.Section(1) + 20, 0, 4);
  EXPECT_TRUE(Read(headers).empty());
  std::string after, error;
  EXPECT_FALSE(ReplacePeResources(headers, WithIconPair({}), &after, &error));
  EXPECT_NE(error.find("no room"), std::string::npos) << "seen: " << error;

  // Over the code: the tree goes to a new section and the code keeps its bytes.
  std::string code = valid;
  PutLe(&code, layout.Section(1) + 20, text, 4);
  ASSERT_TRUE(ReplacePeResources(code, WithIconPair({}), &after, &error)) << error;
  EXPECT_EQ(Read(after), WithIconPair({}));
  // The fixture fills the code with 0xCC, so a tree written over it would show here.
  EXPECT_EQ(after.substr(text, 0x300), std::string(0x300, '\xCC'));
}

TEST(PeFileTest, ANewSectionComesAfterTheHeadersOfAnImageThatClaimsNoSize) {
  const PeLayout layout{false};
  std::string file = MakePe(PeRecipe());
  // An image size of 0, empty sections at address 0, headers that claim more than the file.
  PutLe(&file, layout.SizeOfImage(), 0, 4);
  // Writes 16 zero bytes from offset 8 of each header: virtual size, address, size in the file and
  // position in the file.
  for (size_t i = 0; i < 2; ++i) PutLe(&file, layout.Section(i) + 8, 0, 16);
  // Offset 60 of the optional header is the size of the headers. With no image size and no section
  // ends to go by, it alone decides where the new section starts.
  PutLe(&file, layout.Optional() + 60, 0x8C00, 4);
  file.resize(0x500);
  std::string after, error;
  ASSERT_TRUE(ReplacePeResources(file, WithIconPair({}), &after, &error)) << error;
  EXPECT_EQ(Read(after), WithIconPair({}));
  const SectionHeader resources = Sections(after, false).at(2);
  // 0x8C00 rounded up to a multiple of 0x1000 is 0x9000. The position in the file stays at 0x8C00,
  // although the file was cut to 0x500 bytes, so the gap has to be filled.
  EXPECT_EQ(resources.virtualAddress, 0x9000u);
  EXPECT_EQ(resources.rawOffset, 0x8C00u);
}

TEST(PeFileTest, EmptyDataLastInTheSectionReadsBack) {
  // Found by the fuzzer: an empty resource sorted last has its data at the section's end.
  PeRecipe recipe;
  recipe.resourceAt = 1;
  recipe.resources = testing::SampleResources();
  // This key sorts after the sample ones. With a length of 0, a start equal to the section's end
  // must still count as inside it.
  recipe
      .resources[{ResourceName::Number(131), ResourceName::Number(2), ResourceName::Number(1033)}] =
      ResourceData{"", 0};
  const std::string file = MakePe(recipe);
  std::string after, error;
  ASSERT_TRUE(ReplacePeResources(file, recipe.resources, &after, &error)) << error;
  EXPECT_EQ(Describe(Read(after)), Describe(recipe.resources));
}

TEST(PeFileTest, SectionsThatShareAddressesAreRefused) {
  // Found by the fuzzer: the resources rebuilt in a section whose address another section
  // also claims were never read back.
  const PeLayout layout{false};
  std::string file = MakePe(PeRecipe());
  // Copies the first section's address into the second's header. An address would then belong to
  // two sections, and a lookup could find the wrong bytes.
  PutLe(&file, layout.Section(1) + 12, GetLe(file, layout.Section(0) + 12, 4), 4);
  ResourceTable table;
  std::string error;
  EXPECT_FALSE(ReadPeResources(file, &table, &error));
  EXPECT_EQ(error, "damaged program file: two sections share addresses");
}

TEST(PeFileTest, HeadersThatClaimGigabytesGetNoNewSection) {
  // Found by the fuzzer: the new section would start 2 GB past a 1 KB file.
  const PeLayout layout{false};
  std::string file = MakePe(PeRecipe());
  PutLe(&file, layout.SizeOfImage(), 0, 4);
  for (size_t i = 0; i < 2; ++i) PutLe(&file, layout.Section(i) + 8, 0, 16);
  // The same set-up as for the image that claims no size, but with headers of 0x88000000 bytes
  // instead of 0x8C00. The replacement must fail instead of padding the file up to that position.
  PutLe(&file, layout.Optional() + 60, 0x88000000u, 4);
  file.resize(0x500);
  std::string after, error;
  EXPECT_FALSE(ReplacePeResources(file, WithIconPair({}), &after, &error));
  EXPECT_EQ(error, "the program file would grow too large");
}

TEST(PeFileTest, ADebugDirectoryMappedOntoTheHeadersMovesNothingThere) {
  const PeLayout layout{false};
  PeRecipe recipe;
  recipe.resourceAt = 2;
  recipe.resources = testing::SampleResources();
  std::string file = MakePe(recipe);
  // A fourth section at address 0 whose bytes are the headers' first 0xFC, and a debug
  // directory in it: its second entry's pointer field is the optional header's size.
  PutLe(&file, layout.Coff() + 2, 4, 2);
  PutLe(&file, layout.Section(3) + 16, 0xFC, 4);
  // Directory 6 is the debug directory, whose entries take 28 bytes each. A size of 0x7E covers
  // four whole entries and half a fifth.
  PutLe(&file, layout.Directory(6), 0x20, 4);
  PutLe(&file, layout.Directory(6) + 4, 0x7E, 4);
  // Checks the arithmetic the test rests on: the second entry starts at 0x20 + 28 = 0x3C and its
  // file pointer is 24 bytes in, at 0x54, where the COFF header keeps the optional header's size.
  ASSERT_EQ(layout.Coff() + 16, 0x20u + 28 + 24);
  std::string after, error;
  ASSERT_TRUE(ReplacePeResources(file, WithIconPair(recipe.resources), &after, &error)) << error;
  EXPECT_EQ(Read(after), WithIconPair(recipe.resources));
  // A writer that took this field for a debug pointer and moved it along with the data would have
  // spoiled the headers.
  EXPECT_EQ(GetLe(after, layout.Coff() + 16, 2), layout.OptionalSize());
}

TEST(PeFileTest, NamesLanguagesAndCodePagesReadBackAsWritten) {
  PeRecipe recipe;
  recipe.resourceAt = 2;
  recipe.resources = testing::SampleResources();
  // Only the fixture's own tree and the reader take part, so a failure here doesn't come from
  // ReplacePeResources.
  EXPECT_EQ(Describe(Read(MakePe(recipe))), Describe(recipe.resources));
}

TEST(PeFileTest, AProgramWithoutResourcesHasNone) {
  EXPECT_TRUE(Read(MakePe(PeRecipe())).empty());
}

// A mutation of a valid program file, and the reason it is then refused for.
struct DamageCase {
  const char* name;
  // Edits the file in place. The edit should leave the earlier checks satisfied, or another reason
  // is reported first.
  std::function<void(std::string*)> damage;
  const char* reason;
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

// A 32-bit program whose resource section is the last of three. The damages and the fuzz loop
// below rely on that index and on kLayout.
std::string ValidProgram() {
  PeRecipe recipe;
  recipe.resourceAt = 2;
  recipe.resources = testing::SampleResources();
  return MakePe(recipe);
}

// The resource section's file offset in ValidProgram().
size_t TreeAt(const std::string& file) {
  return GetLe(file, PeLayout{false}.Section(2) + 20, 4);
}

// Checks the reason as well as the refusal, because a damaged file could also be refused for
// something unrelated to the damage.
TEST_P(DamageTest, IsRefusedWithItsReason) {
  std::string file = ValidProgram();
  GetParam().damage(&file);
  ResourceTable table;
  std::string error, result;
  EXPECT_FALSE(ReadPeResources(file, &table, &error)) << "read: " << Describe(table);
  EXPECT_NE(error.find(GetParam().reason), std::string::npos)
      << "expected a reason with \"" << GetParam().reason << "\", seen \"" << error << "\"";
}

// Has to match the 32-bit recipe of ValidProgram. Being at namespace scope, it can be used by the
// lambdas below without a capture.
const PeLayout kLayout{false};

// The cases follow the file from the outside in: MZ and PE headers, optional header, section
// table, then the resource tree. In the optional header, offset 36 is the file alignment, where
// 0x300 is no power of two, and 92 the number of data directories; 2 is too few because resources
// are the entry with index 2. In a tree directory, 16 bytes of header come before entries of 8
// bytes: a name or number, then a target.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamageTest,
    ::testing::Values(
        DamageCase{"empty", [](std::string* f) { f->clear(); }, "no MZ header"},
        DamageCase{"text", [](std::string* f) { *f = "MZ is not enough"; }, "no MZ header"},
        DamageCase{"no_mz", [](std::string* f) { (*f)[0] = 'X'; }, "no MZ header"},
        DamageCase{"lfanew_past_end", [](std::string* f) { PutLe(f, 0x3C, 0xFFFFFFF0, 4); },
                   "no PE header"},
        DamageCase{"no_pe", [](std::string* f) { (*f)[kLayout.Coff() - 4] = 'N'; },
                   "no PE header"},
        DamageCase{"cut_in_coff", [](std::string* f) { f->resize(kLayout.Coff() + 10); },
                   "no PE header"},
        DamageCase{"no_sections", [](std::string* f) { PutLe(f, kLayout.Coff() + 2, 0, 2); },
                   "section count"},
        DamageCase{"too_many_sections",
                   [](std::string* f) { PutLe(f, kLayout.Coff() + 2, 97, 2); }, "section count"},
        DamageCase{"optional_past_end",
                   [](std::string* f) { f->resize(kLayout.Optional() + 100); },
                   "optional header lies outside"},
        DamageCase{"unknown_magic", [](std::string* f) { PutLe(f, kLayout.Optional(), 0x107, 2); },
                   "unknown optional header"},
        DamageCase{"two_directories",
                   [](std::string* f) { PutLe(f, kLayout.Optional() + 92, 2, 4); },
                   "data directories"},
        DamageCase{"directories_past_header",
                   [](std::string* f) { PutLe(f, kLayout.Optional() + 92, 0x10000, 4); },
                   "data directories"},
        DamageCase{"odd_alignment",
                   [](std::string* f) { PutLe(f, kLayout.Optional() + 36, 0x300, 4); },
                   "alignment"},
        DamageCase{"section_table_past_headers",
                   [](std::string* f) { PutLe(f, kLayout.Optional() + 60, 0x100, 4); },
                   "section table"},
        DamageCase{"section_past_end",
                   [](std::string* f) { PutLe(f, kLayout.Section(1) + 16, 0x7FFFFE00, 4); },
                   "section lies outside the file"},
        DamageCase{"section_past_address_space",
                   [](std::string* f) { PutLe(f, kLayout.Section(1) + 12, 0xFFFFFFF0, 4); },
                   "address space"},
        DamageCase{"directory_in_no_section",
                   [](std::string* f) { PutLe(f, kLayout.Directory(2), 0x90000, 4); },
                   "outside the file"},
        DamageCase{"cut_resource_section",
                   [](std::string* f) {
                     // The size in the header is lowered together with the file, so the section
                     // still lies inside it and the tree itself is what fails.
                     PutLe(f, kLayout.Section(2) + 16, 0x200, 4);
                     f->resize(TreeAt(*f) + 0x200);
                   },
                   "damaged resource tree"},
        DamageCase{"too_many_types",
                   [](std::string* f) { PutLe(f, TreeAt(*f) + 14, 0xFFFF, 2); },
                   "entries lie outside"},
        DamageCase{"type_directory_outside",
                   [](std::string* f) {
                     // The high bit of a target marks a directory and the other 31 bits are its
                     // offset in the tree, here far past the end.
                     PutLe(f, TreeAt(*f) + 16 + 4, 0x80000000u | 0x7FFFFFF0u, 4);
                   },
                   "directory lies outside"},
        DamageCase{"name_outside",
                   [](std::string* f) { PutLe(f, TreeAt(*f) + 16, 0x80000000u | 0x7FFFFFF0u, 4); },
                   "name lies outside"},
        DamageCase{"name_runs_past_end",
                   [](std::string* f) {
                     // The first type has a name, so its entry holds the offset of a string with
                     // the high bit set. That string starts with a 16-bit length, which the next
                     // line raises to 0xFFFF characters.
                     const size_t name = GetLe(*f, TreeAt(*f) + 16, 4) & 0x7FFFFFFF;
                     PutLe(f, TreeAt(*f) + name, 0xFFFF, 2);
                   },
                   "name lies outside"},
        DamageCase{"number_too_large",
                   [](std::string* f) {
                     // The first numbered type follows the two named ones.
                     PutLe(f, TreeAt(*f) + 16 + 2 * 8, 0x10003, 4);
                   },
                   "number is out of range"},
        DamageCase{"leaf_at_type_level",
                   [](std::string* f) {
                     // Clearing the high bit turns the first type's directory into a data entry,
                     // which is valid only at the third level.
                     const size_t at = TreeAt(*f) + 16 + 4;
                     PutLe(f, at, GetLe(*f, at, 4) & 0x7FFFFFFF, 4);
                   },
                   "above the language level"},
        DamageCase{"a_fourth_level",
                   [](std::string* f) {
                     // Every language entry points at the root as if it were a directory.
                     const size_t tree = TreeAt(*f);
                     // Follows the first entry down two levels. type is the offset of the
                     // directory of names, and name that of the directory of languages, whose
                     // first target is then overwritten.
                     const size_t type = GetLe(*f, tree + 16 + 4, 4) & 0x7FFFFFFF;
                     const size_t name = GetLe(*f, tree + type + 16 + 4, 4) & 0x7FFFFFFF;
                     // With the high bit set and offset 0 the target is the root directory, so the
                     // tree would loop for ever without a limit on its depth.
                     PutLe(f, tree + name + 16 + 4, 0x80000000u, 4);
                   },
                   "deeper than three levels"},
        DamageCase{"named_twice",
                   [](std::string* f) {
                     // The string type 6 has languages 1033 and 2052; make both 1033.
                     const size_t tree = TreeAt(*f);
                     // Named and numbered entries are counted separately, at 12 and 14, but stand
                     // in one list.
                     const size_t count = GetLe(*f, tree + 12, 2) + GetLe(*f, tree + 14, 2);
                     for (size_t i = 0; i < count; ++i) {
                       // A named entry has its high bit set, so it can't be mistaken for the
                       // number 6.
                       if (GetLe(*f, tree + 16 + 8 * i, 4) != 6) continue;
                       const size_t type = GetLe(*f, tree + 16 + 8 * i + 4, 4) & 0x7FFFFFFF;
                       const size_t name = GetLe(*f, tree + type + 16 + 4, 4) & 0x7FFFFFFF;
                       // Offset 16 + 8 is the second language entry; its first field is the
                       // language number.
                       PutLe(f, tree + name + 16 + 8, 1033, 4);
                     }
                   },
                   "named twice"},
        DamageCase{"data_outside",
                   [](std::string* f) {
                     const size_t tree = TreeAt(*f);
                     const size_t type = GetLe(*f, tree + 16 + 4, 4) & 0x7FFFFFFF;
                     const size_t name = GetLe(*f, tree + type + 16 + 4, 4) & 0x7FFFFFFF;
                     // No mask is needed at the third level, since a data entry's target has its
                     // high bit clear.
                     const size_t leaf = GetLe(*f, tree + name + 16 + 4, 4);
                     // A data entry begins with the address of the bytes, followed at offset 4 by
                     // their size, which the next case damages.
                     PutLe(f, tree + leaf, 0x7FFF0000, 4);
                   },
                   "data lies outside the file"},
        DamageCase{"data_too_large",
                   [](std::string* f) {
                     const size_t tree = TreeAt(*f);
                     const size_t type = GetLe(*f, tree + 16 + 4, 4) & 0x7FFFFFFF;
                     const size_t name = GetLe(*f, tree + type + 16 + 4, 4) & 0x7FFFFFFF;
                     const size_t leaf = GetLe(*f, tree + name + 16 + 4, 4);
                     PutLe(f, tree + leaf + 4, 0xFFFFFFF0, 4);
                   },
                   "larger than the file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeFileTest, SharedDirectoriesCannotMultiplyTheEntriesWithoutBound) {
  // One type directory of 60000 entries, each naming the same name directory of 60000
  // entries: a few hundred kilobytes that would name billions of resources.
  const size_t entries = 60000;
  // Room for the root, the two large directories and one data entry, with 8 bytes to spare. All
  // other fields stay zero.
  std::string tree(16 + 8 * 2 + 16 + 8 * entries + 16 + 8 * entries + 16, '\0');
  PutLe(&tree, 14, 1, 2);
  // The root has a header and one entry, so the next directory starts at 24.
  const size_t types = 16 + 8;
  PutLe(&tree, 16, 3, 4);
  PutLe(&tree, 20, 0x80000000u | types, 4);
  PutLe(&tree, types + 14, entries, 2);
  const size_t names = types + 16 + 8 * entries;
  for (size_t i = 0; i < entries; ++i) {
    // The numbers run from 1 to 60000, all different and within 16 bits, so neither a duplicate
    // nor an out-of-range number can cause the refusal.
    PutLe(&tree, types + 16 + 8 * i, i + 1, 4);
    // Every entry leads to the same directory, so following them all would visit 60000 times
    // 60000, or 3.6 billion, data entries.
    PutLe(&tree, types + 16 + 8 * i + 4, 0x80000000u | names, 4);
  }
  PutLe(&tree, names + 14, entries, 2);
  const size_t leaf = names + 16 + 8 * entries;
  for (size_t i = 0; i < entries; ++i) {
    PutLe(&tree, names + 16 + 8 * i, i + 1, 4);
    PutLe(&tree, names + 16 + 8 * i + 4, leaf, 4);
  }
  ResourceTable table;
  std::string error;
  // Reports success for any address, so the refusal can't come from data that is missing.
  const RvaReader none = [](uint32_t, uint32_t, std::string*) { return true; };
  EXPECT_FALSE(ReadResourceTree(tree, none, 1 << 20, &table, &error));
  EXPECT_NE(error.find("too many entries"), std::string::npos) << "seen: " << error;
}

TEST(PeFileTest, EveryCutOfAProgramIsReadOrRefusedWithinItsBytes) {
  const std::string file = ValidProgram();
  // Steps of 3 bytes still end cuts inside the headers, the section table and the tree, with a
  // third of the runs.
  for (size_t size = 0; size < file.size(); size += 3) {
    const std::string cut = file.substr(0, size);
    ResourceTable table;
    std::string error, result;
    // The sanitizers watch the reads; a cut file is never read past its end.
    if (ReadPeResources(cut, &table, &error)) {
      // A cut that is still readable must give the complete set of resources, never a part of it.
      EXPECT_EQ(table, testing::SampleResources());
    }
    // Called even after a refused read, with whatever the table then holds. Its result is ignored:
    // what matters is that it stays within the cut bytes.
    ReplacePeResources(cut, table, &result, &error);
  }
}

TEST(PeFileTest, DamagedResourceSectionsAreReadOrRefusedAndWhatIsReadIsWrittenBack) {
  const std::string file = ValidProgram();
  const size_t tree = TreeAt(file);
  const size_t treeSize = GetLe(file, kLayout.Section(2) + 16, 4);
  // The fixed seed makes every run damage the same bytes, so a round number in a failure message
  // can be reproduced.
  std::mt19937 random(20240613);
  int readable = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = file;
    // One to four bytes are overwritten, all within the resource section, which leaves the headers
    // valid and puts the strain on the tree reader.
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i)
      damaged[tree + random() % treeSize] = static_cast<char>(random() & 0xFF);
    ResourceTable table;
    std::string error, result;
    // Refusing damaged bytes is a correct outcome; a table that was accepted has to survive being
    // written and read again.
    if (!ReadPeResources(damaged, &table, &error)) continue;
    ++readable;
    ASSERT_TRUE(ReplacePeResources(damaged, table, &result, &error)) << error;
    EXPECT_EQ(Read(result), table) << "round " << round;
  }
  // Without this check the loop would pass even if every round were refused and nothing had been
  // written back.
  EXPECT_GT(readable, 0) << "no damaged section was readable; the test proves little";
}

}  // namespace
}  // namespace setup::emulated
