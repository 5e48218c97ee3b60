// The setup's wizard frame (template 102) and its About box (template 100). The frame adds to
// the generic one the window icon, the title from Setup.ini, the About item of the system
// menu, the painting of the minimized window and the Next button's window for the install
// worker.
#pragma once

#include <cstdint>

#include "framework/Dialog.h"
#include "wizard/WizardSheet.h"

namespace setup {

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD_ABOUT, parent) {}
};

class CSetupMainDlg : public CWizardSheet {
 public:
  // Loads the application icon.
  explicit CSetupMainDlg(CWnd* parent = nullptr);

  // The window of the Next button, which the install worker presses when it is done.
  WindowHandle GetNextButtonWindow() const;

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

  DECLARE_MESSAGE_TABLE()

 private:
  bool OnSysCommand(uint32_t command, LParam lParam);
  void OnPaint();
  IconHandle OnQueryDragIcon();

  IconHandle icon = nullptr;
};

// The language of the program's own string resources: Chinese for the second language of
// the list, English otherwise.
uint32_t UiLanguage();

}  // namespace setup
