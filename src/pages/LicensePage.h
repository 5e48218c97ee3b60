// CLicensePage (template 136): the licence agreement in a read-only box, accepted by Next
// ("I A&gree"). Like the welcome page in the OEM list, it refreshes the destination page's
// space display when the user comes back and presses Next again.
#pragma once

#include <cstdint>
#include <string>

#include "wizard/HeaderPage.h"

namespace setup {

class CDestinationPage;

// The agreement in the program's strings 102 to 112 of a language, in order, each line feed
// made a carriage return and line feed; a string the language lacks adds nothing.
std::u16string AssembleLicenseText(uint32_t language);

class CLicensePage : public CHeaderPage {
 public:
  // destination: the page that follows, which outlives this page; null in a list without one.
  explicit CLicensePage(CDestinationPage* destination);

  bool OnInitDialog() override;
  void OnPageDestroy() override;
  int OnWizardNext() override;

  DECLARE_MESSAGE_TABLE()

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);

  CDestinationPage* destination;
  // Set by the first Next: from then on the destination page exists.
  bool nextPressedOnce = false;
};

}  // namespace setup
