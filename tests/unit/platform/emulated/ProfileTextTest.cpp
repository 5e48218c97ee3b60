// The profile functions of the emulated platform on the files the setup reads and writes.
// Every case here is also checked against the real functions by the differential test.
#include <gtest/gtest.h>

#include <vector>

#include "platform/emulated/ProfileText.h"

namespace setup::profile {
namespace {

using File = std::optional<std::string>;

// One read: the file's text, the call's arguments and the string wanted back. An empty file
// optional is a missing file, which is not the same as a file without the section. The capacity
// counts the terminating zero, so at most capacity - 1 characters come back.
struct ReadCase {
  const char* name;
  File file;
  const char* section;
  const char* key;
  const char* defaultValue;
  size_t capacity;
  const char* expected;
};

// The irregular lines are deliberate and several rows of kReads rest on them: the second [RegIni]
// section, the repeated File1, the lone opening quote and the line without an equals sign. It must
// stay above kReads, which copies it while the file's globals are initialized in order.
const std::string kSetupIni =
    "[RegIni]\r\n"
    "Company=Tarnel\r\n"
    "ProductName=An Unusually Long Product Name\r\n"
    "[language]\r\n"
    "number = 2\r\n"
    "descrip1 = \"English\"\r\n"
    "DESCRIP2='Chinese\r\n"
    "File1=Default\r\n"
    "File1=Second\r\n"
    "Comment\r\n"
    "[RegIni]\r\n"
    "Type=5\r\n";

// Quotes count towards the capacity. In the row with k="abcd" and capacity 5, the bare abcd would
// fit in the four characters available, yet abc is expected, so stripping the quotes first and
// cutting afterwards would fail. The UTF-16 row gives its length, 18 bytes, because its text holds
// zero bytes: two for the byte order mark and two for each of eight characters.
const ReadCase kReads[] = {
    {"plain", kSetupIni, "RegIni", "Company", "tarnel", 20, "Tarnel"},
    {"cut to capacity - 1", kSetupIni, "RegIni", "ProductName", "", 20, "An Unusually Long P"},
    {"full value in a larger buffer", kSetupIni, "RegIni", "ProductName", "", 40,
     "An Unusually Long Product Name"},
    {"missing file gives the default", std::nullopt, "RegIni", "Company", "tarnel", 20, "tarnel"},
    {"default cut the same way", std::nullopt, "Exec", "ExecFile", "abcdef", 4, "abc"},
    {"missing section", kSetupIni, "Exec", "ExecFile", "", 50, ""},
    {"missing key", kSetupIni, "RegIni", "Version", "none", 50, "none"},
    {"names in any case", kSetupIni, "Language", "Number", "", 40, "2"},
    {"double quotes stripped", kSetupIni, "Language", "Descrip1", "", 40, "English"},
    {"unbalanced quote kept", kSetupIni, "Language", "Descrip2", "", 40, "'Chinese"},
    {"first of duplicate keys", kSetupIni, "Language", "File1", "", 40, "Default"},
    {"line without equals has no value", kSetupIni, "Language", "Comment", "d", 40, "d"},
    {"later section of the same name unseen", kSetupIni, "RegIni", "Type", "d", 40, "d"},
    {"capacity 1", kSetupIni, "RegIni", "Company", "x", 1, ""},
    {"capacity 0", kSetupIni, "RegIni", "Company", "x", 0, ""},
    {"quoted value cut on its closing quote", "[S]\r\nk=\"abcd\"\r\n", "S", "k", "", 5, "abc"},
    {"trailing spaces of the default dropped", "[S]\r\n", "S", "k", "def  ", 40, "def"},
    {"CR line ends", "[S]\rk=v\rj=w", "S", "j", "", 40, "w"},
    {"blanks and tabs around names and value", " [ S ] \n\t k\t=  v w \t\n", "S", "k", "", 40,
     "v w"},
    {"UTF-16 file", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0", 18), "S", "k", "", 40, "v"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, ReadsAsTheSystem) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(GetString(c.file, c.section, c.key, c.defaultValue, c.capacity), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileReadTest, testing::ValuesIn(kReads));

// The default is signed but the result is unsigned, so a negative number is expected as its 32-bit
// pattern.
struct IntCase {
  const char* value;  // nullptr: no such key
  int32_t defaultValue;
  uint32_t expected;
};

// The default stands in only for a missing or empty value. Text without leading digits is a value
// and reads as 0, so "abc" with default 9 gives 0. Digits count up to the first other character,
// which is why "0X1F" stops after its 0 while the lowercase prefix is read as hexadecimal. Large
// numbers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
const IntCase kInts[] = {
    {"3", 0, 3},       {nullptr, 7, 7},  {"", 7, 7},  // an empty value reads as the default
    {"  12  ", 0, 12}, {"42abc", 0, 42}, {"abc", 9, 0},   {"-1", 0, 0xFFFFFFFFu}, {"+8", 0, 8},
    {"0x1F", 0, 31},   {"0X1F", 0, 0},   {"\"5\"", 0, 5}, {"4294967297", 0, 1},
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << (c.value ? c.value : "(missing)");
}

class ProfileIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileIntTest, ReadsNumbersAsTheSystem) {
  const IntCase& c = GetParam();
  // A null value leaves the section without the key, while an empty one writes "Number=" with
  // nothing after it, so the two cases reach GetInt as different files. The value is the end of
  // the file, with no line end after it.
  File file = std::string("[Disk1]\r\n") + (c.value ? std::string("Number=") + c.value : "");
  EXPECT_EQ(GetInt(file, "Disk1", "Number", c.defaultValue), c.expected)
      << "value " << (c.value ? c.value : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileIntTest, testing::ValuesIn(kInts));

TEST(ProfileInt, MissingFileGivesTheDefault) {
  EXPECT_EQ(GetInt(std::nullopt, "Programmer", "Type", 0), 0u);
  // The default passes through the same unsigned conversion as a value from the file: -2 becomes
  // 2^32 - 2.
  EXPECT_EQ(GetInt(std::nullopt, "Programmer", "Type", -2), 0xFFFFFFFEu);
}

struct Assignment {
  const char* section;
  const char* key;
  const char* value;
};

// A missing file (nullopt) and an empty one ("") are separate starting points. The text wanted
// afterwards is compared as a C string, which ends at the first zero byte, so UTF-16 files can't
// be rows here and have their own test below.
struct WriteCase {
  const char* name;
  File before;
  std::vector<Assignment> writes;
  const char* after;
};

// Each row pins the whole file, not just the changed line. A write that changes something also
// normalizes the rest: bare line feeds become CR LF and the blanks around an equals sign go. In
// the row that writes " 1" over x=1, the value is equal once its leading blank is dropped, so even
// the bare line feeds must survive.
const WriteCase kWrites[] = {
    {"creates a missing file",
     std::nullopt,
     {{"Language", "Number", "2"}},
     "[Language]\r\nNumber=2\r\n"},
    {"appends a new section at the end",
     "[A]\r\nx=1\r\n",
     {{"B", "y", "2"}},
     "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
    {"appends a new key at the end of its section, blank lines dropped",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
     {{"a", "z", "3"}},
     "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n"},
    {"replaces an existing key in place, keeping its name",
     "[A]\r\nKey=old\r\nz=3\r\n",
     {{"a", "KEY", "new"}},
     "[A]\r\nKey=new\r\nz=3\r\n"},
    {"rewrites the file in its own layout",
     "[A]\nx = 1\n;note\nbare\n\n",
     {{"A", "y", "2"}},
     "[A]\r\nx=1\r\n;note\r\nbare\r\ny=2\r\n"},
    {"leaves the bytes alone when nothing changes", "[A]\nx=1\n", {{"A", "x", " 1"}}, "[A]\nx=1\n"},
    {"adds the line end missing at the end",
     "[A]\r\nx=1",
     {{"A", "y", "2"}},
     "[A]\r\nx=1\r\ny=2\r\n"},
    {"empty value", "", {{"Language", "DlgDll1", ""}}, "[Language]\r\nDlgDll1=\r\n"},
    {"the language list file written anew, keys in the order written",
     "",
     {{"Language", "Number", "2"},
      {"Language", "Descrip1", "English"},
      {"Language", "File1", "Default"},
      {"Language", "DlgDll1", "dlg1"},
      {"Language", "Multipro1", "mp1"},
      {"Language", "Descrip2", "Chinese"},
      {"Language", "File2", "chs"},
      {"Language", "DlgDll2", ""},
      {"Language", "Multipro2", "mp2"},
      {"Language", "Select", "1"}},
     "[Language]\r\nNumber=2\r\nDescrip1=English\r\nFile1=Default\r\nDlgDll1=dlg1\r\n"
     "Multipro1=mp1\r\nDescrip2=Chinese\r\nFile2=chs\r\nDlgDll2=\r\nMultipro2=mp2\r\n"
     "Select=1\r\n"},
    // Without the truncation the writer does first, the old keys would stay in front.
    {"an old language list file not truncated keeps its keys",
     "[Language]\r\nSelect=0\r\nOld=1\r\n",
     {{"Language", "Number", ""}, {"Language", "Select", "0"}},
     "[Language]\r\nSelect=0\r\nOld=1\r\nNumber=\r\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWriteTest, WritesAsTheSystem) {
  const WriteCase& c = GetParam();
  // The parameter is const and WriteString changes the file through a pointer, so the test works
  // on a copy. The writes of a row build on each other, and their order decides where new keys end
  // up.
  File file = c.before;
  for (const Assignment& write : c.writes)
    WriteString(&file, write.section, write.key, write.value);
  // Stops here if no file was created, since dereferencing an empty optional on the next line
  // would be undefined.
  ASSERT_TRUE(file.has_value()) << c.name;
  EXPECT_EQ(*file, c.after) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteTest, testing::ValuesIn(kWrites));

TEST(ProfileWrite, UnicodeFileStaysUnicode) {
  // The length is given because the literal holds zero bytes: 2 for the byte order mark plus 2 for
  // each of 5 characters makes 12.
  File file = std::string("\xFF\xFE[\0A\0]\0\r\0\n\0", 12);
  WriteString(&file, "A", "k", "v");
  // The new line adds five characters (k, =, v, CR, LF) of two bytes each, so 12 grows to 22. The
  // byte order mark stays single and at the front.
  EXPECT_EQ(*file, std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22));
  EXPECT_EQ(GetString(file, "A", "k", "", 10), "v");
}

}  // namespace
}  // namespace setup::profile
