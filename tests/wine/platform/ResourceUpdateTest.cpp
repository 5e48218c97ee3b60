// The resource update seam on the real system: a saved update is found by the system's own
// resource lookup, a discarded or abandoned one leaves the program's bytes, and a missing file
// begins nothing.
#include <gtest/gtest.h>

#include "platform/WinConstants.h"
#include "platform/win32/Win32ResourceUpdate.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// The bytes of RT_ICON 1 in language 0 as the system's resource lookup finds them; empty when
// it finds none.
std::string IconOne(const std::string& program) {
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return "(not loadable)";
  std::string bytes;
  if (HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(win::kRtIcon), MAKEINTRESOURCEA(1),
                                    win::kLangNeutral)) {
    const void* data = LockResource(LoadResource(module, found));
    bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
  }
  FreeLibrary(module);
  return bytes;
}

class ResourceUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = scratch / "program.exe";
    ASSERT_TRUE(CopyFileA(RunningProgram().c_str(), program.c_str(), FALSE));
    original = ReadWholeFile(program);
  }

  CScratchFolder scratch;
  std::string program, original;
  win32::CWin32ResourceUpdates updates;
};

TEST_F(ResourceUpdateTest, ASavedUpdateIsFoundByTheSystem) {
  auto update = updates.Begin(program);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "first"));
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "the image"));
  EXPECT_TRUE(update->End(false));
  EXPECT_EQ(IconOne(program), "the image");
  EXPECT_FALSE(update->End(false)) << "an update ends once";
}

TEST_F(ResourceUpdateTest, ADiscardedOrAbandonedUpdateLeavesTheBytes) {
  auto update = updates.Begin(program);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "image"));
  EXPECT_TRUE(update->End(true));
  EXPECT_TRUE(ReadWholeFile(program) == original) << "a discarded update changed the file";

  update = updates.Begin(program);
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->Update(win::kRtIcon, 1, win::kLangNeutral, "image"));
  update.reset();
  EXPECT_TRUE(ReadWholeFile(program) == original) << "an abandoned update changed the file";
  EXPECT_EQ(IconOne(program), "");
}

TEST_F(ResourceUpdateTest, AMissingFileBeginsNothing) {
  EXPECT_EQ(updates.Begin(scratch / "missing.exe"), nullptr);
}

}  // namespace
}  // namespace setup::test
