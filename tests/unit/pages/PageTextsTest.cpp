// The texts and numbers the pages compute: the space display, the drive root, the target
// folders, the summary and the licence text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/WindowSystem.h"
#include "pages/DestinationPage.h"
#include "pages/LicensePage.h"
#include "pages/ReadyPage.h"
#include "resource.h"
#include "unit/common/WizardFixture.h"

namespace setup::testing {
namespace {

// Sizes are divided by 1048576, the binary megabyte: 1572864 bytes is exactly 1.5. The pair 52428
// and 52429 sits on either side of 0.05 MB, where the printed decimal changes from 0.0 to 0.1.
TEST(SpaceTextTest, MegabytesOfThePayloadWithOneDecimal) {
  const struct {
    int32_t bytes;
    const char* text;
  } cases[] = {
      {0, "Space required : 0.0 MB"},
      {1048576, "Space required : 1.0 MB"},
      {1572864, "Space required : 1.5 MB"},
      {52428, "Space required : 0.0 MB"},  // 0.04999...
      {52429, "Space required : 0.1 MB"},  // 0.0500002 rounds up
      {1, "Space required : 0.0 MB"},
      // Single precision: 2047.99999 MB is held as 2048.
      {2147483647, "Space required : 2048.0 MB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, SpaceRequiredText(RequiredMegabytes(c.bytes))) << c.bytes << " bytes";
  }
}

// The one decimal is written without printf; it must be what a correctly rounding printf
// writes for every single-precision value, including halves and the largest values.
TEST(SpaceTextTest, OneDecimalIsPrintfsForAnyFloat) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.25f, "Space required : 0.2 MB"},  // a half goes to the even digit
      {0.75f, "Space required : 0.8 MB"},
      {-0.0f, "Space required : -0.0 MB"},
      {-0.04f, "Space required : -0.0 MB"},
      {-2.25f, "Space required : -2.2 MB"},
      {9.96f, "Space required : 10.0 MB"},
      {16777216.0f, "Space required : 16777216.0 MB"},
      {3.4028235e38f, "Space required : 340282346638528859811704183484516925440.0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, SpaceRequiredText(c.value)) << c.value;

  // The seed is fixed, so each run checks the same 200000 bit patterns and a failure can be
  // repeated.
  uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;  // every exponent and sign, no NaN or infinity
    float value;
    // An exponent with all eight bits set means infinity or NaN. Clearing bit 30 turns exponent
    // 255 into 127, which leaves a finite number of magnitude 1 up to 2 and keeps the sign.
    const uint32_t finite = (bits & 0x7F800000u) == 0x7F800000u ? bits & 0xBFFFFFFFu : bits;
    std::memcpy(&value, &finite, sizeof value);
    // The longest text has 17 characters of label, a sign, 39 digits, the decimal and the unit, 62
    // in all, so 96 bytes cannot cut it short.
    char expected[96];
    std::snprintf(expected, sizeof expected, "Space required : %0.1f MB",
                  static_cast<double>(value));
    // Stops at the first mismatch, and hexfloat prints the value exactly so that it can be added
    // to the table above.
    ASSERT_EQ(expected, SpaceRequiredText(value)) << std::hexfloat << value;
  }
}

// The product of the three fields is close to 2 to the power 50, far beyond 32 bits, so it has to
// be formed in a wider type. The second case is the plain one: 256 * 8 * 512 = 1048576 bytes, 1
// MB.
TEST(SpaceTextTest, FreeSpaceOfLargeDisksDoesNotOverflow) {
  DiskFreeSpace space;
  space.freeClusters = 0xFFFFFFFFu;
  space.sectorsPerCluster = 64;
  space.bytesPerSector = 4096;
  EXPECT_DOUBLE_EQ(4294967295.0 * 64 * 4096 / 1048576, FreeMegabytes(space));
  space.freeClusters = 256;
  space.sectorsPerCluster = 8;
  space.bytesPerSector = 512;
  EXPECT_DOUBLE_EQ(1.0, FreeMegabytes(space));
}

// The root is built from the drive letter and colon alone, with the letter's case kept. A folder
// without a drive, a share included, gives just the backslash.
TEST(SpaceTextTest, DriveRootIsTheDrivePartAndABackslash) {
  const struct {
    const char* folder;
    const char* root;
  } cases[] = {
      {"C:\\Program Files\\Programmer", "C:\\"},
      {"d:\\", "d:\\"},
      {"E:", "E:\\"},
      {"C:relative", "C:\\"},
      {"\\\\server\\share\\x", "\\"},
      {"\\Programmer", "\\"},
      {"Programmer", "\\"},
      {"", "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.root, DriveRootOf(c.folder)) << c.folder;
}

// One backslash goes between the parts and one after them, without a look at what the parts
// already end with. ExpandPack appends record names directly to such a target, so the last
// backslash matters.
TEST(SpaceTextTest, TargetFolderJoinsWithSingleBackslashes) {
  EXPECT_EQ("C:\\Programmer\\bin\\", PackTargetFolder("C:\\Programmer", "bin"));
  // As they come: a missing key, a drive root, an empty folder.
  EXPECT_EQ("C:\\Programmer\\\\", PackTargetFolder("C:\\Programmer", ""));
  // The drive root brings its own backslash, so two stand in a row here; the join does not remove
  // it.
  EXPECT_EQ("C:\\\\bin\\", PackTargetFolder("C:\\", "bin"));
  EXPECT_EQ("\\bin\\", PackTargetFolder("", "bin"));
}

// Each section appears only when its flag is set. The folder and menu sections end with a blank
// line, while the desktop section, being last, ends without a line break.
TEST(SummaryTextTest, LinesForEachCombinationOfChoices) {
  const std::string head = "Destination Folder:\r\n\r\n      C:\\P\r\n\r\n";
  const std::string menu = "Start Menu Folder:\r\n\r\n      Menu\r\n\r\n";
  const std::string desk = "Create a desktop:\r\n\r\n      Icon";
  const struct {
    bool startMenu;
    bool desktop;
    std::string text;
  } cases[] = {
      {false, false, head},
      {true, false, head + menu},
      {false, true, head + desk},
      {true, true, head + menu + desk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, SummaryText("C:\\P", c.startMenu, "Menu", c.desktop, "Icon"))
        << "start menu " << c.startMenu << ", desktop " << c.desktop;
  }
  // The flags alone decide what is listed: an empty menu name still gets its heading and
  // indentation, and the icon name is ignored because its flag is false.
  EXPECT_EQ("Destination Folder:\r\n\r\n      \r\n\r\nStart Menu Folder:\r\n\r\n      \r\n\r\n",
            SummaryText("", true, "", false, "Icon"));
}

class LicenseTextTest : public WizardTest {};

TEST_F(LicenseTextTest, StringsInOrderWithCarriageReturnsBeforeLineFeeds) {
  // The language identifiers are US English (1033) and Simplified Chinese (2052).
  for (uint32_t language : {1033u, 2052u}) {
    std::u16string expected;
    int missing = 0;
    for (int id = IDS_LICENSE_FIRST; id <= IDS_LICENSE_LAST; ++id) {
      const std::u16string part = WindowSystem().LoadString(id, language);
      // LoadString gives an empty string for an identifier the table lacks, so a gap adds nothing
      // to the expected text and is only counted.
      if (part.empty()) ++missing;
      for (char16_t c : part) {
        // The conversion below puts a carriage return before each line feed, so a string that
        // already had one would end up with two.
        ASSERT_NE(u'\r', c) << "string " << id << " has a carriage return of its own";
        if (c == u'\n') {
          expected += u"\r\n";
        } else {
          expected += c;
        }
      }
    }
    const std::u16string text = AssembleLicenseText(language);
    EXPECT_EQ(expected, text) << "language " << language;
    // Checks the line ends in the result itself, independently of how the expected text was put
    // together.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n') {
        ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << "lone line feed at " << i;
      }
    }
    // The Chinese table has no string 105; the English one has all eleven.
    EXPECT_EQ(language == 2052 ? 1 : 0, missing) << "language " << language;
  }
  EXPECT_TRUE(WindowSystem().LoadString(105, 2052).empty());
}

}  // namespace
}  // namespace setup::testing
