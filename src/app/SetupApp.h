// The application object: runs the whole setup from its initialisation routine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// The pages of the wizard in order, by the run's facts: their template ids (IDD_...).
std::vector<int> WizardPageList(bool oemMode, uint32_t platformId, int32_t programmerType);

// What the start-up needs of the windowing layer: the three modal runs and a message box.
// The real dialogs, the headless ones and test doubles implement it.
class IStartupUi {
 public:
  virtual ~IStartupUi() = default;
  // Hosting of ActiveX controls and the three-dimensional control look.
  virtual void InitFramework() = 0;
  virtual int RunLanguageDialog() = 0;
  virtual int RunPrepareDialog() = 0;
  // Builds the frame and the pages for the ids given, makes the frame the main window and
  // runs it; returns its modal result.
  virtual int RunWizard(const std::vector<int>& pageIds) = 0;
  // A message box captioned with the application's title; returns the button pressed.
  virtual int MessageBox(const std::string& text, uint32_t style) = 0;
};

class CSetupApp {
 public:
  explicit CSetupApp(IStartupUi& ui) : ui(ui) {}
  CSetupApp(const CSetupApp&) = delete;
  CSetupApp& operator=(const CSetupApp&) = delete;

  // Runs the setup; returns false on every path so that the application ends.
  bool InitInstance();

  // The parts of the run, for tests.
  void DetectPlatform();
  void LocateSetup();
  void ReadRunValues();
  void ApplyThreadLocale();
  void PerformFinishActions();

 private:
  void DeleteListedFiles();
  void InstallLanguage();
  void LaunchOpenOrRestart();
  void OpenInstallFolder();
  void LaunchProgram();
  void RestartComputer();

  IStartupUi& ui;
};

// Writes Init_LAN.ini into the installed program's folder.
void WriteLanguageListFile();

}  // namespace setup
