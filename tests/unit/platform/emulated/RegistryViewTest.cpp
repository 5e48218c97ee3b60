// The registry as the 32-bit setup sees it: on a 64-bit machine HKEY_LOCAL_MACHINE\Software
// is redirected to its WOW6432Node branch unless a call asks for the 64-bit view; on a 32-bit
// machine every path is what it says.
#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/RegistryStore.h"

namespace setup::emulated::test {
namespace {

// Sets the architecture alone; the other facts keep their defaults.
MachineFacts WithArchitecture(uint16_t architecture) {
  MachineFacts facts;
  facts.architecture = architecture;
  return facts;
}

// Write goes through the registry calls, where redirection takes place, while StoredAt searches
// the store directly, where a path is taken as it stands. Comparing the two shows which branch a
// call really reached.
class RegistryViewTest : public MachineTest {
 protected:
  // Where in the store a value is, by the full path the registry editor shows.
  bool StoredAt(uintptr_t root, const std::string& path, const std::string& name) const {
    const RegistryKey* key = CRegistryStore::Find(machine->RegistryData().Root(root), path);
    return key != nullptr && key->Value(name) != nullptr;
  }

  // Returns the first status that is not 0. The view bit travels in the access given to CreateKey;
  // SetValue has no such argument and follows the handle. The handle is closed whether or not the
  // value could be set, so a failed write leaves none open.
  long Write(uintptr_t root, const std::string& path, uint32_t access, const std::string& name) {
    RegKey key = 0;
    const long status = machine->Registry().CreateKey(root, path, access, &key, nullptr);
    if (status != 0) return status;
    const long set = machine->Registry().SetValue(key, name, win::kRegSz, std::string("v", 2));
    machine->Registry().CloseKey(key);
    return set;
  }
};

TEST_F(RegistryViewTest, ThirtyTwoBitViewOfSoftwareOnSixtyFourBitMachines) {
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P";
  // Each row gives a path as a caller writes it and the path it must end up under. With no view
  // bit on a 64-bit machine, "software\Vendor" gains WOW6432Node after its first part, the same as
  // with the explicit 32-bit bit. "SoftwareX" shows that the whole first part must match and not
  // just its first eight letters. The rows for the current user and for the Intel machine stay as
  // written, even when the 64-bit view is asked for on the latter.
  const struct {
    uint16_t architecture;
    uintptr_t root;
    std::string written;
    uint32_t view;
    std::string stored;  // the path the value is found under
  } cases[] = {
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, uninstall, 0,
       "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P"},
      {win::kProcessorArchitectureIa64, win::kHkeyLocalMachine, "software\\Vendor", 0,
       "software\\WOW6432Node\\Vendor"},
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "Software\\Vendor",
       win::kKeyWow6432Key, "Software\\WOW6432Node\\Vendor"},
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "Software", 0,
       "Software\\WOW6432Node"},
      // A path that names the branch itself is not sent into it a second time.
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "Software\\Wow6432Node\\V", 0,
       "Software\\WOW6432Node\\V"},
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "Software\\Vendor",
       win::kKeyWow6464Key, "Software\\Vendor"},
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\S", 0,
       "SYSTEM\\CurrentControlSet\\S"},
      {win::kProcessorArchitectureAmd64, win::kHkeyLocalMachine, "SoftwareX\\V", 0, "SoftwareX\\V"},
      {win::kProcessorArchitectureAmd64, win::kHkeyCurrentUser, "Software\\Vendor", 0,
       "Software\\Vendor"},
      {win::kProcessorArchitectureIntel, win::kHkeyLocalMachine, uninstall, 0, uninstall},
      {win::kProcessorArchitectureIntel, win::kHkeyLocalMachine, "Software\\Vendor",
       win::kKeyWow6464Key, "Software\\Vendor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("architecture " + std::to_string(c.architecture) + ", " + c.written + ", view " +
                 std::to_string(c.view));
    // Made again for every row, since the architecture decides whether there is any redirection.
    Make(WithArchitecture(c.architecture));
    ASSERT_EQ(Write(c.root, c.written, win::kKeyAllAccess | c.view, "n"), 0);
    EXPECT_TRUE(StoredAt(c.root, c.stored, "n"))
        << "expected the value under " << c.stored << ", the registry holds:\n"
        << machine->RegistryData().Save();
    // The same view reads it back where it was written.
    RegKey key = 0;
    // The view has to be asked for again, as it belongs to the call and not to the path. Without
    // the bit, the row stored under the 64-bit "Software\Vendor" would be looked for under
    // WOW6432Node.
    ASSERT_EQ(machine->Registry().OpenKey(c.root, c.written, win::kKeyRead | c.view, &key), 0);
    std::string data;
    EXPECT_EQ(machine->Registry().QueryValue(key, "n", nullptr, &data), 0);
    machine->Registry().CloseKey(key);
  }
}

TEST_F(RegistryViewTest, TheTwoViewsAreSeparateAndSurviveTheRegistryFile) {
  // Both writes name the same root and path and differ only in the view bit, so the value names
  // tell which branch each one reached.
  ASSERT_EQ(Write(win::kHkeyLocalMachine, "Software\\Vendor", win::kKeyAllAccess, "bits32"), 0);
  ASSERT_EQ(Write(win::kHkeyLocalMachine, "Software\\Vendor",
                  win::kKeyAllAccess | win::kKeyWow6464Key, "bits64"),
            0);
  Reopen();
  const std::string saved = ReadHost(MachineFolder() + "/registry.reg");
  // The text searched for runs from the key's heading into the line after it, so the value has to
  // be the first one of exactly that key. Had both writes landed in one key, at least one of the
  // two searches would fail.
  EXPECT_NE(saved.find("[HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Vendor]\n\"bits32\"=\"v\"\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("[HKEY_LOCAL_MACHINE\\Software\\Vendor]\n\"bits64\"=\"v\"\n"),
            std::string::npos)
      << saved;

  IRegistry& registry = machine->Registry();
  const struct {
    uint32_t view;
    const char* present;
    const char* absent;
  } views[] = {{0, "bits32", "bits64"}, {win::kKeyWow6464Key, "bits64", "bits32"}};
  // Each view must find its own value and report the other as missing, which also shows that the
  // reopened machine still keeps the branches apart.
  for (const auto& v : views) {
    RegKey key = 0;
    ASSERT_EQ(
        registry.OpenKey(win::kHkeyLocalMachine, "Software\\Vendor", win::kKeyRead | v.view, &key),
        0);
    std::string data;
    EXPECT_EQ(registry.QueryValue(key, v.present, nullptr, &data), 0) << v.present;
    EXPECT_EQ(registry.QueryValue(key, v.absent, nullptr, &data),
              static_cast<long>(win::kErrorFileNotFound))
        << v.absent << " seen through the view of " << v.present;
    registry.CloseKey(key);
  }
}

// Covers the calls that name no view: keys made below a handle that was already redirected, and
// SetDefaultValue, which takes no access argument and so uses the caller's default view.
TEST_F(RegistryViewTest, SubKeysOfARedirectedHandleAndOfRegSetValueStayInTheView) {
  IRegistry& registry = machine->Registry();
  RegKey software = 0;
  ASSERT_EQ(registry.OpenKey(win::kHkeyLocalMachine, "Software", win::kKeyAllAccess, &software), 0)
      << "a new 64-bit machine has the 32-bit Software branch";
  RegKey vendor = 0;
  // The path "Vendor" does not mention Software, so only the parent handle can lead to the right
  // branch.
  ASSERT_EQ(registry.CreateKey(software, "Vendor", win::kKeyAllAccess, &vendor, nullptr), 0);
  ASSERT_EQ(registry.SetDefaultValue(vendor, "Setup\\Dir", "C:\\P"), 0);
  // Starts from the root, so here the path itself must be redirected, giving
  // Software\WOW6432Node\Other.
  ASSERT_EQ(registry.SetDefaultValue(win::kHkeyLocalMachine, "Software\\Other", "x"), 0);
  // The handle's own key, whatever view it came from, is not redirected again.
  ASSERT_EQ(registry.SetDefaultValue(vendor, "", "own"), 0);
  registry.CloseKey(vendor);
  registry.CloseKey(software);

  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, "Software\\WOW6432Node\\Vendor\\Setup\\Dir", ""));
  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, "Software\\WOW6432Node\\Other", ""));
  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, "Software\\WOW6432Node\\Vendor", ""));
  // Nothing may have been created in the 64-bit branch along the way, not even an empty key.
  EXPECT_EQ(CRegistryStore::Find(machine->RegistryData().Root(win::kHkeyLocalMachine),
                                 "Software\\Vendor"),
            nullptr)
      << machine->RegistryData().Save();
  // With both handles of the test closed, a count above zero would mean that SetDefaultValue kept
  // a handle of its own open.
  EXPECT_EQ(machine->RegistryCalls().OpenHandles(), 0u);
}

// Writes nothing itself: what it looks for is what a machine holds when it has just been made,
// first on the default 64-bit one and then on a 32-bit one.
TEST_F(RegistryViewTest, NewMachinesKeepTheSystemsKeysInTheNativeView) {
  const std::string folders =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::string wow = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion";
  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                       "ProgramFilesDir"));
  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, folders, "Common Programs"));
  EXPECT_TRUE(
      StoredAt(win::kHkeyLocalMachine, wow + "\\Explorer\\Shell Folders", "Common Programs"))
      << "32-bit programs find the common folders in their own view";

  // Replaces the 64-bit machine, so the lookups below see another registry.
  Make(WithArchitecture(win::kProcessorArchitectureIntel));
  EXPECT_TRUE(StoredAt(win::kHkeyLocalMachine, folders, "Common Programs"));
  EXPECT_EQ(CRegistryStore::Find(machine->RegistryData().Root(win::kHkeyLocalMachine),
                                 "Software\\WOW6432Node"),
            nullptr)
      << "a 32-bit machine has no second view";
}

}  // namespace
}  // namespace setup::emulated::test
