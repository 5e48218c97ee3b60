#include "install/InstallingPage.h"

#include <algorithm>

#include "framework/WinApp.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"
#include "resource.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"
#include "wizard/WizardSheet.h"

namespace setup {

namespace {
constexpr int kProgressEnd = 500;
constexpr int kProgressShortcutsDone = 420;
constexpr int kProgressDriversDone = 470;
constexpr uint32_t kPauseMs = 1000;
constexpr std::chrono::milliseconds kFileLineInterval{50};
// Where the hand-over presses the Next button, in its client area.
constexpr uint16_t kClickX = 35;
constexpr uint16_t kClickY = 11;
}  // namespace

CInstallingPage::CInstallingPage() : CHeaderPage(IDD_INSTALLING) {}

void CInstallingPage::DoDataExchange(CDataExchange& dx) {
  CHeaderPage::DoDataExchange(dx);
  DdxControl(dx, IDC_INSTALL_PROGRESS, progress);
  DdxControl(dx, IDC_INSTALL_ANIMATION, animation);
}

bool CInstallingPage::OnInitDialog() {
  CHeaderPage::OnInitDialog();
  progress.SetRange(0, kProgressEnd);
  progress.SetStep(1);
  progress.SetPos(0);
  animation.Open(IDR_INSTALL_AVI);
  animation.Play(0, -1, -1);
  // Without its worker the page would wait for ever with Back and Next disabled: the user is
  // told, and Cancel still ends the wizard.
  if (GetSheet() == nullptr ||
      !GetSheet()->StartWorker(&CInstallingPage::InstallThreadProc, this)) {
    animation.Stop();
    CurrentApp()->MessageBox(
        "The installation could not be started. Please close the wizard and try again.",
        win::kMbOk | win::kMbIconStop);
  }
  return true;
}

uint32_t CInstallingPage::InstallThreadProc(void* argument) {
  auto& page = *static_cast<CInstallingPage*>(argument);
  const SetupState& state = State();
  // One target per volume; a list the destination page made shorter than the volumes (a
  // Setup.ini whose count changed under the setup) expands what has a target.
  const size_t packs = std::min(state.packNames.size(), state.packTargets.size());
  for (size_t i = 0; i < packs && !page.StopRequested(); ++i) {
    ExpandPack(state.tempDir + state.packNames[i], state.packTargets[i], page);
  }
  page.FlushFileText();
  return 0;
}

bool CInstallingPage::StopRequested() const {
  return GetSheet() == nullptr || GetSheet()->IsStopRequested();
}

void CInstallingPage::SetStepText(const std::string& text) {
  FlushFileText();
  if (!StopRequested()) SetDlgItemText(IDC_STEP_TEXT, text);
}

// Each file of the expansion. Every update is a synchronous call into the page's thread and a
// repaint, which costs more than writing a small file; names that would change faster than
// anyone can read them are held back, and the newest one shows when the interval is over or
// the expansion moves on.
void CInstallingPage::SetFileText(const std::string& text) {
  if (std::chrono::steady_clock::now() - fileShownAt < kFileLineInterval) {
    heldFile = text;
    fileHeld = true;
    return;
  }
  ShowFileText(text);
}

void CInstallingPage::ShowFileText(const std::string& text) {
  fileHeld = false;
  fileShownAt = std::chrono::steady_clock::now();
  if (!StopRequested()) SetDlgItemText(IDC_FILE_TEXT, text);
}

void CInstallingPage::FlushFileText() {
  if (fileHeld) ShowFileText(heldFile);
}

void CInstallingPage::SetProgress(int position) {
  // Most files move the bar by less than a step of its 500.
  if (position == shownPosition) return;
  shownPosition = position;
  if (!StopRequested()) progress.SetPos(position);
}

void CInstallingPage::ShowStepMessage(const std::string& text) {
  if (!StopRequested()) CurrentApp()->MessageBox(text, win::kMbOk | win::kMbIconExclamation);
}

void CInstallingPage::Pause() {
  if (!StopRequested()) Os().System().Sleep(kPauseMs);
}

void CInstallingPage::RunPostInstall() {
  // The file line shows the last file written while the steps begin.
  FlushFileText();
  const SetupState& state = State();
  // [Icon] Number is read by the icon steps themselves.
  const int32_t update = static_cast<int32_t>(ReadIniNumber(ini::OemUpdate));

  if (update == 0) ApplyProgramIcons();
  Os().Files().CopyFile(state.iniPath, state.installDir + "\\Setup.ini", false);
  SetStepText("Creating shortcuts...");
  Pause();

  std::string iconName;
  std::string shortcutIconSource;
  if (update != 0) {
    shortcutIconSource = ApplyProgramIconsViaTemp();
    iconName = "temp1.ico";
  } else {
    iconName = ReadIni(ini::ShortcutIcoShortcut);
  }
  // Each step is a safe point: a frame that is going away gets no more of the installation.
  if (StopRequested()) return;
  CreateProgramShortcuts(iconName);
  CreateSecondShortcut(iconName);
  CreateUninstallShortcut();

  SetProgress(kProgressShortcutsDone);
  SetFileText("");
  SetStepText("Setup drivers...");
  Pause();
  if (StopRequested()) return;

  if (update == 1) {
    // The link is edited through COM on this thread.
    Os().ShellLinks().Initialize();
    std::string buffer;
    SetShortcutIcon(desktopShortcutPath, shortcutIconSource, &buffer);
    Os().ShellLinks().Uninitialize();
    DeleteTempIcons();
  }
  if (state.platformId == win::kVerPlatformWin32Nt) {
    if (state.programmerType == 0) {
      InstallLegacyDriverService();
    } else if (state.programmerType != 4) {
      InstallDriverPackage();
    }
  }

  SetProgress(kProgressDriversDone);
  SetStepText("Registering...");
  Pause();
  if (StopRequested()) return;
  if (state.programmerType != 4) {
    WriteUninstallEntry();
    RegisterProduct();
  }
  SetProgress(kProgressEnd);
  HandOver();
}

void CInstallingPage::HandOver() {
  if (StopRequested()) return;
  CWizardSheet& frame = *GetSheet();
  frame.SetNextText("&Next >");
  frame.EnableNext(true);
  animation.Stop();
  animation.Close();
  // A press and a release, as the mouse makes them: the button reports the click to the frame,
  // which moves on to the completion page while the worker waits here.
  CWnd next = frame.GetDlgItem(IDB_WIZARD_NEXT);
  const LParam point = static_cast<LParam>(MakeLong(kClickX, kClickY));
  next.SendMessage(win::kWmLButtonDown, win::kMkLButton, point);
  next.SendMessage(win::kWmLButtonUp, win::kMkLButton, point);
}

}  // namespace setup
