// The registry steps on emulated machines of both widths: the uninstall entry under
// HKEY_LOCAL_MACHINE (in the 32-bit view on a 64-bit machine), the user's product keys, the
// count raised once per product, the messages of failed writes, and names and paths that
// could only land in the wrong place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "install/InstallingPage.h"
#include "install/Registration.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "platform/emulated/RegistryStore.h"
#include "setup/SetupState.h"
#include "unit/common/MachineFixture.h"

namespace setup::testing {
namespace {

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// On a 64-bit Windows the registry redirects a 32-bit program's HKEY_LOCAL_MACHINE\SOFTWARE to
// this branch. The tests read the store without redirection and therefore have to spell it out.
const std::string kUninstall32On64 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Type=2 leads to the value "USB2 Count", and the names under [Exec] are relative to the install
// folder: bin\tp7.exe is stored as C:\Tools\TP7\bin\tp7.exe.
const char kStandardIni[] =
    "[Shortcut]\nDescript1=Tarnel Programmer 7\n"
    "[RegIni]\nProductName=TP7\nType=2\n"
    "[Exec]\nPeDir=bin\nExecFile=bin\\tp7.exe\nClientFile=bin\\client.exe\n";

// Registry texts are stored with their terminating zero, so the expected data has it too. Sz("")
// is one zero byte, not empty data.
std::string Sz(const std::string& text) {
  return text + '\0';
}

std::string Dword(uint32_t value) {
  std::string data;
  // Lowest byte first, as the registry stores a REG_DWORD: 123456 is 0x0001E240 and becomes 40 E2
  // 01 00.
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(value >> (8 * i)));
  return data;
}

// A value's type and raw bytes are compared together, so the right bytes under the wrong type do
// not pass.
struct Stored {
  uint32_t type;
  std::string data;
  bool operator==(const Stored&) const = default;
};

// Lets a failed EXPECT_EQ print readable values. It is found by argument-dependent lookup through
// Stored, the optional's template argument, and so has to stay in the same namespace as Stored.
std::ostream& operator<<(std::ostream& out, const std::optional<Stored>& value) {
  if (!value) return out << "<missing>";
  out << "type " << value->type << " [";
  // Reading the bytes as unsigned keeps those from 0x80 up from turning negative, which would
  // print as long runs of f. A DWORD of 1 appears as type 4 [\x1\x0\x0\x0].
  for (unsigned char c : value->data) {
    if (c >= 0x20 && c < 0x7f) {
      out << c;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  return out << "]";
}

emulated::MachineFacts Machine(uint16_t architecture) {
  emulated::MachineFacts facts;
  facts.architecture = architecture;
  return facts;
}

class RegistrationTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    Prepare(kStandardIni);
  }

  // A fresh state for an install into C:\Tools\TP7 with the Setup.ini given.
  void Prepare(const std::string& setupIni) {
    // The reset comes first, as it would wipe the values set below. The registry is not touched,
    // so a test can call this again to run a second install on the same machine and find what the
    // first one wrote.
    ResetState();
    State().iniPath = "D:\\Setup.ini";
    State().installDir = "C:\\Tools\\TP7";
    State().company = "tarnel";
    State().payloadTotal = 123456;
    WriteHostFile("D:\\Setup.ini", setupIni);
  }

  // Runs the step with a callback that collects its messages in shown. They add up over several
  // calls, so tests that loop clear the list themselves.
  void WriteEntry(const std::string& oemInfName = "C:\\Windows\\INF\\oem3.inf") {
    registration::WriteUninstallEntry(oemInfName,
                                      [this](const std::string& text) { shown.push_back(text); });
  }

  // A value by the path the registry editor shows, straight from the machine's store.
  std::optional<Stored> Value(uintptr_t root, const std::string& path,
                              const std::string& name) const {
    // Reading the store directly avoids both the 32-bit view and the faults set on the platform,
    // so the test sees where a value really is. A missing key and a missing value give the same
    // empty result; KeyExists tells them apart.
    const emulated::RegistryKey* key =
        emulated::CRegistryStore::Find(machine->RegistryData().Root(root), path);
    if (key == nullptr) return std::nullopt;
    const emulated::RegistryValue* value = key->Value(name);
    if (value == nullptr) return std::nullopt;
    return Stored{value->type, value->data};
  }
  // An empty path means the company key itself, and an empty name a key's default value. The
  // company is fixed as the one Prepare sets.
  std::optional<Stored> User(const std::string& path, const std::string& name) const {
    return Value(win::kHkeyCurrentUser, "Software\\tarnel" + (path.empty() ? "" : "\\" + path),
                 name);
  }
  // The names of a key's values in their order, or "<no key>".
  std::vector<std::string> ValueNames(uintptr_t root, const std::string& path) const {
    const emulated::RegistryKey* key =
        emulated::CRegistryStore::Find(machine->RegistryData().Root(root), path);
    // This marker keeps a key that does not exist apart from one without values, which gives an
    // empty list.
    if (key == nullptr) return {"<no key>"};
    std::vector<std::string> names;
    for (const auto& value : key->values) names.push_back(value.name);
    return names;
  }
  bool KeyExists(uintptr_t root, const std::string& path) const {
    return emulated::CRegistryStore::Find(machine->RegistryData().Root(root), path) != nullptr;
  }

  std::vector<std::string> shown;
};

TEST_F(RegistrationTest, WritesTheEntryAndTheUserKeysWhereEachMachineKeepsThem) {
  const struct {
    uint16_t architecture;
    std::string uninstallKeys;  // where the entry is found
    std::string otherView;      // where it must not be
  } machines[] = {
      {win::kProcessorArchitectureIntel, kUninstall, kUninstall32On64},
      {win::kProcessorArchitectureAmd64, kUninstall32On64, kUninstall},
  };
  for (const auto& m : machines) {
    SCOPED_TRACE("architecture " + std::to_string(m.architecture));
    // The new machine has neither the registry of the round before nor a Setup.ini, so Prepare has
    // to follow it.
    MakeMachine(Machine(m.architecture));
    Prepare(kStandardIni);
    WriteEntry();
    registration::RegisterProduct();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shown.empty()) << shown.front();

    const std::string entry = m.uninstallKeys + "\\TP7";
    const auto at = [&](const std::string& name) {
      return Value(win::kHkeyLocalMachine, entry, name);
    };
    EXPECT_EQ(at("DisplayIcon"), (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\tarnel.ico")}));
    EXPECT_EQ(at("DisplayName"), (Stored{win::kRegSz, Sz("Tarnel Programmer 7")}));
    EXPECT_EQ(at("UninstallString"),
              (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\uninstall.exe")}));
    EXPECT_EQ(at("InstallLocation"), (Stored{win::kRegSz, Sz("C:\\Tools\\TP7")}));
    EXPECT_EQ(at("InfFile"), (Stored{win::kRegSz, Sz("C:\\Windows\\INF\\oem3.inf")}));
    EXPECT_EQ(at("EstimatedSize"), (Stored{win::kRegDword, Dword(123456)}));
    // The store keeps the values in the order they were written. The fault test below counts on
    // this order when it makes the nth write fail.
    const std::vector<std::string> order = {"DisplayIcon",     "DisplayName", "UninstallString",
                                            "InstallLocation", "InfFile",     "EstimatedSize"};
    EXPECT_EQ(ValueNames(win::kHkeyLocalMachine, entry), order);
    // Finding the entry in the right view is not enough; a second copy in the other one would also
    // be wrong.
    EXPECT_FALSE(KeyExists(win::kHkeyLocalMachine, m.otherView + "\\TP7"));

    // The user's keys are the same on both machines: HKEY_CURRENT_USER is not redirected.
    EXPECT_EQ(User("", "TP7"), (Stored{win::kRegDword, Dword(1)}));
    EXPECT_EQ(User("", "USB2 Count"), (Stored{win::kRegDword, Dword(1)}));
    EXPECT_EQ(User("TP7\\Setup\\SetupDir", ""), (Stored{win::kRegSz, Sz("C:\\Tools\\TP7")}));
    EXPECT_EQ(User("TP7\\Setup\\ExecFile", ""),
              (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\tp7.exe")}));
    EXPECT_EQ(User("TP7\\Setup\\ClientFile", ""),
              (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\client.exe")}));
    EXPECT_EQ(machine->RegistryCalls().OpenHandles(), 0u) << "every key opened is closed";
  }
}

TEST_F(RegistrationTest, EachProductIsCountedOncePerUser) {
  const struct {
    const char* product;
    int type;
    const char* installDir;
    uint32_t usb2, usb5;  // the counts after the install; 0: no value
  } installs[] = {
      {"TP7", 2, "C:\\First", 1, 0},
      {"TP7", 2, "C:\\Second", 1, 0},  // again: the Setup keys change, the count does not
      {"TP9", 2, "C:\\Nine", 2, 0},
      {"TP7", 5, "C:\\Third", 2, 0},  // counted already, whatever its family now
      {"TX", 5, "C:\\X", 2, 1},
  };
  for (const auto& install : installs) {
    SCOPED_TRACE(std::string(install.product) + " into " + install.installDir);
    Prepare("[RegIni]\nProductName=" + std::string(install.product) +
            "\nType=" + std::to_string(install.type) + "\n[Exec]\nExecFile=p.exe\n");
    // Set after Prepare, which would put the folder back to C:\Tools\TP7.
    State().installDir = install.installDir;
    registration::RegisterProduct();
    EXPECT_EQ(User("", install.product), (Stored{win::kRegDword, Dword(1)}));
    const auto count = [](uint32_t n) {
      return n == 0 ? std::nullopt : std::optional<Stored>(Stored{win::kRegDword, Dword(n)});
    };
    // Both counts are checked after each install, so one raised under the wrong type is noticed;
    // zero stands for a value that was never written.
    EXPECT_EQ(User("", "USB2 Count"), count(install.usb2));
    EXPECT_EQ(User("", "USB5 Count"), count(install.usb5));
    EXPECT_EQ(User(std::string(install.product) + "\\Setup\\ExecFile", ""),
              (Stored{win::kRegSz, Sz(std::string(install.installDir) + "\\p.exe")}));
  }
}

TEST_F(RegistrationTest, DefaultsAndCutValues) {
  // No PeDir: "bin"; a 30-character name names the entry in full and the user's keys with 19;
  // an empty INF name is stored as the empty text; the display name is cut at 179.
  const std::string name30 = "ProductNameOfThirtyCharacters0";
  ASSERT_EQ(name30.size(), 30u);
  Prepare("[RegIni]\nProductName=" + name30 + "\n[Shortcut]\nDescript1=" + std::string(200, 'd') +
          "\n");
  WriteEntry("");
  registration::RegisterProduct();
  EXPECT_TRUE(shown.empty());
  // The machine here is the default one, which keeps the entry in the 32-bit view of a 64-bit
  // registry. The key has all 30 characters, unlike the user's keys further down.
  const std::string entry = kUninstall32On64 + "\\" + name30;
  EXPECT_EQ(Value(win::kHkeyLocalMachine, entry, "DisplayIcon"),
            (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\tarnel.ico")}));
  EXPECT_EQ(Value(win::kHkeyLocalMachine, entry, "UninstallString"),
            (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\bin\\uninstall.exe")}));
  EXPECT_EQ(Value(win::kHkeyLocalMachine, entry, "InfFile"), (Stored{win::kRegSz, Sz("")}));
  EXPECT_EQ(Value(win::kHkeyLocalMachine, entry, "DisplayName"),
            (Stored{win::kRegSz, Sz(std::string(179, 'd'))}));
  const std::string name19 = name30.substr(0, 19);
  EXPECT_EQ(User("", name19), (Stored{win::kRegDword, Dword(1)}));
  // The Setup.ini has no Type, which counts as 0 and goes into the name of the count.
  EXPECT_EQ(User("", "USB0 Count"), (Stored{win::kRegDword, Dword(1)}));
  EXPECT_EQ(User(name19 + "\\Setup\\ExecFile", ""), (Stored{win::kRegSz, Sz("C:\\Tools\\TP7\\")}))
      << "an empty ExecFile leaves the folder and its backslash";
}

TEST_F(RegistrationTest, TheInstallingPageStoresTheInfOfItsDriverStep) {
  CInstallingPage page;
  // The page takes the INF name from its own member, so this shows that it reaches the registry by
  // way of the page's method. The second call shows the same for the user's keys.
  page.oemInfName = "C:\\Windows\\INF\\oem12.inf";
  page.WriteUninstallEntry();
  page.RegisterProduct();
  EXPECT_EQ(Value(win::kHkeyLocalMachine, kUninstall32On64 + "\\TP7", "InfFile"),
            (Stored{win::kRegSz, Sz("C:\\Windows\\INF\\oem12.inf")}));
  EXPECT_EQ(User("", "USB2 Count"), (Stored{win::kRegDword, Dword(1)}));
}

// The same tests' ground with a platform on top that can make a chosen registry call fail. Checks
// still read the machine beneath it.
class RegistrationFaultTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
  }
  void TearDown() override {
    // The pointer to the platform is cleared before the platform is destroyed, and the machine it
    // wraps goes last, in the base class.
    SetOs(nullptr);
    faults.reset();
    RegistrationTest::TearDown();
  }
  std::unique_ptr<CFaultPlatform> faults;
};

TEST_F(RegistrationFaultTest, EachFailedValueShowsItsMessageAndTheOthersAreStillWritten) {
  // nth is the place of the value in the order of writing. From the third value on the message is
  // the same, so the missing name in the list below shows which write failed. The texts must match
  // letter for letter, spelling included.
  const struct {
    int nth;
    const char* value;
    const char* message;
  } cases[] = {
      {1, "DisplayIcon", "Could not create software logo"},
      {2, "DisplayName", "Could not set the DisplayName."},
      {3, "UninstallString", "Could not set the UnistallString."},
      {4, "InstallLocation", "Could not set the UnistallString."},
      {5, "InfFile", "Could not set the UnistallString."},
      {6, "EstimatedSize", "Could not set the UnistallString."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MakeMachine(emulated::MachineFacts());
    // The fault platform refers to one machine, so a new machine needs a new platform. This also
    // starts the count of calls again, without which nth would not mean the same in each round.
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    Prepare(kStandardIni);
    shown.clear();
    faults->FailCall(FaultKind::RegSet, c.nth);
    WriteEntry();
    EXPECT_EQ(shown, std::vector<std::string>{c.message});
    std::vector<std::string> rest = {"DisplayIcon",     "DisplayName", "UninstallString",
                                     "InstallLocation", "InfFile",     "EstimatedSize"};
    // nth counts from 1 and the list from 0: for nth 3, UninstallString at index 2 is taken out
    // and five names remain.
    rest.erase(rest.begin() + (c.nth - 1));
    EXPECT_EQ(ValueNames(win::kHkeyLocalMachine, kUninstall32On64 + "\\TP7"), rest);
  }
}

TEST_F(RegistrationFaultTest, NoAccessToTheMachineKeysStillRegistersTheUser) {
  // The first key created is the uninstall entry, because WriteEntry runs first. The keys
  // RegisterProduct creates after it are not affected.
  faults->FailCall(FaultKind::RegCreate, 1);
  WriteEntry();
  registration::RegisterProduct();
  EXPECT_EQ(shown, std::vector<std::string>{"Create Tarnel RegItem error"});
  EXPECT_FALSE(KeyExists(win::kHkeyLocalMachine, kUninstall32On64 + "\\TP7"));
  EXPECT_EQ(User("", "USB2 Count"), (Stored{win::kRegDword, Dword(1)}));
  EXPECT_EQ(User("TP7\\Setup\\SetupDir", ""), (Stored{win::kRegSz, Sz("C:\\Tools\\TP7")}));
}

TEST_F(RegistrationFaultTest, AKeyThatCannotBeHadSkipsWhatLiesBeneathIt) {
  // The rows follow the order in which the step opens and creates its keys. The count is raised
  // once the company key is there and before the product key is made, so a failure at the product
  // key still leaves the product counted.
  const struct {
    FaultKind kind;
    int nth;
    const char* what;
    bool counted;
    bool productKey;
    bool setupKeys;
  } cases[] = {
      {FaultKind::RegOpen, 1, "HKEY_CURRENT_USER\\software", false, false, false},
      {FaultKind::RegCreate, 1, "the company key", false, false, false},
      {FaultKind::RegCreate, 2, "the product key", true, false, false},
      {FaultKind::RegCreate, 3, "the Setup key", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeMachine(emulated::MachineFacts());
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    Prepare(kStandardIni);
    faults->FailCall(c.kind, c.nth);
    registration::RegisterProduct();
    EXPECT_EQ(User("", "USB2 Count").has_value(), c.counted);
    EXPECT_EQ(KeyExists(win::kHkeyCurrentUser, "Software\\tarnel\\TP7"), c.productKey);
    EXPECT_EQ(KeyExists(win::kHkeyCurrentUser, "Software\\tarnel\\TP7\\Setup\\SetupDir"),
              c.setupKeys);
    // Checked for each failure, since a step that ends early has to close the keys it had opened
    // until then.
    EXPECT_EQ(machine->RegistryCalls().OpenHandles(), 0u) << "what was opened is closed";
  }
}

TEST_F(RegistrationTest, NamesThatAreNotOneKeyWriteNothing) {
  // An empty name would put the values on the Uninstall key every product shares (or on the
  // company key); a backslash would send them to some other key.
  const struct {
    const char* productName;
    const char* company;
  } cases[] = {
      {"", "tarnel"}, {"TP7\\..\\Other", "tarnel"}, {"\\", "tarnel"},
      {"TP7", ""},    {"TP7", "tar\\nel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("product \"") + c.productName + "\", company \"" + c.company + "\"");
    MakeMachine(emulated::MachineFacts());
    Prepare(std::string("[RegIni]\nProductName=") + c.productName + "\nType=2\n");
    State().company = c.company;
    // The whole registry is saved as text and compared afterwards, so a value written anywhere at
    // all is found, not just one at an expected place.
    const std::string before = machine->RegistryData().Save();
    shown.clear();
    registration::RegisterProduct();
    // In these rows the company name is the bad one. It plays no part in the key of the uninstall
    // entry, so the user's keys are all there is to check.
    if (std::string(c.productName) == "TP7") {
      EXPECT_EQ(machine->RegistryData().Save(), before) << "the user's keys were changed";
      continue;
    }
    WriteEntry();
    EXPECT_EQ(shown, std::vector<std::string>{"Create Tarnel RegItem error"});
    EXPECT_EQ(machine->RegistryData().Save(), before) << "the registry was changed";
  }
}

TEST_F(RegistrationTest, PathsLongerThanWindowsOpensAreNotStored) {
  // 250 characters of folder: the folder itself fits, the program paths beneath it do not.
  const std::string installDir = "C:\\" + std::string(247, 'f');
  // The icon path adds 15 characters (265), uninstall.exe 18 (268), tp7.exe 12 (262) and
  // client.exe 15 (265), each over the 260 Windows allows with the terminating zero. The INF name
  // alone has 300.
  ASSERT_EQ(installDir.size(), 250u);
  State().installDir = installDir;
  WriteEntry(std::string(300, 'i'));
  registration::RegisterProduct();
  // One message each for the icon, the uninstall program and the INF name. The user's keys that
  // are skipped bring up none.
  EXPECT_EQ(shown, (std::vector<std::string>{"Could not create software logo",
                                             "Could not set the UnistallString.",
                                             "Could not set the UnistallString."}));
  const std::vector<std::string> stored = {"DisplayName", "InstallLocation", "EstimatedSize"};
  EXPECT_EQ(ValueNames(win::kHkeyLocalMachine, kUninstall32On64 + "\\TP7"), stored);
  EXPECT_EQ(User("TP7\\Setup\\SetupDir", ""), (Stored{win::kRegSz, Sz(installDir)}));
  EXPECT_FALSE(KeyExists(win::kHkeyCurrentUser, "Software\\tarnel\\TP7\\Setup\\ExecFile"));
  EXPECT_FALSE(KeyExists(win::kHkeyCurrentUser, "Software\\tarnel\\TP7\\Setup\\ClientFile"));
}

TEST_F(RegistrationTest, OnlyAFourByteDwordCountsAsACount) {
  const struct {
    const char* what;
    uint32_t countType;
    std::string countData;
    uint32_t flagType;  // 0: no flag value before the install
    std::string flagData;
    uint32_t countAfter;
  } cases[] = {
      {"a count of 5", win::kRegDword, Dword(5), 0, "", 6},
      {"a count at its top", win::kRegDword, Dword(0xFFFFFFFF), 0, "", 0xFFFFFFFF},
      {"a text where the count is", win::kRegSz, "abc", 0, "", 1},
      {"a two-byte count", win::kRegDword, std::string("\x07\x00", 2), 0, "", 1},
      {"an eight-byte count", win::kRegBinary, std::string(8, '\x01'), 0, "", 1},
      {"a flag of 0", win::kRegDword, Dword(3), win::kRegDword, Dword(0), 4},
      {"a flag that is text", win::kRegDword, Dword(3), win::kRegSz, "abc", 4},
      {"a flag of 1", win::kRegDword, Dword(3), win::kRegDword, Dword(1), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeMachine(emulated::MachineFacts());
    Prepare(kStandardIni);
    IRegistry& registry = Os().Registry();
    RegKey company = 0;
    // The values are planted through the same registry interface the step uses, before it runs, so
    // it meets them as leftovers from an earlier install.
    ASSERT_EQ(registry.CreateKey(win::kHkeyCurrentUser, "Software\\tarnel", win::kKeyAllAccess,
                                 &company, nullptr),
              0);
    registry.SetValue(company, "USB2 Count", c.countType, c.countData);
    if (c.flagType != 0) registry.SetValue(company, "TP7", c.flagType, c.flagData);
    registry.CloseKey(company);
    registration::RegisterProduct();
    // The result is a proper DWORD in each case, also where a text or binary value stood before,
    // and the flag is 1 afterwards whatever it was.
    EXPECT_EQ(User("", "USB2 Count"), (Stored{win::kRegDword, Dword(c.countAfter)}));
    EXPECT_EQ(User("", "TP7"), (Stored{win::kRegDword, Dword(1)}));
  }
}

}  // namespace
}  // namespace setup::testing
