// Resource update on the emulated machine: what begins, what reaches the program file at the
// end, and that the file is whole after every outcome.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/PeFile.h"
#include "unit/common/PeFixture.h"

namespace setup::emulated::test {
namespace {

constexpr char kProgram[] = "C:\\App\\bin\\Tool.exe";

// Gives each test a program with sample resources in C:\App\bin and keeps its bytes in "original",
// against which the tests check that the file is untouched.
class ResourceUpdateTest : public MachineTest {
 protected:
  // The base class goes first, because the steps after it use the machine.
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(machine->Files().CreateDirectory("C:\\App"));
    ASSERT_TRUE(machine->Files().CreateDirectory("C:\\App\\bin"));
    setup::testing::PeRecipe recipe;
    // The damaged tree case finds the resources through the header of section 2, so the two
    // numbers must agree.
    recipe.resourceAt = 2;
    recipe.resources = setup::testing::SampleResources();
    original = setup::testing::MakePe(recipe);
    ASSERT_TRUE(WriteFile(kProgram, original));
  }

  // Uses EXPECT_ and not ASSERT_, since an ASSERT_ can only return from a function without a
  // result. An unreadable file is parsed as an empty one, which lets the caller go on to its own
  // comparison.
  ResourceTable Resources(const std::string& path) {
    const std::optional<std::string> file = ReadFile(path);
    EXPECT_TRUE(file.has_value()) << path << " cannot be read";
    ResourceTable table;
    std::string error;
    EXPECT_TRUE(ReadPeResources(file.value_or(""), &table, &error)) << error;
    return table;
  }

  // Lists the host's folder and so shows any helper file left beside the program. The order of the
  // names is unspecified; sort them when more than one is expected.
  std::vector<std::string> HostEntries(const std::string& relative) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(HostC(relative)))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::string original;
};

TEST_F(ResourceUpdateTest, TheEndWritesTheChangesBesideEveryOtherResource) {
  FileTimes before;
  ASSERT_TRUE(machine->Files().GetTimes(kProgram, &before));
  auto update = machine->ResourceUpdates().Begin(kProgram);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtGroupIcon, 1, win::kLangNeutral, std::string(20, 'G')));
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "first image"));
  // The same type, number and language as the line before, so this image replaces the first one.
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "second image"));
  EXPECT_EQ(ReadFile(kProgram), original) << "nothing reaches the file before the end";
  // Moves the time on before the end. Otherwise the new last-write time could equal the one read
  // at the start and the comparison below would fail.
  machine->FileSystem().Store().Advance(10000000);
  EXPECT_TRUE(update->End(false));

  ResourceTable expected = setup::testing::SampleResources();
  // 14 and 3 are the numbers of the group icon and icon types used above, and 0 is the neutral
  // language. Since the whole table is compared, a sample resource that was lost or altered fails
  // the test as well.
  expected[setup::testing::NumberedKey(14, 1, 0)] = {std::string(20, 'G'), 0};
  expected[setup::testing::NumberedKey(3, 1, 0)] = {"second image", 0};
  EXPECT_EQ(Resources(kProgram), expected);
  EXPECT_EQ(HostEntries("App/bin"), std::vector<std::string>{"Tool.exe"})
      << "the new and the old file beside the program are gone";
  FileTimes after;
  ASSERT_TRUE(machine->Files().GetTimes(kProgram, &after));
  // The creation time must survive although the contents were replaced, while the last-write time
  // moves on.
  EXPECT_EQ(after.creation, before.creation);
  EXPECT_GT(after.lastWrite, before.lastWrite);
  EXPECT_FALSE(update->Update(win::kRtIcon, 2, 0, "late")) << "an ended update takes nothing";
  EXPECT_FALSE(update->End(false)) << "an update ends once";
}

TEST_F(ResourceUpdateTest, ADiscardedOrAbandonedUpdateLeavesTheFileAsItWas) {
  auto update = machine->ResourceUpdates().Begin(kProgram);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, 0, "image"));
  // True means discard. Dropping the changes is itself a success, so the call still returns true.
  EXPECT_TRUE(update->End(true));
  EXPECT_EQ(ReadFile(kProgram), original);

  update = machine->ResourceUpdates().Begin(kProgram);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, 0, "image"));
  // Destroying an update that was never ended must discard its changes as well.
  update.reset();
  EXPECT_EQ(ReadFile(kProgram), original);
}

TEST_F(ResourceUpdateTest, NoUpdateBeginsOnAFileThatCannotBeRewritten) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* path;
  };
  // Declared outside the table so that the file opened by the last case is still open when Begin
  // is called; a handle local to the lambda would be closed by then.
  std::unique_ptr<IFile> held;
  const Case cases[] = {
      {"missing file", [] {}, "C:\\App\\bin\\Missing.exe"},
      {"missing folder", [] {}, "C:\\Nowhere\\Tool.exe"},
      {"folder", [] {}, "C:\\App\\bin"},
      {"text file", [&] { ASSERT_TRUE(WriteFile("C:\\App\\bin\\Note.exe", "not a program")); },
       "C:\\App\\bin\\Note.exe"},
      {"damaged tree",
       [&] {
         std::string damaged = original;
         // The root directory's entry count now runs past the section.
         const size_t tree =
             setup::testing::GetLe(damaged, setup::testing::PeLayout{false}.Section(2) + 20, 4);
         // Offset 14 of a resource directory is its count of numbered entries.
         setup::testing::PutLe(&damaged, tree + 14, 0xFFFF, 2);
         ASSERT_TRUE(WriteFile("C:\\App\\bin\\Damaged.exe", damaged));
       },
       "C:\\App\\bin\\Damaged.exe"},
      {"read-only file",
       [&] {
         ASSERT_TRUE(WriteFile("C:\\App\\bin\\Locked.exe", original));
         ASSERT_TRUE(machine->Files().SetAttributes("C:\\App\\bin\\Locked.exe",
                                                    win::kFileAttributeReadonly));
       },
       "C:\\App\\bin\\Locked.exe"},
      {"file in use",
       [&] {
         uint32_t error = 0;
         held = machine->Files().Open(kProgram, FileAccess::Read, &error);
         ASSERT_NE(held, nullptr);
       },
       kProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT_ that fails in here leaves only the lambda, so Begin is still tried and the
    // failure is reported under the case's name.
    c.prepare();
    EXPECT_EQ(machine->ResourceUpdates().Begin(c.path), nullptr)
        << "expected no update of " << c.path;
  }
  held.reset();
  EXPECT_EQ(ReadFile(kProgram), original);
}

TEST_F(ResourceUpdateTest, AFileThatCannotTakeTheNewSectionStaysWhole) {
  setup::testing::PeRecipe recipe;
  // Ends the headers at the very place where the header of section 2 would start, leaving no room
  // to describe another section.
  recipe.sizeOfHeaders = static_cast<uint32_t>(setup::testing::PeLayout{false}.Section(2));
  const std::string full = setup::testing::MakePe(recipe);
  ASSERT_TRUE(WriteFile("C:\\App\\bin\\Full.exe", full));
  auto update = machine->ResourceUpdates().Begin("C:\\App\\bin\\Full.exe");
  // The lack of room does not stop the update from beginning or taking data; it shows only at the
  // end, which must fail and leave the bytes as they were.
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, 0, "image"));
  EXPECT_FALSE(update->End(false));
  EXPECT_EQ(ReadFile("C:\\App\\bin\\Full.exe"), full);
  std::vector<std::string> entries = HostEntries("App/bin");
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"Full.exe", "Tool.exe"}))
      << "nothing is left beside the program";
}

}  // namespace
}  // namespace setup::emulated::test
