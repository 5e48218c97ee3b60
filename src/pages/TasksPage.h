// CTasksPage (template 139): whether the install makes a Start-menu icon and a desktop icon.
// Going back from it undoes what the destination page fixed on its Next.
#pragma once

#include "wizard/HeaderPage.h"

namespace setup {

class CReadyPage;

class CTasksPage : public CHeaderPage {
 public:
  // ready: the page that follows, which outlives this page; null in a list without one.
  explicit CTasksPage(CReadyPage* ready);

  bool OnInitDialog() override;
  int OnWizardBack() override;
  int OnWizardNext() override;

 private:
  CReadyPage* ready;
  // Set by the first Next: from then on the ready page exists and does not initialise again.
  bool nextPressedOnce = false;
};

}  // namespace setup
