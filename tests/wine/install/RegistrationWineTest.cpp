// The registry steps on the real registry: the uninstall entry and the user's product keys
// read back with the raw API, the count raised once, and on 64-bit Windows the entry in the
// 32-bit view that the system's redirection gives a 32-bit process.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "install/Registration.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"
#include "setup/SetupState.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// Runs the uninstall-entry and product-registration steps on the live registry and compares what
// they stored, type and bytes, with raw reads. SetUp clears old keys, installs the platform and
// fills the shared State() and an ini file in the scratch folder, because the steps take their
// input from there. A test then calls WriteEntry, in two cases also RegisterProduct, and Read
// fetches the results in a chosen registry view. Keys outlive the process, so they are removed
// both before and after each test.
const char kProduct[] = "SetupRegTestTP7";  // within the 19 characters of the user's keys
const char kCompany[] = "setupregistrationtests";
const std::string kEntry =
    std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kProduct;
// The key kEntry names for a 32-bit process under WOW64, spelled as the 64-bit view shows it.
const std::string kEntry64View =
    std::string("SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
    kProduct;
const std::string kCompanyKey = std::string("Software\\") + kCompany;

// Holds the raw bytes, a string's terminator included, so equality also catches a wrong type or a
// lost NUL.
struct RawValue {
  DWORD type = REG_NONE;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

// Lets a failed check print the value. Bytes outside printable ASCII come out in hex, so a
// string's terminator shows as \x0.
std::ostream& operator<<(std::ostream& out, const RawValue& value) {
  out << "type " << value.type << " [";
  for (unsigned char c : value.data) {
    if (c >= 0x20 && c < 0x7f) {
      out << c;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  return out << "]";
}

// The query counts the stored terminator too: the 12 characters of C:\Tools\TP7 make 13 bytes.
RawValue Sz(const std::string& text) {
  return {REG_SZ, text + '\0'};
}
// The bytes in memory order: Dword(1) is 01 00 00 00 on little-endian Windows.
RawValue Dword(DWORD value) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)};
}

// A value read with the raw API in the view given; type REG_NONE and "<missing>" when the key
// or the value is not there.
RawValue Read(HKEY root, const std::string& path, const std::string& name, REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return {REG_NONE, "<missing>"};
  // A value over 1024 bytes fails the query with ERROR_MORE_DATA and is therefore reported as
  // missing.
  char buffer[1024];
  DWORD size = sizeof buffer;
  DWORD type = REG_NONE;
  const LONG status =
      RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return {REG_NONE, "<missing>"};
  return {type, std::string(buffer, size)};
}

// Any failure to open counts as absent, denied access included.
bool KeyExists(HKEY root, const std::string& path, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

class RegistrationWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An interrupted run may have left its keys, and an old count would upset the expected value
    // of 1.
    RemoveKeys();
    SetOs(platform.get());
    ResetState();
    State().iniPath = scratch / "Setup.ini";
    State().installDir = "C:\\Tools\\TP7";
    State().company = kCompany;
    // Comes back as the EstimatedSize value of the entry.
    State().payloadTotal = 987654;
    WriteWholeFile(State().iniPath, std::string("[Shortcut]\r\nDescript1=Tarnel Programmer 7\r\n"
                                                "[RegIni]\r\nProductName=") +
                                        kProduct +
                                        "\r\nType=3\r\n[Exec]\r\nExecFile=bin\\tp7.exe\r\n"
                                        "ClientFile=bin\\client.exe\r\n");
  }
  void TearDown() override {
    SetOs(nullptr);
    RemoveKeys();
  }

  static void RemoveKeys() {
    // RegDeleteKeyA takes no view flag, so the product is deleted relative to a handle opened in
    // each view. A 32-bit system has one view and the second pass finds nothing; results are not
    // checked, so absent keys do no harm.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY uninstall;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                        KEY_ALL_ACCESS | view, &uninstall) == ERROR_SUCCESS) {
        RegDeleteTreeA(uninstall, kProduct);
        RegDeleteKeyA(uninstall, kProduct);
        RegCloseKey(uninstall);
      }
    }
    // Both views share HKEY_CURRENT_USER\Software, so one deletion outside the loop is enough.
    RegDeleteTreeA(HKEY_CURRENT_USER, kCompanyKey.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, kCompanyKey.c_str());
  }

  void WriteEntry(const std::string& oemInfName) {
    registration::WriteUninstallEntry(oemInfName,
                                      [this](const std::string& text) { shown.push_back(text); });
  }

  CScratchFolder scratch;
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  std::vector<std::string> shown;
};

TEST_F(RegistrationWineTest, WritesEveryValueWithItsTypeAndBytes) {
  WriteEntry("C:\\windows\\inf\\oem3.inf");
  registration::RegisterProduct();
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(shown.empty()) << shown.front();

  const struct {
    const char* name;
    RawValue expected;
  } values[] = {
      {"DisplayIcon", Sz("C:\\Tools\\TP7\\bin\\tarnel.ico")},
      {"DisplayName", Sz("Tarnel Programmer 7")},
      {"UninstallString", Sz("C:\\Tools\\TP7\\bin\\uninstall.exe")},
      {"InstallLocation", Sz("C:\\Tools\\TP7")},
      {"InfFile", Sz("C:\\windows\\inf\\oem3.inf")},
      {"EstimatedSize", Dword(987654)},
  };
  // The process's own view: the system redirects the key on 64-bit Windows as it writes it.
  for (const auto& value : values)
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kEntry, value.name), value.expected) << value.name;

  EXPECT_EQ(Read(HKEY_CURRENT_USER, kCompanyKey, kProduct), Dword(1));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kCompanyKey, "USB3 Count"), Dword(1));
  // The three paths are default values of subkeys, hence the empty value name in the reads.
  const std::string setup = kCompanyKey + "\\" + kProduct + "\\Setup\\";
  EXPECT_EQ(Read(HKEY_CURRENT_USER, setup + "SetupDir", ""), Sz("C:\\Tools\\TP7"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, setup + "ExecFile", ""), Sz("C:\\Tools\\TP7\\bin\\tp7.exe"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, setup + "ClientFile", ""),
            Sz("C:\\Tools\\TP7\\bin\\client.exe"));
}

TEST_F(RegistrationWineTest, ASecondInstallRewritesButDoesNotCountAgain) {
  WriteEntry("");
  registration::RegisterProduct();
  // Only the folder changes, so the product's keys are the same ones: their values must be
  // replaced while the count stays 1.
  State().installDir = "D:\\Again";
  WriteEntry("");
  registration::RegisterProduct();
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kEntry, "InstallLocation"), Sz("D:\\Again"));
  // Without an INF name the value is still written, as a lone terminator, and not left out.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kEntry, "InfFile"), Sz(""));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kCompanyKey, "USB3 Count"), Dword(1));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, kCompanyKey + "\\" + kProduct + "\\Setup\\SetupDir", ""),
            Sz("D:\\Again"));
}

TEST_F(RegistrationWineTest, TheEntryIsInTheThirtyTwoBitViewOnSixtyFourBitWindows) {
  WriteEntry("");
  const bool wow64 = IsWow64();
  // Seen natively, the entry of a 32-bit process lies in WOW6432Node; without WOW64 there is
  // one view and no such branch is used.
  EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kEntry64View, KEY_WOW64_64KEY), wow64);
  EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, kEntry, KEY_WOW64_64KEY), !wow64);
  // Holds in both cases, since a 32-bit system ignores the view flag.
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kEntry, "InstallLocation", KEY_WOW64_32KEY),
            Sz("C:\\Tools\\TP7"));
  std::cout << (wow64 ? "64-bit Windows: the entry was found in WOW6432Node\n"
                      : "32-bit Windows: one registry view\n");
}

}  // namespace
}  // namespace setup::test
