// Folders and profile files of the Win32 platform against the real API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "wine/common/ScratchFolder.h"
#include "platform/WinConstants.h"
#include "platform/win32/Win32Platform.h"

namespace setup::test {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 0x7F can become. Windows paths ignore case, so the tests compare
// them in lower case.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A missing path gives INVALID_FILE_ATTRIBUTES, which has every bit set, the directory bit
// included. Without the first comparison it would count as a folder.
bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class PathsTest : public ::testing::Test {
 protected:
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  // Members are initialised in the order of declaration, so platform must stay above the reference
  // taken from it.
  IPaths& paths = platform->Paths();
};

TEST_F(PathsTest, ModuleFileNameIsTheRunningProgramCutToTheCapacity) {
  const std::string full = paths.ModuleFileName(win::kMaxPath);
  EXPECT_EQ(full, RunningProgram());
  // Without a backslash rfind gives npos, and adding 1 wraps to 0, so the whole string would be
  // taken as the name.
  const std::string name = Lower(full.substr(full.rfind('\\') + 1));
  EXPECT_EQ(name, "platform_tests.exe");
  // At least 10 characters are needed for the next check to see a real cut. The capacity counts
  // the terminating null, so 10 leaves room for 9.
  ASSERT_GT(full.size(), 9u);
  EXPECT_EQ(paths.ModuleFileName(10), full.substr(0, 9));
}

TEST_F(PathsTest, TempPathEndsWithABackslashAndExists) {
  const std::string temp = paths.TempPath(win::kMaxPath);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(IsFolder(temp.substr(0, temp.size() - 1))) << temp;
  // Too small a buffer yields nothing rather than a cut path.
  EXPECT_EQ(paths.TempPath(temp.size()), "");
  // The smallest capacity that works is the length plus one for the null.
  EXPECT_EQ(paths.TempPath(temp.size() + 1), temp);
}

TEST_F(PathsTest, SystemFolderLiesInTheWindowsFolder) {
  const std::string windows = paths.WindowsDirectory();
  const std::string system = paths.SystemDirectory();
  EXPECT_TRUE(IsFolder(windows)) << windows;
  EXPECT_TRUE(IsFolder(system)) << system;
  // The backslash is part of the comparison so that a sibling sharing the prefix does not pass:
  // with C:\Windows, 11 characters are compared and C:\Windows2 fails.
  EXPECT_EQ(Lower(system.substr(0, windows.size() + 1)), Lower(windows + "\\"));
}

TEST_F(PathsTest, CurrentDirectoryRoundTrip) {
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end, while scratch still exists. The checks in between are EXPECTs, which do not return early
  // and skip the restore.
  const std::string before = paths.CurrentDirectory();
  CScratchFolder scratch;
  ASSERT_TRUE(paths.SetCurrentDirectory(scratch.Path()));
  EXPECT_EQ(Lower(paths.CurrentDirectory()), Lower(scratch.Path()));
  // A relative name now resolves inside the scratch folder.
  WriteWholeFile("relative.txt", "here");
  EXPECT_EQ(ReadWholeFile(scratch / "relative.txt"), "here");

  // A refused change must leave the previous folder in force, which the next line confirms.
  EXPECT_FALSE(paths.SetCurrentDirectory(scratch / "missing"));
  EXPECT_EQ(Lower(paths.CurrentDirectory()), Lower(scratch.Path()));
  ASSERT_TRUE(paths.SetCurrentDirectory(before));
}

class ProfileTest : public ::testing::Test {
 protected:
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  IProfile& profile = platform->Profile();
  CScratchFolder scratch;
  // Built from scratch, so it must be declared after it. The path is a full one because the Win32
  // profile functions look for a bare file name in the Windows folder.
  std::string ini = scratch / "Setup.ini";
};

TEST_F(ProfileTest, WriteCreatesTheFileThatReadsBack) {
  ASSERT_TRUE(profile.WriteString("Language", "Number", "2", ini));
  ASSERT_TRUE(profile.WriteString("Language", "Descrip1", "English", ini));
  const std::string content = ReadWholeFile(ini);
  EXPECT_NE(content.find("[Language]"), std::string::npos) << content;
  EXPECT_NE(content.find("Number=2"), std::string::npos) << content;
  EXPECT_NE(content.find("Descrip1=English"), std::string::npos) << content;
  // Names match in any case.
  EXPECT_EQ(profile.ReadString("language", "descrip1", "", 40, ini), "English");
  // The default 7 differs from the stored 2, so a lookup that missed the key would show.
  EXPECT_EQ(profile.ReadInt("LANGUAGE", "NUMBER", 7, ini), 2u);
}

TEST_F(ProfileTest, ReadsCutDefaultAndParseAsTheSystemDoes) {
  // The blanks around the first value and the quotes around the second are there to be stripped by
  // the read.
  WriteWholeFile(ini,
                 "[RegIni]\r\nProductName = A very long product name indeed \r\n"
                 "Quoted=\"in quotes\"\r\n[Programmer]\r\nType=42abc\r\nWord=abc\r\n");
  // The capacity includes the terminating null, for defaults as well as for stored values: 20
  // keeps the 19 characters of "A very long product", and 5 keeps "a de".
  const struct {
    std::string section, key, defaultValue;
    size_t capacity;
    std::string expected;
  } texts[] = {
      {"RegIni", "ProductName", "", 100, "A very long product name indeed"},
      {"RegIni", "ProductName", "", 20, "A very long product"},
      {"RegIni", "Quoted", "", 100, "in quotes"},
      {"RegIni", "Company", "tarnel", 20, "tarnel"},
      {"RegIni", "Company", "a default too long", 5, "a de"},
      {"Missing", "Company", "tarnel", 20, "tarnel"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(profile.ReadString(t.section, t.key, t.defaultValue, t.capacity, ini), t.expected)
        << t.section << "/" << t.key << " capacity " << t.capacity;
  }
  EXPECT_EQ(profile.ReadInt("Programmer", "Type", 0, ini), 42u);
  // The default stands in only for a missing key. A value that is present but starts with no digit
  // reads as 0, not 5, while 42abc above is read up to its first non-digit.
  EXPECT_EQ(profile.ReadInt("Programmer", "Word", 5, ini), 0u);
  EXPECT_EQ(profile.ReadInt("Programmer", "Missing", 5, ini), 5u);
  EXPECT_EQ(profile.ReadString("RegIni", "Company", "tarnel", 20, scratch / "none.ini"), "tarnel");
}

}  // namespace
}  // namespace setup::test
