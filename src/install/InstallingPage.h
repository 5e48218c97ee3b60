// CInstallingPage (template 141): the page that installs. Its first show starts the install
// worker, which expands every pack into its target folder; when the payload is complete the
// worker runs the remaining steps (program icons, the copy of Setup.ini, shortcuts, drivers,
// the registry entries) and then presses the frame's Next itself, which brings up the
// completion page.
//
// Threads. Every step runs on the worker. Its outputs to the page and the frame (the step and
// file lines, the progress bar, the animation, the Next button) are synchronous window calls
// that the page's thread handles in the frame's modal loop. When the frame goes away while the
// worker runs (a confirmed Cancel), the frame raises its stop request and waits for the
// worker; from then on every output is dropped and the worker returns at its next safe point.
// The members below that steps write (desktopShortcutPath, oemInfName) are written by the
// worker only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "framework/Controls.h"
#include "payload/ExpandPack.h"
#include "wizard/HeaderPage.h"

namespace setup {

class CInstallingPage : public CHeaderPage, private IPackOutput {
 public:
  CInstallingPage();

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

  // The worker's routine: expands each pack of State().packNames into its target; returns 0.
  static uint32_t InstallThreadProc(void* page);

  // The steps after the expansion, on the worker thread, in the order the sequence calls them.
  // Program icons: filled by the icon replacement (ProgramIcons.cpp).
  void ApplyProgramIcons();
  // Returns shortcutIconSource.
  std::string ApplyProgramIconsViaTemp();
  void SetShortcutIcon(const std::string& shortcutPath, const std::string& iconSource,
                       std::string* buffer);
  void DeleteTempIcons();
  // Shortcuts (Shortcuts.cpp).
  void CreateProgramShortcuts(const std::string& iconName);
  void CreateSecondShortcut(const std::string& iconName);
  void CreateUninstallShortcut();
  // Drivers (DriverPackage.cpp, LegacyDriver.cpp).
  void InstallDriverPackage();
  void InstallLegacyDriverService();
  // The registry (Registration.cpp).
  void WriteUninstallEntry();
  void RegisterProduct();

  // The detail line (control 1022), which the steps set to what they write; a synchronous
  // call from the worker, dropped once the frame is stopping.
  void SetDetailText(const std::string& text) { ShowFileText(text); }
  // A message of a step, in the application's message box (exclamation icon, OK); from the
  // worker it waits for the user like the step does.
  void ShowStepMessage(const std::string& text);

  // Set by the shortcut steps, read by the shortcut-icon step.
  std::string desktopShortcutPath;
  // Set by the driver package step, stored by the uninstall entry.
  std::string oemInfName;

 private:
  // IPackOutput, on the worker thread.
  void SetStepText(const std::string& text) override;
  void SetFileText(const std::string& text) override;
  void SetProgress(int position) override;
  void RunPostInstall() override;
  // True once the frame is going away (or before the page knows it): every output is dropped
  // and the worker returns at its next safe point.
  bool StopRequested() const override;

  // Sleeps the sequence's pause, unless the frame is stopping.
  void Pause();
  // Caption, enable and click the frame's Next, as a user would, so that the frame moves on.
  void HandOver();
  // The file line now, and the one the expansion held back, if any.
  void ShowFileText(const std::string& text);
  void FlushFileText();

  CProgressCtrl progress;
  CAnimateCtrl animation;

  // The worker's view of what the page shows, so that it sends only what changes: the file
  // line at most twenty times a second while files stream by (the last one always shows),
  // and the bar only when its position moves. Worker thread only.
  std::string heldFile;
  bool fileHeld = false;
  std::chrono::steady_clock::time_point fileShownAt{};
  int shownPosition = 0;
};

}  // namespace setup
