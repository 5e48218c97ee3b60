// CReadyPage (template 140): a read-only summary of the choices before the install starts
// (the frame's Next reads "&Install" here). Going back from it clears the task choices.
//
// The page outlives the wizard run's other pages: the tasks page rebuilds its summary.
#pragma once

#include <string>

#include "wizard/HeaderPage.h"

namespace setup {

// The summary's text, lines joined by CR LF, values indented by six blanks; the desktop part,
// when present, ends without a line end.
std::string SummaryText(const std::string& installDir, bool startMenuIcon,
                        const std::string& menuFolder, bool desktopIcon,
                        const std::string& desktopName);

class CReadyPage : public CHeaderPage {
 public:
  CReadyPage();

  bool OnInitDialog() override;
  int OnWizardBack() override;

  // The summary of installDir, the task choices and the shortcut names of Setup.ini as they
  // are now, shown in the summary box, which gets the focus.
  void BuildSummary();
  const std::string& GetSummaryText() const { return summaryText; }

  DECLARE_MESSAGE_TABLE()

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);

  std::string summaryText;
};

}  // namespace setup
