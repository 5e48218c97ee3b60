// The driver steps on the real system: in the 32-bit prefix one system folder; in a 64-bit
// prefix the 32-bit setup runs under WOW64 with the system's own redirection, so the package's
// driver and library must reach the native system32 and the legacy driver syswow64. The
// registration is checked by what SetupCopyOEMInfA reports and the file it names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "install/DriverSteps.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"
#include "setup/SetupState.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// Names no other program of a prefix uses, so that the test can remove what it made.
const char kDriver[] = "setuptestdrv.sys";
const char kLibrary[] = "setuptestdrv.dll";
const char kInf[] = "setuptestdrv.inf";
const char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\ZARVO";

const char kInfText[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
    "ClassGuid={4d36e97d-e325-11ce-bfc1-08002be10318}\r\nProvider=Tests\r\n";

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

class CRecordingDisplay final : public drivers::IStepDisplay {
 public:
  void SetDetailText(const std::string& text) override { details.push_back(text); }
  void ShowStepMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> details;
  std::vector<std::string> messages;
};

// Runs a check with the test thread's redirection off, so that system32 means the native
// folder; the same as without on a 32-bit system.
template <typename Check>
auto Native(Check check) {
  using Disable = BOOL(WINAPI*)(PVOID*);
  using Revert = BOOL(WINAPI*)(PVOID);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const auto disable = reinterpret_cast<Disable>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
  const auto revert = reinterpret_cast<Revert>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
  PVOID old = nullptr;
  const bool off = IsWow64() && disable != nullptr && revert != nullptr && disable(&old);
  auto result = check();
  if (off) revert(old);
  return result;
}

bool NativeExists(const std::string& path) {
  return Native([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

std::string NativeRead(const std::string& path) {
  return Native([&] {
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string("<missing>")
                                                                       : ReadWholeFile(path);
  });
}

void NativeDelete(const std::string& path) {
  Native([&] { return DeleteFileA(path.c_str()); });
}

class DriverStepsWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = win32::CreatePlatform();
    SetOs(platform.get());
    ResetState();
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    windows = buffer;
    system32 = windows + "\\system32";
    syswow64 = windows + "\\syswow64";
    State().installDir = scratch.Path();
    State().iniPath = scratch / "Setup.ini";
    State().platformId = VER_PLATFORM_WIN32_NT;
    State().is64BitOs = IsWow64();
    CreateDirectoryA((scratch / "bin").c_str(), nullptr);
    RemoveLeftovers();
  }
  void TearDown() override {
    RemoveLeftovers();
    SetOs(nullptr);
  }

  void RemoveLeftovers() {
    for (const std::string& folder : {system32, syswow64}) {
      NativeDelete(folder + "\\drivers\\" + kDriver);
      NativeDelete(folder + "\\" + kLibrary);
      NativeDelete(folder + "\\drivers\\Zarvo.sys");
    }
    NativeDelete(windows + "\\inf\\" + kInf);
    if (!reportedInf.empty()) NativeDelete(reportedInf);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kServiceKey);
  }

  std::string windows, system32, syswow64, reportedInf;
  CScratchFolder scratch;
  std::unique_ptr<IPlatform> platform;
  CRecordingDisplay display;
};

TEST_F(DriverStepsWineTest, ThePackageReachesTheNativeSystemFolders) {
  WriteWholeFile(State().iniPath, std::string("[SystemFile]\r\nNumber=3\r\nFile1=") + kInf +
                                      "\r\nFile2=" + kDriver + "\r\nFile3=" + kLibrary + "\r\n");
  State().programmerType = 2;
  const std::string bin = scratch / "bin\\";
  WriteWholeFile(bin + kInf, kInfText);
  WriteWholeFile(bin + kDriver, "32-bit driver");
  WriteWholeFile(bin + "setuptestdrv64.sys", "64-bit driver");
  WriteWholeFile(bin + kLibrary, "32-bit library");
  WriteWholeFile(bin + "setuptestdrv64.dll", "64-bit library");

  reportedInf = drivers::InstallDriverPackage(display);

  const bool wow64 = IsWow64();
  const std::string driver = wow64 ? "64-bit driver" : "32-bit driver";
  const std::string library = wow64 ? "64-bit library" : "32-bit library";
  EXPECT_EQ(NativeRead(system32 + "\\drivers\\" + kDriver), driver);
  EXPECT_EQ(NativeRead(system32 + "\\" + kLibrary), library);
  if (wow64) {
    EXPECT_FALSE(NativeExists(syswow64 + "\\drivers\\" + kDriver))
        << "the copy was redirected to the 32-bit system folder";
    EXPECT_FALSE(NativeExists(syswow64 + "\\" + kLibrary));
  }
  // GetSystemDirectoryA names system32 in both prefixes: the detail line shows that path.
  ASSERT_EQ(display.details.size(), 3u);
  EXPECT_EQ(display.details[1], system32 + "\\drivers\\" + kDriver);
  EXPECT_EQ(display.details[2], system32 + "\\" + kLibrary);

  // Windows names its copy oem<n>.inf; Wine keeps the INF's own name (a known difference, so
  // both are accepted, and Wine's is expected while it keeps it).
  ASSERT_FALSE(reportedInf.empty()) << "SetupCopyOEMInfA failed, error " << GetLastError();
  EXPECT_EQ(display.details[0], reportedInf);
  const std::string reportedName = reportedInf.substr(reportedInf.rfind('\\') + 1);
  EXPECT_EQ(lstrcmpiA(FolderOf(reportedInf).c_str(), (windows + "\\inf").c_str()), 0)
      << reportedInf;
  if (OnWine()) {
    EXPECT_EQ(lstrcmpiA(reportedName.c_str(), kInf), 0)
        << "Wine now chooses the name as Windows does: " << reportedName;
  } else {
    EXPECT_EQ(reportedName.compare(0, 3, "oem"), 0) << reportedName;
  }
  EXPECT_EQ(ReadWholeFile(reportedInf), kInfText);
  EXPECT_EQ(GetFileAttributesA((bin + "setuptestdrv64.sys").c_str()), INVALID_FILE_ATTRIBUTES)
      << "one variant is left in the package folder";
}

TEST_F(DriverStepsWineTest, TheLegacyDriverGoesWhereTheRedirectionSendsIt) {
  WriteWholeFile(scratch / "bin\\Zarvo.sys", "legacy driver");
  State().programmerType = 0;
  drivers::InstallLegacyDriverService(display);

  const bool wow64 = IsWow64();
  EXPECT_EQ(NativeRead(system32 + "\\drivers\\Zarvo.sys"), wow64 ? "<missing>" : "legacy driver");
  // Windows has a drivers folder in SysWOW64 for the redirected copy; Wine's syswow64 has
  // none, so there the copy fails (as the step allows) and the file lands nowhere.
  const bool wow64HasDrivers = Native([&] {
    return GetFileAttributesA((syswow64 + "\\drivers").c_str()) != INVALID_FILE_ATTRIBUTES;
  });
  if (wow64 && OnWine()) {
    EXPECT_FALSE(wow64HasDrivers) << "Wine now has syswow64\\drivers: expect the file there";
  }
  if (wow64 && wow64HasDrivers) {
    EXPECT_EQ(NativeRead(syswow64 + "\\drivers\\Zarvo.sys"), "legacy driver");
  }
  EXPECT_TRUE(display.messages.empty());

  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char data[64] = {};
  DWORD size = sizeof data, type = REG_NONE;
  EXPECT_EQ(
      RegQueryValueExA(key, "ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(data, size), std::string("System32\\DRIVERS\\Zarvo.sys\0", 27));
  DWORD start = 0;
  size = sizeof start;
  EXPECT_EQ(RegQueryValueExA(key, "Start", nullptr, &type, reinterpret_cast<BYTE*>(&start), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(start, static_cast<DWORD>(SERVICE_AUTO_START));
  RegCloseKey(key);
}

}  // namespace
}  // namespace setup::test
