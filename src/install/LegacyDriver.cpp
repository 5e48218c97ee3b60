// The legacy kernel-driver service of programmer type 0: the driver file into the system's
// drivers folder and the service key with its five values. The service is not started. The
// copy keeps the file-system redirection of this 32-bit process, so on 64-bit Windows it
// lands where the system sends the process's System32 writes (SysWOW64).
#include <cstdint>
#include <string>

#include "install/DriverSteps.h"
#include "install/InstallingPage.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "setup/SetupState.h"

namespace setup {
namespace drivers {

namespace {

const char* const kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\ZARVO";

std::string Text(const char* text) {
  return std::string(text) + '\0';
}

std::string Dword(uint32_t value) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

}  // namespace

void InstallLegacyDriverService(IStepDisplay& display) {
  const std::string source = State().installDir + "\\bin\\Zarvo.sys";
  const std::string windows = Os().Paths().WindowsDirectory();
  // Without the Windows folder the target would be relative to the current drive's root.
  if (!windows.empty())
    Os().Files().CopyFile(source, windows + "\\System32\\drivers\\Zarvo.sys", false);

  IRegistry& registry = Os().Registry();
  RegKey key = 0;
  if (registry.CreateKey(win::kHkeyLocalMachine, kServiceKey, win::kKeyWrite, &key, nullptr) !=
      win::kErrorSuccess) {
    display.ShowStepMessage("Register error!");
    return;
  }
  registry.SetValue(key, "DisplayName", win::kRegSz, Text("ZARVO"));
  registry.SetValue(key, "ErrorControl", win::kRegDword, Dword(win::kServiceErrorNormal));
  registry.SetValue(key, "ImagePath", win::kRegSz, Text("System32\\DRIVERS\\Zarvo.sys"));
  registry.SetValue(key, "Start", win::kRegDword, Dword(win::kServiceAutoStart));
  registry.SetValue(key, "Type", win::kRegDword, Dword(win::kServiceKernelDriver));
  registry.CloseKey(key);
}

}  // namespace drivers

void CInstallingPage::InstallLegacyDriverService() {
  drivers::CPageDisplay display(*this);
  drivers::InstallLegacyDriverService(display);
}

}  // namespace setup
