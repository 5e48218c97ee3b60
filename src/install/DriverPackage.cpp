// The driver package step. The package's files lie in installDir\PeDir; on 64-bit Windows
// the 64-bit variants are put in place first, and the copies into the system folders run
// with the file-system redirection of this 32-bit process switched off, so that they reach
// the native System32 rather than SysWOW64.
#include <cctype>

#include "install/DriverSteps.h"
#include "install/InstallingPage.h"
#include "platform/Platform.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {
namespace drivers {

namespace {

constexpr uint32_t kSettleMs = 100;
constexpr uint32_t kNumberWithLibrary = 3;

std::string PackageFolder() {
  return State().installDir + "\\" + ReadIni(ini::PeDirDriver) + "\\";
}

// [SystemFile] names files of the package folder: anything else (empty, a path, "..") would
// make a copy or a deletion reach outside the folders it is meant for.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string::npos;
}

char Fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The name of a variant: every occurrence of piece, in any case as file names compare, is
// replaced. Empty when the name has no such piece, as the "variant" would then be the file
// itself, which must be neither deleted as a variant nor renamed onto itself.
std::string VariantName(const std::string& name, const std::string& piece,
                        const std::string& replacement) {
  if (!IsPlainName(name)) return std::string();
  std::string result;
  bool replaced = false;
  for (size_t i = 0; i < name.size();) {
    if (EqualsNoCase(name.substr(i, piece.size()), piece)) {
      result += replacement;
      i += piece.size();
      replaced = true;
    } else {
      result += name[i++];
    }
  }
  return replaced && !EqualsNoCase(result, name) ? result : std::string();
}

void DeleteIfExists(const std::string& path) {
  if (FileExists(path)) Os().Files().DeleteFile(path);
}

// An INF of the same name that an earlier install put into the INF folder, and its
// precompiled copy, which replaces the extension by PNF (drv.inf has drv.PNF). A name
// without an extension has no precompiled copy to look for.
void RemoveOldInf(const std::string& windows, const std::string& inf) {
  if (windows.empty() || !IsPlainName(inf)) return;
  const std::string old = windows + "\\inf\\" + inf;
  DeleteIfExists(old);
  const size_t dot = inf.rfind('.');
  if (dot != std::string::npos)
    DeleteIfExists(windows + "\\inf\\" + inf.substr(0, dot + 1) + "PNF");
}

// The driver into S\drivers, and with [SystemFile] Number 3 the library into S.
void CopyIntoSystem(const std::string& folder, const std::string& system, uint32_t number,
                    IStepDisplay& display) {
  // Without the system folder the targets would be relative to the current drive's root.
  if (system.empty()) return;
  IFileSystem& files = Os().Files();
  const std::string driver = ReadIni(ini::SystemFileFile2Driver);
  if (IsPlainName(driver)) {
    const std::string target = system + "\\drivers\\" + driver;
    files.CopyFile(folder + driver, target, false);
    display.SetDetailText(target);
  }
  if (number != kNumberWithLibrary) return;
  const std::string library = ReadIni(ini::SystemFileFile3Driver);
  if (IsPlainName(library)) {
    const std::string target = system + "\\" + library;
    files.CopyFile(folder + library, target, false);
    display.SetDetailText(target);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  return Os().Files().Exists(path);
}

void SelectDriverBinaries() {
  const std::string folder = PackageFolder();
  if (ReadIniCount(ini::SystemFileNumber) == 0) return;
  const std::string driver = ReadIni(ini::SystemFileFile2Driver);
  const std::string library = ReadIni(ini::SystemFileFile3Driver);
  const std::string driver64 = VariantName(driver, ".sys", "64.sys");
  const std::string catalog = VariantName(driver, ".sys", ".cat");
  const std::string library64 = VariantName(library, ".dll", "64.dll");

  if (State().is64BitOs) {
    // A plain file gives way only to a 64-bit variant that is there: a package without one
    // keeps the file it has instead of losing it to a rename that cannot happen.
    const bool driverReplaced = !driver64.empty() && FileExists(folder + driver64);
    const bool libraryReplaced = !library64.empty() && FileExists(folder + library64);
    if (driverReplaced) DeleteIfExists(folder + driver);
    if (libraryReplaced) DeleteIfExists(folder + library);
    Os().System().Sleep(kSettleMs);
    if (driverReplaced) Os().Files().MoveFile(folder + driver64, folder + driver);
    if (libraryReplaced) Os().Files().MoveFile(folder + library64, folder + library);
  } else {
    for (const std::string* name : {&driver64, &library64, &catalog})
      if (!name->empty()) DeleteIfExists(folder + *name);
  }
}

std::string InstallDriverPackage(IStepDisplay& display) {
  const SetupState& state = State();
  if (state.programmerType == 2 || state.programmerType == 3) SelectDriverBinaries();
  Os().System().Sleep(kSettleMs);
  const std::string folder = PackageFolder();
  const uint32_t number = static_cast<uint32_t>(ReadIniCount(ini::SystemFileNumber));
  if (number == 0) return std::string();

  const std::string inf = ReadIni(ini::SystemFileFile1Driver);
  const std::string system = Os().Paths().SystemDirectory();
  RemoveOldInf(Os().Paths().WindowsDirectory(), inf);
  IDriverSetup& services = Os().DriverSetup();
  std::string oemInf;
  if (!services.CopyOemInf(folder + inf, &oemInf)) oemInf.clear();
  display.SetDetailText(oemInf);

  if (!state.is64BitOs) {
    CopyIntoSystem(folder, system, number, display);
    return oemInf;
  }
  // Both switches are looked up before either is used: without the revert this thread would
  // stay unredirected for the rest of the installation.
  if (!services.HasDisableRedirection() || !services.HasRevertRedirection()) return oemInf;
  RedirectionState saved = 0;
  // Only a successful switch-off is reverted, with the state it saved.
  if (!services.DisableRedirection(&saved)) return oemInf;
  CopyIntoSystem(folder, system, number, display);
  services.RevertRedirection(saved);
  return oemInf;
}

void CPageDisplay::SetDetailText(const std::string& text) {
  page.SetDetailText(text);
}

void CPageDisplay::ShowStepMessage(const std::string& text) {
  page.ShowStepMessage(text);
}

}  // namespace drivers

void CInstallingPage::InstallDriverPackage() {
  drivers::CPageDisplay display(*this);
  oemInfName = drivers::InstallDriverPackage(display);
}

}  // namespace setup
