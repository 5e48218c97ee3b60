// The wizard pages as the start-up builds them, run in the headless frame on an emulated
// machine: a user who presses the frame's buttons, and looks at the shown page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/StartupUi.h"
#include "framework/Gdi.h"
#include "resource.h"
#include "unit/common/WizardFixture.h"

namespace setup::testing {

// What a colour handler left in the context, and the colour of the brush it returned.
struct ColorAnswer {
  ColorRef textColor = 0;
  ColorRef bkColor = 0;
  int bkMode = 0;
  ColorRef brushColor = 0;
  bool operator==(const ColorAnswer&) const = default;
};

class PagesTest : public WizardTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The frame's buttons, as the next step of the user.
  void Click(int frameControlId);
  void Next() { Click(IDB_WIZARD_NEXT); }
  void Back() { Click(IDB_WIZARD_BACK); }
  // The next step of the user, with the shown page's window.
  void OnPage(int pageId, std::function<void(WindowHandle page)> step);
  // Cancel, confirmed.
  void CancelWizard();
  // The list of the start-up for an NT machine and programmer type 1, or OEM.
  int RunWizard(bool oemMode = false);
  int RunWizard(const std::vector<int>& pageIds);

  int ShownPageId();
  WindowHandle ShownPage();
  // A control of the shown page.
  WindowHandle PageControl(int id);
  std::string PageText(int id) { return Text(PageControl(id)); }
  // The colours page answers for control id of the shown page with a WM_CTLCOLOR of type.
  ColorAnswer ColorsFor(int id, uint32_t ctlColorMessage);

  std::unique_ptr<CStartupUi> ui;
};

}  // namespace setup::testing
