// The .res reader on small files built here: language fallback, string blocks, hostile
// headers and records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ResourceFile.h"

namespace setup::res {
namespace {

// Builds .res bytes entry by entry, as the resource compiler lays them out.
class CResBuilder {
 public:
  // Each builder starts with the empty entry that Load requires at the front. It takes 32 bytes: 8
  // for the two sizes, 8 for the two ordinals and 16 for the fixed fields. The first real entry
  // therefore starts at offset 32.
  CResBuilder() { Entry(NameOrOrdinal::Ordinal(0), NameOrOrdinal::Ordinal(0), 0, ""); }

  CResBuilder& Entry(const NameOrOrdinal& type, const NameOrOrdinal& name, uint16_t language,
                     const std::string& data) {
    std::string header;
    NameOrOrd(header, type);
    NameOrOrd(header, name);
    while ((header.size() + 8) % 4) header.push_back('\0');
    U32(header, 0);         // data version
    U16(header, 0x1030);    // memory flags
    U16(header, language);  // language
    U32(header, 0);         // version
    U32(header, 0);         // characteristics
    // The data size is written without the padding that follows the data: "one" is recorded as 3
    // bytes but takes up 4.
    U32(bytes, static_cast<uint32_t>(data.size()));
    // The header size includes the two size fields themselves, which are not part of the header
    // string, hence the 8. The padding loop above adds the same 8 before it aligns.
    U32(bytes, static_cast<uint32_t>(header.size() + 8));
    bytes += header + data;
    while (bytes.size() % 4) bytes.push_back('\0');
    return *this;
  }
  CResBuilder& Entry(uint16_t type, uint16_t id, uint16_t language, const std::string& data) {
    return Entry(NameOrOrdinal::Ordinal(type), NameOrOrdinal::Ordinal(id), language, data);
  }

  static void U16(std::string& s, uint32_t v) {
    // The bytes are taken out by shifts, low byte first, so the result does not depend on the byte
    // order of the host.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  static void U32(std::string& s, uint32_t v) {
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
  }
  static void NameOrOrd(std::string& s, const NameOrOrdinal& n) {
    // The word 0xFFFF marks an ordinal, which follows in the next word. A name is stored as its
    // UTF-16 units with a zero unit at the end.
    if (n.isOrdinal) {
      U16(s, 0xFFFF);
      U16(s, n.ordinal);
      return;
    }
    for (char16_t c : n.name) U16(s, c);
    U16(s, 0);
  }

  std::string bytes;
};

// A string block holding the given strings at their places; the others empty.
std::string StringBlock(const std::vector<std::pair<int, std::u16string>>& strings) {
  std::string block;
  // All 16 places are written, even the empty ones. A string has a length in front and no
  // terminator, so a reader finds place 5 only by stepping over places 0 to 4; an empty place is a
  // single zero word.
  for (int i = 0; i < 16; ++i) {
    std::u16string text;
    for (const auto& [at, s] : strings) {
      if (at == i) text = s;
    }
    CResBuilder::U16(block, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) CResBuilder::U16(block, c);
  }
  return block;
}

TEST(ResourceFile, LanguageFallbackOrder) {
  struct Case {
    uint16_t asked;
    std::vector<uint16_t> present;  // in file order
    uint16_t expected;
  };
  const Case cases[] = {
      {2052, {1033, 4, 2052, 0}, 2052},  // exact language first
      {2052, {1033, 0, 4}, 4},           // then the primary language, neutral sublanguage
      {1028, {1033, 0, 2052}, 0},        // then the neutral language
      {1028, {2052, 1033}, 2052},        // then whatever comes first
  };
  for (const Case& c : cases) {
    CResBuilder b;
    // The data repeats the language number, so the checks below show that the language and the
    // data come from the same entry.
    for (uint16_t language : c.present) b.Entry(rt::kBitmap, 7, language, std::to_string(language));
    CResourceFile file;
    ASSERT_TRUE(file.Load(b.bytes));
    const ResourceEntry* e = file.Find(rt::kBitmap, 7, c.asked);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->language, c.expected) << "asked for " << c.asked;
    EXPECT_EQ(e->data, std::to_string(c.expected));
  }
}

TEST(ResourceFile, FindsNamedTypesIgnoringCase) {
  CResBuilder b;
  b.Entry(NameOrOrdinal::Name(u"AVI"), NameOrOrdinal::Ordinal(142), 0, "clip");
  CResourceFile file;
  ASSERT_TRUE(file.Load(b.bytes));
  // The entry is stored under language 0 and asked for in 1033, so this lookup also relies on the
  // fallback to the neutral language.
  const ResourceEntry* e =
      file.Find(NameOrOrdinal::Name(u"avi"), NameOrOrdinal::Ordinal(142), 1033);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->data, "clip");
  EXPECT_EQ(file.Find(rt::kBitmap, 142, 1033), nullptr) << "an ordinal type is not the name";
}

TEST(ResourceFile, StringsComeFromTheirBlock) {
  CResBuilder b;
  // Block 7 holds ids 96..111; block 8 starts with 112.
  b.Entry(rt::kString, 7, 1033, StringBlock({{101 % 16, u"About"}, {105 % 16, u"Five"}}));
  b.Entry(rt::kString, 7, 2052, StringBlock({{101 % 16, u"\u5173\u4e8e"}}));
  b.Entry(rt::kString, 8, 1033, StringBlock({{0, u"Last"}}));
  CResourceFile file;
  ASSERT_TRUE(file.Load(b.bytes));
  std::u16string text;
  // Id 101 is in block 101 / 16 + 1 = 7, at place 101 % 16 = 5.
  EXPECT_TRUE(file.LoadString(101, 1033, text));
  EXPECT_EQ(text, u"About");
  EXPECT_TRUE(file.LoadString(101, 2052, text));
  EXPECT_EQ(text, u"\u5173\u4e8e");
  EXPECT_TRUE(file.LoadString(105, 1033, text));
  // The language picks a whole block, not a single string. Block 7 exists in 2052, so its empty
  // place 9 is the answer, and "Five" from the 1033 block is not used instead. The failed call
  // also clears the text left by the call before.
  EXPECT_FALSE(file.LoadString(105, 2052, text)) << "an empty slot is no string";
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(file.LoadString(112, 1033, text));
  EXPECT_EQ(text, u"Last");
  EXPECT_FALSE(file.LoadString(130, 1033, text)) << "no block 9";
}

TEST(ResourceFile, RejectsMalformedFiles) {
  // The bytes are the 32-byte leading entry, then the bitmap entry with its data size at offset
  // 32, its header size at 36 and "abcd" at 64. The patches below rely on these offsets.
  std::string good = CResBuilder().Entry(rt::kBitmap, 1, 0, "abcd").bytes;
  auto patched = [&](size_t at, uint32_t value) {
    std::string s = good;
    // Overwrites four bytes in the copy, low byte first, as U32 lays them out.
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(value >> (8 * i));
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A valid header here is 32 bytes. With 20, the sizes and ordinals use up 16 and leave 4 for the
  // 16 bytes of fixed fields; with 12, not even the two ordinals fit.
  const Case cases[] = {
      {"empty", ""},
      {"no leading empty entry", good.substr(32)},
      {"data size past the end", patched(32, 0xFFFFFFF0)},
      {"header size past the end", patched(36, 0x7FFFFFFF)},
      {"header size too small for its fields", patched(36, 20)},
      {"header size below the fixed part", patched(36, 12)},
      {"leading entry with data", patched(0, 4)},
  };
  for (const Case& c : cases) {
    CResourceFile file;
    EXPECT_FALSE(file.Load(c.bytes)) << c.what;
    // A failed Load must leave no entries behind, not even those read before the bad one.
    EXPECT_TRUE(file.Entries().empty()) << c.what;
  }
  CResourceFile file;
  EXPECT_TRUE(file.Load(good));
  // The leading empty entry is not listed, so only the bitmap counts.
  ASSERT_EQ(file.Entries().size(), 1u);
  EXPECT_EQ(file.Entries()[0].data, "abcd");
}

TEST(ResourceFile, HostileRecordsGiveNoResult) {
  // A dialog that promises more items than it holds.
  std::string dialog;
  // Version 1 followed by 0xFFFF marks an extended dialog template. The help id, extended style
  // and style come next.
  CResBuilder::U16(dialog, 1);
  CResBuilder::U16(dialog, 0xFFFF);
  CResBuilder::U32(dialog, 0);
  CResBuilder::U32(dialog, 0);
  CResBuilder::U32(dialog, 0x40000000);  // no font
  // The record ends right after the three zero words below, so even the first of the 65535
  // promised items lies past the end.
  CResBuilder::U16(dialog, 0xFFFF);      // items
  for (int i = 0; i < 4; ++i) CResBuilder::U16(dialog, 10);
  for (int i = 0; i < 3; ++i) CResBuilder::U16(dialog, 0);  // menu, class, caption
  EXPECT_FALSE(ParseDialogTemplate(dialog).has_value());

  // Lays out a 40-byte BITMAPINFOHEADER: its size, width, height, planes and bits, four zero
  // fields, the number of colours used and one more zero. The 64 zero bytes after it serve as
  // palette and pixels.
  auto bitmapHeader = [](int32_t width, int32_t height, uint16_t bits, uint32_t colors) {
    std::string s;
    CResBuilder::U32(s, 40);
    CResBuilder::U32(s, static_cast<uint32_t>(width));
    CResBuilder::U32(s, static_cast<uint32_t>(height));
    CResBuilder::U16(s, 1);
    CResBuilder::U16(s, bits);
    for (int i = 0; i < 4; ++i) CResBuilder::U32(s, 0);
    CResBuilder::U32(s, colors);
    CResBuilder::U32(s, 0);
    return s + std::string(64, '\0');
  };
  // At 24 bits a row of this width needs about 6 GB, more than 32 bits can hold, so the size has
  // to be checked without wrapping.
  EXPECT_FALSE(ParseBitmap(bitmapHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0)).has_value());
  // INT32_MIN has no positive counterpart in 32 bits, so its sign cannot simply be dropped as for
  // -4 below.
  EXPECT_FALSE(ParseBitmap(bitmapHeader(4, INT32_MIN, 24, 0)).has_value());
  // 0x40000000 colours of 4 bytes each make 2^32 bytes, which would wrap to 0 in 32 bits and seem
  // to fit.
  EXPECT_FALSE(ParseBitmap(bitmapHeader(4, 4, 8, 0x40000000)).has_value());
  EXPECT_FALSE(ParseBitmap(bitmapHeader(4, 4, 7, 0)).has_value());
  // 4 x 4 at 24 bits needs 48 bytes of pixels; 64 are there.
  auto ok = ParseBitmap(bitmapHeader(4, -4, 24, 0));
  ASSERT_TRUE(ok.has_value());
  // A negative height means that the rows run from top to bottom; the result keeps that as a flag
  // and gives the height as 4. A row is 4 * 3 = 12 bytes, already a multiple of four.
  EXPECT_TRUE(ok->topDown);
  EXPECT_EQ(ok->height, 4);
  EXPECT_EQ(ok->stride, 12u);
}

TEST(ResourceFile, IconGroupNeedsEveryImage) {
  // The group starts with a zero word, type 1 for icons and the number of images.
  std::string group;
  CResBuilder::U16(group, 0);
  CResBuilder::U16(group, 1);
  CResBuilder::U16(group, 2);
  for (uint16_t id : {1, 2}) {
    // The braces give four single bytes: width, height, colour count and a reserved zero. Planes,
    // bits per pixel, data size and the id of the icon entry follow; the size 3 fits both "one"
    // and "two".
    group += std::string{32, 32, 0, 0};
    CResBuilder::U16(group, 1);
    CResBuilder::U16(group, 32);
    CResBuilder::U32(group, 3);
    CResBuilder::U16(group, id);
  }
  // The reader keeps views into the bytes, so they live as long as the file object.
  const std::string bothBytes = CResBuilder()
                                    .Entry(rt::kIcon, 1, 1033, "one")
                                    .Entry(rt::kIcon, 2, 1033, "two")
                                    .Entry(rt::kGroupIcon, 9, 1033, group)
                                    .bytes;
  CResourceFile both;
  ASSERT_TRUE(both.Load(bothBytes));
  auto icon = both.LoadIconGroup(9, 1033);
  ASSERT_TRUE(icon.has_value());
  ASSERT_EQ(icon->images.size(), 2u);
  EXPECT_EQ(icon->images[1].data, "two");
  EXPECT_EQ(icon->images[1].width, 32);

  // The group still names image 2, but no such icon entry is written. One absent image makes the
  // whole group fail; it does not give an icon with fewer images.
  const std::string missingBytes =
      CResBuilder().Entry(rt::kIcon, 1, 1033, "one").Entry(rt::kGroupIcon, 9, 1033, group).bytes;
  CResourceFile missing;
  ASSERT_TRUE(missing.Load(missingBytes));
  EXPECT_FALSE(missing.LoadIconGroup(9, 1033).has_value());
}

}  // namespace
}  // namespace setup::res
