// The conversions of UTF-16 text to UTF-8 and back, and to an ANSI code page.
#include <gtest/gtest.h>

#include <string>

#include "framework/TextConversion.h"

namespace setup::res {
namespace {

// Compares the conversions with fixed bytes, above all for input that has no exact counterpart.
// Ill-formed Unicode becomes U+FFFD, a character that code page 1252 lacks becomes a question mark
// and sets the flag, and code page 1200 makes the call fail.
TEST(TextConversion, Utf8RoundTrip) {
  const std::u16string text = u"A\u00e9\u5173\U0001F600";
  EXPECT_EQ(Utf16ToUtf8(text), "A\xC3\xA9\xE5\x85\xB3\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "an unpaired surrogate";
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80\xE5\x85"), u"\uFFFD\uFFFD\uFFFD\uFFFD")
      << "overlong and cut sequences";
}

TEST(TextConversion, AnsiCodePage1252) {
  std::string out;
  // Starts as true, so the check for false passes only if the call writes the flag.
  bool usedDefault = true;
  ASSERT_TRUE(Utf16ToAnsi(u"\u20ac \u00e9\u2122", 1252, out, &usedDefault));
  EXPECT_EQ(out, "\x80 \xE9\x99");
  EXPECT_FALSE(usedDefault);
  ASSERT_TRUE(Utf16ToAnsi(u"a\u5173", 1252, out, &usedDefault));
  EXPECT_EQ(out, "a?");
  EXPECT_TRUE(usedDefault);
  EXPECT_FALSE(Utf16ToAnsi(u"a", 1200, out));
}

}  // namespace
}  // namespace setup::res
