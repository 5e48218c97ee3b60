/*
 * Fills an emulated machine with files, registry keys and events, then compares excerpts of its
 * text dump with hand-written expectations. The first test uses the MachineTest fixture, whose
 * SetUp supplies the machine; it saves and reopens that machine and expects identical text, so a
 * dump must depend on stored state alone. The second needs no machine and checks how single
 * registry values are formatted.
 */
#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/MachineDump.h"

namespace setup::emulated::test {
namespace {

using MachineDumpTest = MachineTest;

TEST_F(MachineDumpTest, PrintsFilesRegistryAndEventsInAStableOrder) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Program Files\\b"));
  ASSERT_TRUE(WriteFile("C:\\Program Files\\b\\abc.txt", "abc"));
  ASSERT_TRUE(WriteFile("C:\\Program Files\\A.txt", ""));
  // The third time is in 100-nanosecond ticks since 1601; 125911584000000000 is
  // 2000-01-01T00:00:00Z, the time expected in the dump below.
  ASSERT_TRUE(machine->Files().SetTimes("C:\\Program Files\\A.txt",
                                        FileTimes{0, 0, 125911584000000000ull}));
  ASSERT_TRUE(machine->Files().SetAttributes(
      "C:\\Program Files\\A.txt", win::kFileAttributeReadonly | win::kFileAttributeArchive));
  RegKey key = 0;
  ASSERT_EQ(machine->Registry().CreateKey(win::kHkeyCurrentUser, "Software\\Zeta",
                                          win::kKeyAllAccess, &key, nullptr),
            0);
  // Registry DWORDs are stored little-endian, so 1f 00 00 00 is 31. The explicit length 4 keeps
  // the zero bytes, which a plain literal would drop.
  ASSERT_EQ(machine->Registry().SetValue(key, "n", win::kRegDword, std::string("\x1f\0\0\0", 4)),
            0);
  // Created after Zeta but expected before it, and before Microsoft too: keys sort without regard
  // to case, since byte order would put the lower-case name last.
  ASSERT_EQ(machine->Registry().CreateKey(win::kHkeyCurrentUser, "Software\\alpha",
                                          win::kKeyAllAccess, &key, nullptr),
            0);
  // A value with an empty name is the key's default value, which the dump prints as @.
  ASSERT_EQ(machine->Registry().SetValue(key, "", win::kRegSz, std::string("x\0", 2)), 0);
  machine->RecordEvent("second");
  machine->Shell().Execute("open", "C:\\Program Files", "", "", 1);

  const std::string dump = DumpMachine(*machine);
  // Excerpts rather than the whole dump, because a new machine already holds keys of its own, such
  // as Software\Microsoft.
  const char* const expected[] = {
      "dir  C:\\Program Files\n"
      "file C:\\Program Files\\A.txt size=0 time=2000-01-01T00:00:00Z attributes=RA "
      "sha256=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
      "dir  C:\\Program Files\\b\n"
      "file C:\\Program Files\\b\\abc.txt size=3 time=2024-01-01T00:00:00Z attributes=A "
      "sha256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n",
      "key   HKEY_CURRENT_USER\\Software\n"
      "key   HKEY_CURRENT_USER\\Software\\alpha\n"
      "value HKEY_CURRENT_USER\\Software\\alpha @ REG_SZ \"x\"\n"
      "key   HKEY_CURRENT_USER\\Software\\Microsoft\n",
      "value HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
      "Folders \"Start Menu\" REG_SZ \"C:\\Documents and Settings\\User\\Start Menu\"\n"
      "key   HKEY_CURRENT_USER\\Software\\Zeta\n"
      "value HKEY_CURRENT_USER\\Software\\Zeta \"n\" REG_DWORD 0x0000001f (31)\n",
      "[events]\nsecond\nShellExecute verb=\"open\" file=\"C:\\Program Files\"",
  };
  for (const char* part : expected)
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\n\nin:\n" << dump;
  Reopen();
  EXPECT_EQ(DumpMachine(*machine), dump) << "the same state prints the same text";
}

TEST(MachineDump, FormatsRegistryDataByType) {
  // Data that doesn't fit its type falls back to hex: a string without its final zero, or a DWORD
  // of one byte. A quote inside a string is printed as \x22, so the closing quote stays
  // unambiguous.
  const struct {
    uint32_t type;
    std::string data;
    const char* shown;
  } cases[] = {
      {win::kRegSz, std::string("a\"b\0", 4), "\"a\\x22b\""},
      {win::kRegSz, "unterminated", "hex:75 6e 74 65 72 6d 69 6e 61 74 65 64"},
      {win::kRegExpandSz, std::string("%x%\0", 4), "\"%x%\""},
      {win::kRegMultiSz, std::string("a\0bc\0\0", 6), "[\"a\", \"bc\"]"},
      {win::kRegDword, std::string("\x01\x00\x00\x80", 4), "0x80000001 (2147483649)"},
      {win::kRegDword, "\x01", "hex:01"},
      {win::kRegBinary, "", "hex:"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRegistryData(c.type, c.data), c.shown) << c.shown;
}

}  // namespace
}  // namespace setup::emulated::test
