/*
 * Carries one installation from start to end inside a single InitInstance call. It gathers facts
 * about the system and Setup.ini, asks for the language, prepares, shows the wizard and then acts
 * on what the user chose there. The steps hand their results on through the shared SetupState
 * rather than through parameters, so their order matters: LocateSetup sets iniPath before
 * ReadRunValues reads the first setting. After a finished wizard, listed files are deleted, the
 * language is put in place, and a launch or restart comes last.
 */
#include "app/SetupApp.h"

#include <cctype>

#include "app/LanguageDlg.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"
#include "wizard/WizardSheet.h"

namespace setup {

// On the NT platform with type 1 and no OEM mode the list is welcome, license, destination, tasks,
// ready, installing, finish; with type 0, or on another platform, it ends with the restart page
// instead. LaunchOpenOrRestart branches on the same two facts, so change both together.
std::vector<int> WizardPageList(bool oemMode, uint32_t platformId, int32_t programmerType) {
  std::vector<int> pages = {IDD_WELCOME};
  if (!oemMode) pages.push_back(IDD_LICENSE);
  pages.insert(pages.end(), {IDD_DESTINATION, IDD_TASKS, IDD_READY, IDD_INSTALLING});
  const bool launchPage = platformId == win::kVerPlatformWin32Nt && programmerType != 0;
  pages.push_back(launchPage ? IDD_FINISH : IDD_RESTART);
  return pages;
}

bool CSetupApp::InitInstance() {
  ui.InitFramework();
  DetectPlatform();
  LocateSetup();
  ReadRunValues();
  if (ui.RunLanguageDialog() == win::kIdCancel) return false;
  // Has to follow the language dialog, because the locale is derived from the languageIndex chosen
  // there.
  ApplyThreadLocale();
  if (ui.RunPrepareDialog() == win::kIdCancel) return false;
  const SetupState& state = State();
  const int result =
      ui.RunWizard(WizardPageList(state.oemMode, state.platformId, state.programmerType));
  // Any other wizard result skips the finish actions, so nothing is deleted, copied or launched
  // here.
  if (result == CWizardSheet::kResultFinished) PerformFinishActions();
  return false;
}

void CSetupApp::DetectPlatform() {
  SetupState& state = State();
  const uint16_t architecture = Os().System().ProcessorArchitecture();
  state.is64BitOs = architecture == win::kProcessorArchitectureIa64 ||
                    architecture == win::kProcessorArchitectureAmd64 ||
                    architecture == win::kProcessorArchitectureAlpha64;
  state.platformId = Os().System().PlatformId();
}

void CSetupApp::LocateSetup() {
  SetupState& state = State();
  std::string module = Os().Paths().ModuleFileName(win::kMaxPath);
  // For C:\Temp\Setup.exe the folder becomes C:\Temp, without the last backslash, and iniPath
  // becomes C:\Temp\Setup.ini.
  const size_t slash = module.rfind('\\');
  // A module path always holds a backslash; without one the folder is the current one.
  state.setupDir = slash == std::string::npos ? std::string() : module.substr(0, slash);
  Os().Paths().SetCurrentDirectory(state.setupDir);
  state.iniPath = state.setupDir + "\\Setup.ini";
}

void CSetupApp::ReadRunValues() {
  SetupState& state = State();
  state.oemMode = ReadIniNumber(ini::OemType) != 0;
  std::string company = ReadIni(ini::RegCompanyStartup);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 give where char is signed.
  for (char& c : company) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  state.company = company;
  state.programmerType = ReadIniNumber(ini::ProgrammerType);
}

void CSetupApp::ApplyThreadLocale() {
  // Position 1 selects the Taiwan locale; every other position, 0 included, gets US English.
  const uint32_t lcid = State().languageIndex == 1 ? win::kLangChineseTaiwan : win::kLangEnglishUs;
  Os().System().SetThreadLocale(lcid);
}

void CSetupApp::PerformFinishActions() {
  DeleteListedFiles();
  InstallLanguage();
  LaunchOpenOrRestart();
}

void CSetupApp::DeleteListedFiles() {
  // Members are numbered from 1, and their names are taken relative to the install folder.
  const int32_t last = IniMembersToVisit(ReadIniCount(ini::DelFileNumber), {&ini::DelFileFile});
  for (int32_t n = 1; n <= last; ++n) {
    Os().Files().DeleteFile(State().installDir + "\\" + ReadIni(ini::DelFileFileDelete, n));
  }
}

namespace {
bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  // The loop stops at the end of the shorter text, so both must end there: "Def" against "Default"
  // stops at 3 and is unequal.
  return i == a.size() && b[i] == '\0';
}
}  // namespace

void CSetupApp::InstallLanguage() {
  const SetupState& state = State();
  const int32_t type = state.programmerType;
  if (type == 2 || type == 3 || type == 4) {
    WriteLanguageListFile();
    return;
  }
  // languageIndex counts from 0 but the ini members from 1, so position 0 reads member 1.
  const std::string library = ReadIni(ini::LanguageFileCopy, state.languageIndex + 1);
  if (EqualsNoCase(library, "Default")) return;
  const std::string bin = state.installDir + "\\bin\\";
  Os().Files().CopyFile(bin + library + ".dll", bin + ReadIni(ini::LanguageDestFileCopy) + ".dll",
                        false);
}

void CSetupApp::LaunchOpenOrRestart() {
  const SetupState& state = State();
  // Off the NT platform the only choice is restarting or not; neither the folder nor the program
  // is opened.
  if (state.platformId != win::kVerPlatformWin32Nt) {
    if (state.restartNow) RestartComputer();
    return;
  }
  switch (state.programmerType) {
    case 0:
      state.restartNow ? RestartComputer() : OpenInstallFolder();
      break;
    case 1:
    case 2:
    case 3:
      state.launchProgram != 0 ? LaunchProgram() : OpenInstallFolder();
      break;
    // Type 4 ends up here, so its run finishes without opening anything.
    default:
      break;
  }
}

void CSetupApp::OpenInstallFolder() {
  Os().Shell().Execute("open", State().installDir, "", "", win::kSwShowNormal);
}

void CSetupApp::LaunchProgram() {
  const std::string& dir = State().installDir;
  Os().Shell().Execute("open", dir + "\\" + ReadIni(ini::ExecFileLaunch), "", dir + "\\bin",
                       win::kSwShowNormal);
}

void CSetupApp::RestartComputer() {
  ui.MessageBox("Please close all processes to avoid losing data.", win::kMbOk);
  uint32_t lastError = 0;
  if (!Os().Power().EnableShutdownPrivilege(&lastError)) return;
  // Windows can report a privilege change as successful although the privilege was not assigned;
  // only the last error tells, hence the second check.
  if (lastError != win::kErrorSuccess) return;
  // The force flag ends programs without letting them object, which is why the message box comes
  // first.
  Os().Power().ExitWindows(win::kEwxReboot | win::kEwxForce, 0);
}

void WriteLanguageListFile() {
  const SetupState& state = State();
  IProfile& profile = Os().Profile();
  const std::string path =
      state.installDir + "\\" + ReadIni(ini::LanguageInitDirListFile) + "\\Init_LAN.ini";

  // Start from an empty file so that keys of an earlier file do not survive.
  uint32_t error = 0;
  Os().Files().Open(path, FileAccess::Write, &error);

  const char* section = "Language";
  const std::string number = ReadIni(ini::LanguageNumberListFile);
  profile.WriteString(section, "Number", number, path);
  // The Number text is written out unchanged, while the loop uses its parsed value: "abc" is
  // copied as it is but counts as 0.
  const int32_t last = LanguageMembersToVisit(LanguageCountOfText(number));
  for (int32_t n = 1; n <= last; ++n) {
    profile.WriteString(section, IniKeyName(ini::LanguageDescrip, n),
                        ReadIni(ini::LanguageDescripListFile, n), path);
    profile.WriteString(section, IniKeyName(ini::LanguageFile, n),
                        ReadIni(ini::LanguageFileListFile, n), path);
    profile.WriteString(section, IniKeyName(ini::LanguageDlgDll, n),
                        ReadIni(ini::LanguageDlgDllListFile, n), path);
    if (state.programmerType == 3) {
      profile.WriteString(section, IniKeyName(ini::LanguageMultipro, n),
                          ReadIni(ini::LanguageMultiproListFile, n), path);
    }
  }
  // Select keeps the position counted from 0, whereas the member keys above count from 1: Select 1
  // means member 2.
  profile.WriteString(section, "Select", std::to_string(state.languageIndex), path);
}

}  // namespace setup
