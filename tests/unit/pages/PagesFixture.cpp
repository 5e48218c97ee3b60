/*
 * Scripts a user of the wizard and reads back what the shown page displays. Click and OnPage hand
 * callbacks to user.Then, and these look up the page or button when the step runs, not when it is
 * queued. A test therefore queues its steps first and then calls RunWizard, which passes the page
 * list to ui. The lookups go through the application's main window, so they find a page only while
 * a wizard sheet with an active page is there.
 */
#include "unit/pages/PagesFixture.h"

#include "app/SetupApp.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "wizard/WizardSheet.h"

namespace setup::testing {

using headless::CHeadlessWindowSystem;

void PagesTest::SetUp() {
  WizardTest::SetUp();
  // ui is built from *app, so the base SetUp has to run first; TearDown goes the other way round.
  ui = std::make_unique<CStartupUi>(*app);
}

void PagesTest::TearDown() {
  ui.reset();
  WizardTest::TearDown();
}

void PagesTest::Click(int frameControlId) {
  user.Then([this, frameControlId](CHeadlessWindowSystem& d) {
    WindowHandle button = FrameControl(frameControlId);
    // A failed assertion leaves only this callback, so the button is not clicked but the test
    // function itself goes on.
    ASSERT_EQ("shown enabled", Look(button)) << "button " << frameControlId;
    d.Click(button);
  });
}

void PagesTest::OnPage(int pageId, std::function<void(WindowHandle page)> step) {
  user.Then([this, pageId, step](CHeadlessWindowSystem&) {
    ASSERT_EQ(pageId, ShownPageId());
    step(ShownPage());
  });
}

void PagesTest::CancelWizard() {
  Click(win::kIdCancel);
  // Queued after the click, because the question it answers appears only once Cancel is pressed.
  user.Answer(win::kIdYes);
}

int PagesTest::RunWizard(bool oemMode) {
  return RunWizard(WizardPageList(oemMode, win::kVerPlatformWin32Nt, 1));
}

int PagesTest::RunWizard(const std::vector<int>& pageIds) {
  return ui->RunWizard(pageIds);
}

int PagesTest::ShownPageId() {
  auto* frame = dynamic_cast<CWizardSheet*>(app->GetMainWnd());
  // Zero stands for no wizard or no active page, so a comparison with a real page fails instead of
  // reading through a null pointer.
  if (frame == nullptr || frame->GetActivePage() == nullptr) return 0;
  return frame->GetActivePage()->GetPageId();
}

WindowHandle PagesTest::ShownPage() {
  auto* frame = dynamic_cast<CWizardSheet*>(app->GetMainWnd());
  if (frame == nullptr || frame->GetActivePage() == nullptr) return nullptr;
  return frame->GetActivePage()->GetSafeHwnd();
}

WindowHandle PagesTest::PageControl(int id) {
  return Control(ShownPage(), id);
}

ColorAnswer PagesTest::ColorsFor(int id, uint32_t ctlColorMessage) {
  WindowHandle page = ShownPage();
  // Identifier 0 asks for the colours of the page's own background.
  WindowHandle control = id == 0 ? page : Control(page, id);
  std::unique_ptr<CDC> dc = Desktop().GetDC(control);
  const auto brush = reinterpret_cast<GdiHandle>(
      Desktop().SendMessage(page, ctlColorMessage, reinterpret_cast<WParam>(dc->GetSafeHdc()),
                            reinterpret_cast<LParam>(control)));
  // What the context holds shows in what is drawn with it.
  dc->TextOut(0, 0, "x");
  dc->FillRect(CRect{0, 0, 1, 1}, brush);
  const auto draws = Desktop().DrawLog();
  ColorAnswer answer;
  // The text and the fill are the last two entries of the log, in that order. With fewer entries
  // the default answer is returned.
  if (draws.size() < 2) return answer;
  const auto& text = draws[draws.size() - 2];
  answer.textColor = text.textColor;
  answer.bkColor = text.bkColor;
  answer.bkMode = text.bkMode;
  answer.brushColor = draws.back().brushColor;
  return answer;
}

}  // namespace setup::testing
