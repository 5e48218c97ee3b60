/*
 * Runs MakeFullPath over a table of inputs and checks either the error code or the normalised path
 * with its trailing separator flag, then checks EqualsNoCase on its own. Relative inputs are
 * resolved against the fixed folders that Current returns, so the expected paths in the table
 * depend on that function.
 */
#include <gtest/gtest.h>

#include "platform/WinConstants.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {
namespace {

struct PathCase {
  const char* input;
  const char* expected;  // full path, or null when an error is expected
  uint32_t error;
  bool trailing;
};

// Current drive C: in C:\Windows; drive D: in D:\Setup\Bin.
CurrentFolders Current() {
  // Folders are indexed by drive letter, A being 0. E gets no folder here, and the table expects
  // "E:x" to start from the root of that drive.
  CurrentFolders current;
  current.drive = 'C';
  current.folders['C' - 'A'] = "C:\\Windows";
  current.folders['D' - 'A'] = "D:\\Setup\\Bin";
  return current;
}

TEST(WindowsPath, MakesFullPathsAsWindowsDoes) {
  const PathCase cases[] = {
      {"C:\\Program Files\\App", "C:\\Program Files\\App", 0, false},
      {"c:/program files/app", "C:\\program files\\app", 0, false},
      {"C:\\a\\\\b\\\\\\c", "C:\\a\\b\\c", 0, false},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c", 0, false},
      {"C:\\..\\..\\a", "C:\\a", 0, false},
      {"win.ini", "C:\\Windows\\win.ini", 0, false},
      {"..\\boot.ini", "C:\\boot.ini", 0, false},
      {"\\Temp\\x", "C:\\Temp\\x", 0, false},
      {"\\", "C:\\", 0, false},
      {"D:", "D:\\Setup\\Bin", 0, false},
      {"D:Setup.ini", "D:\\Setup\\Bin\\Setup.ini", 0, false},
      {"D:..\\Setup.ini", "D:\\Setup\\Setup.ini", 0, false},
      {"E:", "E:\\", 0, false},
      {"E:x", "E:\\x", 0, false},
      {"C:\\a\\b\\", "C:\\a\\b", 0, true},
      {"C:\\", "C:\\", 0, false},
      // Trailing dots and spaces: all of them from the last component, one dot from others.
      {"C:\\name. . ", "C:\\name", 0, false},
      {"C:\\dir.\\file", "C:\\dir\\file", 0, false},
      {"C:\\dir..\\file", "C:\\dir.\\file", 0, false},
      {"C:\\dir \\file", "C:\\dir \\file", 0, false},
      {"C:\\a\\...", "C:\\a", 0, false},
      {"C:\\a\\b\\..\\", "C:\\a", 0, true},
      {"", nullptr, win::kErrorPathNotFound, false},
      {"\\\\server\\share\\x", nullptr, win::kErrorBadNetpath, false},
      {"\\\\?\\C:\\x", nullptr, win::kErrorBadNetpath, false},
      {"C:\\a*b", nullptr, win::kErrorInvalidName, false},
      {"C:\\a?", nullptr, win::kErrorInvalidName, false},
      {"C:\\a:b", nullptr, win::kErrorInvalidName, false},
      {"C:\\a|b", nullptr, win::kErrorInvalidName, false},
      {"C:\\a\"b", nullptr, win::kErrorInvalidName, false},
  };
  // For example, "D:..\\Setup.ini" starts in D:\Setup\Bin, goes up one folder and ends as
  // D:\Setup\Setup.ini. At a drive root ".." has no effect.
  for (const PathCase& c : cases) {
    WindowsPath path;
    const uint32_t error = MakeFullPath(c.input, Current(), &path);
    // After an expected error the path is not looked at, so the table makes no promise about its
    // contents.
    if (c.expected == nullptr) {
      EXPECT_EQ(error, c.error) << "input \"" << c.input << "\"";
      continue;
    }
    ASSERT_EQ(error, 0u) << "input \"" << c.input << "\"";
    EXPECT_EQ(path.Text(), c.expected) << "input \"" << c.input << "\"";
    EXPECT_EQ(path.trailingSeparator, c.trailing) << "input \"" << c.input << "\"";
  }
}

TEST(WindowsPath, RejectsEmbeddedZero) {
  WindowsPath path;
  // The explicit length 6 keeps the zero and the "b" after it. Without it the string would end at
  // the zero and be the valid path C:\a.
  EXPECT_EQ(MakeFullPath(std::string("C:\\a\0b", 6), Current(), &path), win::kErrorInvalidName);
}

// A shorter name must not match as a prefix. The last pair differs only in bit 0x20, just as ASCII
// letters of different case do, so folding by that bit alone would wrongly match it.
TEST(WindowsPath, ComparesNamesWithoutCase) {
  EXPECT_TRUE(EqualsNoCase("Program Files", "PROGRAM files"));
  EXPECT_FALSE(EqualsNoCase("Program Files", "Program File"));
  // Bytes above ASCII are compared as they are.
  EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));
}

}  // namespace
}  // namespace setup::emulated
