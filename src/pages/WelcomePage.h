// CWelcomePage (template 135): the first page of the wizard, white with the side picture. In
// the OEM list, where no licence page follows, it also refreshes the destination page's space
// display when the user comes back and presses Next again.
#pragma once

#include "framework/Controls.h"
#include "wizard/WizardPage.h"

namespace setup {

class CDestinationPage;

class CWelcomePage : public CWizardPage {
 public:
  // destination: the page that follows in the OEM list, which outlives this page; null in a
  // list without one.
  explicit CWelcomePage(CDestinationPage* destination);

  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  int OnWizardNext() override;

  DECLARE_MESSAGE_TABLE()

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);

  CDestinationPage* destination;
  CStatic title;
  // Set by the first Next in the OEM list: from then on the destination page exists.
  bool nextPressedOnce = false;
};

}  // namespace setup
