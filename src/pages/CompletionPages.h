// The two completion pages; the start-up puts exactly one of them at the end of the list. Both
// are white with the side picture and only record the user's answer; the finish actions act
// on it after the wizard has closed.
//
//   CFinishPage (template 130): whether to launch the installed program (launchProgram),
//     following every click on the box and stored once more on Finish.
//   CRestartPage (template 146): whether to restart the computer now (restartNow), stored on
//     Finish only.
#pragma once

#include "framework/Controls.h"
#include "wizard/WizardPage.h"

namespace setup {

class CCompletionPage : public CWizardPage {
 public:
  // titleId: the static control that gets the bold title font.
  CCompletionPage(int templateId, int titleId);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

  DECLARE_MESSAGE_TABLE()

 protected:
  // The default answer, in the controls, set after the title font.
  virtual void SetDefaultChoice() = 0;

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);

  int titleId;
  CStatic title;
};

class CFinishPage : public CCompletionPage {
 public:
  CFinishPage();

  bool OnWizardFinish() override;

  DECLARE_MESSAGE_TABLE()

 protected:
  void SetDefaultChoice() override;

 private:
  void OnLaunchClicked();
  void StoreLaunchChoice();
};

class CRestartPage : public CCompletionPage {
 public:
  CRestartPage();

  bool OnWizardFinish() override;

 protected:
  void SetDefaultChoice() override;
};

}  // namespace setup
