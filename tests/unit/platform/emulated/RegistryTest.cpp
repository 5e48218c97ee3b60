/*
 * Exercises the emulated registry from two sides: through the registry calls of a machine, and
 * through the store that holds the keys and turns them into registry text and back. The machine
 * tests write through handles, then look at the answers, the saved file or the store's own nodes.
 * The two store tests need no machine and feed text straight to a store, once well formed and once
 * broken. A single table of values drives the round trip, so its order and exact bytes are part of
 * what is checked.
 */
#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/RegistryStore.h"

namespace setup::emulated::test {
namespace {

using RegistryTest = MachineTest;

const std::string kKey = "Software\\Tarnel\\Product";

// Lays the value out low byte first whatever the host's byte order, as registry data has it: 0x1f
// becomes 1f 00 00 00.
std::string Dword(uint32_t value) {
  std::string data;
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(value >> (8 * i)));
  return data;
}

// The data is the raw bytes of the value, so a string holds its terminating zero only where the
// table adds one.
struct StoredValue {
  const char* name;
  uint32_t type;
  std::string data;
};

// A plain literal ends at its first zero, hence the appended '\0' and the explicit lengths: "one",
// "two" and their zeros take 4 + 4 + 1 = 9 bytes. Entries such as a string without a terminator
// and a two-byte dword hold data that does not fit the type, and must come back unchanged too.
const StoredValue kValues[] = {
    {"", win::kRegSz, std::string("default text") + '\0'},
    {"Path", win::kRegSz, std::string("C:\\Program Files\\\"Quoted\"") + '\0'},
    {"Count", win::kRegDword, Dword(0x1f)},
    {"Blob", win::kRegBinary, std::string("\x00\x01\xfe\xff", 4)},
    {"Long", win::kRegBinary, std::string(100, '\x5a')},
    {"Expand", win::kRegExpandSz, std::string("%SystemRoot%\\x") + '\0'},
    {"Multi", win::kRegMultiSz, std::string("one\0two\0\0", 9)},
    {"Unterminated", win::kRegSz, "no zero"},
    {"Empty", win::kRegSz, ""},
    {"Lines", win::kRegSz, std::string("a\r\nb\0", 5)},
    {"ShortDword", win::kRegDword, "\x01\x02"},
    {"None", win::kRegNone, ""},
};

TEST_F(RegistryTest, RoundTripsEveryValueThroughRegistryReg) {
  // A 32-bit machine, whose registry the setup sees without redirection, so that the store's
  // path is the one written.
  MachineFacts facts;
  facts.architecture = win::kProcessorArchitectureIntel;
  Make(facts);
  RegKey key = 0;
  uint32_t disposition = 0;
  ASSERT_EQ(machine->Registry().CreateKey(win::kHkeyLocalMachine, kKey, win::kKeyAllAccess, &key,
                                          &disposition),
            0);
  EXPECT_EQ(disposition, win::kRegCreatedNewKey);
  for (const StoredValue& value : kValues)
    ASSERT_EQ(machine->Registry().SetValue(key, value.name, value.type, value.data), 0)
        << value.name;
  RegKey empty = 0;
  ASSERT_EQ(machine->Registry().CreateKey(win::kHkeyCurrentUser, "Software\\Empty Key",
                                          win::kKeyWrite, &empty, nullptr),
            0);
  // Taken before the machine is reopened, to be compared with both the file on the host and the
  // text the reopened store produces.
  const std::string before = machine->RegistryData().Save();
  Reopen();
  const std::string saved = ReadHost(MachineFolder() + "/registry.reg");
  EXPECT_EQ(saved, before);
  EXPECT_EQ(machine->RegistryData().Save(), before) << "loading and saving changes nothing";
  // In the file each backslash is doubled and each inner quote gets a backslash, while the
  // terminating zero is not shown.
  EXPECT_NE(saved.find("\"Path\"=\"C:\\\\Program Files\\\\\\\"Quoted\\\"\"\n"), std::string::npos)
      << saved;
  EXPECT_NE(saved.find("\"Count\"=dword:0000001f\n"), std::string::npos) << saved;
  // A type without a notation of its own is written as bytes with the type number in brackets; 25
  // is the '%' that starts the data.
  EXPECT_NE(saved.find("\"Expand\"=hex(2):25,"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\Software\\Empty Key]"), std::string::npos) << saved;

  ASSERT_EQ(machine->Registry().OpenKey(win::kHkeyLocalMachine, "SOFTWARE\\tarnel\\PRODUCT",
                                        win::kKeyRead, &key),
            0);
  for (const StoredValue& value : kValues) {
    // Starts at a value that no table entry uses. With 0 the "None" entry would pass even if the
    // call never set the type.
    uint32_t type = 0xFFFF;
    std::string data;
    ASSERT_EQ(machine->Registry().QueryValue(key, value.name, &type, &data), 0) << value.name;
    EXPECT_EQ(type, value.type) << value.name;
    EXPECT_EQ(data, value.data) << value.name;
  }
  // Values stay in the order they were first set.
  const RegistryKey* node =
      CRegistryStore::Find(machine->RegistryData().Root(win::kHkeyLocalMachine), kKey);
  ASSERT_NE(node, nullptr);
  // Must hold before the loop, which indexes the table by the node's count.
  ASSERT_EQ(node->values.size(), std::size(kValues));
  for (size_t i = 0; i < node->values.size(); ++i)
    EXPECT_EQ(node->values[i].name, kValues[i].name) << "position " << i;
}

TEST(RegistryStore, ReadsRegistryEditorFiles) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\drv]\r\n"
      "\"Type\"=dword:00000001\r\n"
      "\"ImagePath\"=\"system32\\\\drivers\\\\drv.sys\"\r\n"
      "\"Data\"=hex:00,01,02,\\\r\n"
      "  03,04\r\n"
      "@=\"the default\"\r\n"
      "[hkey_current_user\\Software]\r\n";
  CRegistryStore store;
  std::string error;
  ASSERT_TRUE(store.Load(text, &error)) << error;
  // The lookup ignores case, yet the key keeps the spelling of the file, "drv".
  const RegistryKey* key = CRegistryStore::Find(store.Root(win::kHkeyLocalMachine),
                                                "system\\currentcontrolset\\services\\DRV");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->name, "drv");
  ASSERT_NE(key->Value("imagepath"), nullptr);
  // The doubled backslashes shrink to single ones and loading adds the terminator: 24 characters
  // and a zero make 25 bytes.
  EXPECT_EQ(key->Value("ImagePath")->data, std::string("system32\\drivers\\drv.sys\0", 25));
  // The backslash at the end of the hex line joins the next line to it, so five bytes arrive.
  EXPECT_EQ(key->Value("Data")->data, std::string("\x00\x01\x02\x03\x04", 5));
  EXPECT_EQ(key->Value("")->data, std::string("the default\0", 12));
  EXPECT_NE(CRegistryStore::Find(store.Root(win::kHkeyCurrentUser), "Software"), nullptr);
}

TEST(RegistryStore, NamesTheLineOfABadFile) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"not a registry\n", "line 1"},
      {"REGEDIT4\n\n[HKEY_NOWHERE\\X]\n", "line 3"},
      {"REGEDIT4\n[HKEY_USERS\\X]\n\"a\"=dword:123456789\n", "line 3"},
      {"REGEDIT4\n[HKEY_USERS\\X]\n\"a\"=hex:0g\n", "line 3"},
      {"REGEDIT4\n[HKEY_USERS\\X]\n\"a\"=hex(100000000):01\n", "line 3"},
      {"REGEDIT4\n[HKEY_USERS\\X]\n\"a=\"b\"\n", "line 3"},
  };
  for (const auto& c : cases) {
    CRegistryStore store;
    std::string error;
    EXPECT_FALSE(store.Load(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.line), std::string::npos) << "expected " << c.line << ", got " << error;
  }
}

TEST_F(RegistryTest, AnswersWithTheErrorCodesOfTheRealCalls) {
  IRegistry& registry = machine->Registry();
  RegKey key = 0;
  EXPECT_EQ(registry.OpenKey(win::kHkeyLocalMachine, "Software\\Missing", win::kKeyRead, &key),
            static_cast<long>(win::kErrorFileNotFound));
  // The number is neither a predefined root nor a handle that was opened.
  EXPECT_EQ(registry.OpenKey(0x1234, "Software", win::kKeyRead, &key),
            static_cast<long>(win::kErrorInvalidHandle));
  EXPECT_EQ(
      registry.CreateKey(win::kHkeyLocalMachine, "\\Software\\X", win::kKeyWrite, &key, nullptr),
      static_cast<long>(win::kErrorBadPathname));

  RegKey readOnly = 0;
  ASSERT_EQ(registry.OpenKey(win::kHkeyLocalMachine, "Software", win::kKeyRead, &readOnly), 0);
  EXPECT_EQ(registry.SetValue(readOnly, "x", win::kRegSz, std::string("1", 2)),
            static_cast<long>(win::kErrorAccessDenied));
  EXPECT_EQ(registry.CreateKey(readOnly, "New", win::kKeyAllAccess, &key, nullptr),
            static_cast<long>(win::kErrorAccessDenied))
      << "adding a key needs the right to create sub-keys";
  uint32_t disposition = 0;
  // The access asked for belongs to the new handle. The parent's rights matter only when a key has
  // to be added, so the read-only parent will do.
  EXPECT_EQ(registry.CreateKey(readOnly, "Microsoft", win::kKeyAllAccess, &key, &disposition), 0)
      << "opening an existing one does not";
  EXPECT_EQ(disposition, win::kRegOpenedExistingKey);

  RegKey writeOnly = 0;
  ASSERT_EQ(registry.CreateKey(win::kHkeyLocalMachine, "Software\\W", win::kKeyWrite, &writeOnly,
                               nullptr),
            0);
  ASSERT_EQ(registry.SetValue(writeOnly, "v", win::kRegDword, Dword(7)), 0);
  std::string data;
  EXPECT_EQ(registry.QueryValue(writeOnly, "v", nullptr, &data),
            static_cast<long>(win::kErrorAccessDenied));
  ASSERT_EQ(registry.OpenKey(win::kHkeyLocalMachine, "Software\\W", win::kKeyQueryValue, &key), 0);
  EXPECT_EQ(registry.QueryValue(key, "missing", nullptr, &data),
            static_cast<long>(win::kErrorFileNotFound));
  EXPECT_EQ(registry.QueryValue(key, "", nullptr, &data),
            static_cast<long>(win::kErrorFileNotFound))
      << "no default value was set";
  EXPECT_EQ(registry.CloseKey(key), 0);
  // Closing ends the handle at once: both a second close and a query through it report an invalid
  // handle.
  EXPECT_EQ(registry.CloseKey(key), static_cast<long>(win::kErrorInvalidHandle));
  EXPECT_EQ(registry.QueryValue(key, "v", nullptr, &data),
            static_cast<long>(win::kErrorInvalidHandle));
}

TEST_F(RegistryTest, SetDefaultValueCreatesTheSubKey) {
  IRegistry& registry = machine->Registry();
  RegKey classes = 0;
  ASSERT_EQ(
      registry.CreateKey(win::kHkeyClassesRoot, ".tpf", win::kKeyAllAccess, &classes, nullptr), 0);
  // All three missing levels are created by the one call, and the text is stored as a string with
  // the terminator added.
  ASSERT_EQ(registry.SetDefaultValue(classes, "shell\\open\\command", "prog.exe \"%1\""), 0);
  RegKey command = 0;
  ASSERT_EQ(registry.OpenKey(win::kHkeyClassesRoot, ".TPF\\Shell\\Open\\Command", win::kKeyRead,
                             &command),
            0);
  uint32_t type = 0;
  std::string data;
  ASSERT_EQ(registry.QueryValue(command, "", &type, &data), 0);
  EXPECT_EQ(type, win::kRegSz);
  EXPECT_EQ(data, std::string("prog.exe \"%1\"") + '\0');
  // An empty sub-key name means the key of the handle itself.
  ASSERT_EQ(registry.SetDefaultValue(classes, "", "Type file"), 0);
  ASSERT_EQ(registry.QueryValue(classes, "", &type, &data), 0);
  EXPECT_EQ(data, std::string("Type file\0", 10));
}

}  // namespace
}  // namespace setup::emulated::test
