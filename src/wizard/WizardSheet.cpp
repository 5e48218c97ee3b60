/*
 * Runs the wizard: it turns button presses into page changes and sees to an orderly end. Back and
 * Next ask the active page for an answer, Target turns the answer into a page, ShowPage swaps the
 * windows, and only after that succeeds are the buttons adjusted. The pages' active flags are the
 * sole record of which page is shown. Finish and Cancel let the created pages object before the
 * dialog ends, and OnDestroy then stops the worker before it takes the page windows down.
 */
#include "wizard/WizardSheet.h"

#include <algorithm>

#include "framework/WinApp.h"
#include "platform/WinConstants.h"
#include "wizard/WizardPage.h"

namespace setup {

namespace {

// Shared by the table below and OnBack, which sets the caption without consulting the table.
constexpr std::string_view kNextCaption = "&Next >";
constexpr std::string_view kAgreeCaption = "I A&gree";

bool IsCompletionPage(int pageId) {
  return pageId == IDD_FINISH || pageId == IDD_RESTART;
}

// What Next does to the buttons, by the page it arrived at.
enum class BackState : uint8_t { Unchanged, Enabled, EnabledShown, DisabledHidden, Disabled };
enum class NextState : uint8_t { Unchanged, Enabled, Disabled };

// One row per page that needs special treatment. The Unchanged values and an empty caption leave
// alone whatever the previous page, or the new page's own OnSetActive, has set.
struct NextButtons {
  int pageId;
  std::string_view caption;  // empty: unchanged
  BackState back;
  NextState next;
  bool hideCancel;
  bool finishMode;
};

// clang-format off
constexpr NextButtons kNextButtons[] = {
    {IDD_LICENSE,     kAgreeCaption, BackState::EnabledShown,   NextState::Unchanged, false, false},
    {IDD_DESTINATION, kNextCaption,  BackState::EnabledShown,   NextState::Unchanged, false, false},
    {IDD_READY,       "&Install",    BackState::Unchanged,      NextState::Unchanged, false, false},
    {IDD_INSTALLING,  {},            BackState::Disabled,       NextState::Disabled,  false, false},
    {IDD_FINISH,      "&Finish",     BackState::DisabledHidden, NextState::Enabled,   true,  true},
    {IDD_RESTART,     "&Finish",     BackState::DisabledHidden, NextState::Enabled,   true,  true},
};
// The id 0 is never compared; this row serves the pages that the table does not list.
constexpr NextButtons kOtherPageButtons =
    {0,               kNextCaption,  BackState::Enabled,        NextState::Unchanged, false, false};
// clang-format on

const NextButtons& NextButtonsFor(int pageId) {
  for (const NextButtons& row : kNextButtons) {
    if (row.pageId == pageId) return row;
  }
  return kOtherPageButtons;
}

// The application's message box; without an application object an unowned one.
int AskUser(std::string_view text, uint32_t style) {
  if (CWinApp* app = CurrentApp()) return app->MessageBox(text, style);
  return WindowSystem().MessageBox(nullptr, text, "", style);
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_TABLE(CWizardSheet, CDialog)
  MapDestroy<&CWizardSheet::OnDestroy>(),
  MapCommand<&CWizardSheet::OnBack>(IDB_WIZARD_BACK),
  MapCommand<&CWizardSheet::OnNext>(IDB_WIZARD_NEXT),
END_MESSAGE_TABLE(CWizardSheet, CDialog);
// clang-format on

CWizardSheet::CWizardSheet(int templateId, CWnd* parent) : CDialog(templateId, parent) {}

CWizardSheet::~CWizardSheet() {
  StopWorker();
}

// Replaces the id the page was constructed with. Only the pointer is kept, so the page object must
// outlive the frame's window.
void CWizardSheet::AddPage(CWizardPage& page, int templateId) {
  page.templateId = templateId;
  pages.push_back(&page);
}

// At most one page is active, because ShowPage lets the old page go before it marks the new one.
CWizardPage* CWizardSheet::GetActivePage() const {
  auto it = std::find_if(pages.begin(), pages.end(), [](CWizardPage* p) { return p->active; });
  return it == pages.end() ? nullptr : *it;
}

CWizardPage* CWizardSheet::FindPage(int templateId) const {
  auto it = std::find_if(pages.begin(), pages.end(),
                         [templateId](CWizardPage* p) { return p->templateId == templateId; });
  return it == pages.end() ? nullptr : *it;
}

// Creation comes before hiding, so a page that cannot be created leaves the current one untouched.
// Later shows skip the creation block and reuse the window.
bool CWizardSheet::ShowPage(CWizardPage& page) {
  if (!page.created) {
    // The frame is known before the window exists, so that the page's own initialisation
    // (the installing page's worker) can reach it.
    CWizardSheet* previousSheet = page.sheet;
    page.sheet = this;
    if (!page.Create(page.templateId, this)) {
      page.sheet = previousSheet;
      return false;
    }
    page.created = true;
    if (!page.OnPageCreated()) return false;
  }
  if (!HideActivePage()) return false;

  // Child windows are placed in client coordinates: with the client origin at screen (300, 200), a
  // placeholder at screen (310, 240) puts the page at (10, 40).
  const CRect area = ScreenToClient(GetDlgItem(placeholderId).GetWindowRect());
  page.MoveTo(area.TopLeft());
  page.EnableWindow(true);
  page.ShowWindow(win::kSwShow);
  page.Invalidate(true);
  page.UpdateWindow();

  // The page is not marked active until this hook returns, so GetActivePage gives null while it
  // runs.
  page.OnSetActive();
  page.active = true;
  return true;
}

bool CWizardSheet::HideActivePage() {
  CWizardPage* page = GetActivePage();
  if (page == nullptr) return true;
  if (!page->OnKillActive()) return false;
  page->ShowWindow(win::kSwHide);
  page->active = false;
  return true;
}

bool CWizardSheet::ShowFirstPage() {
  if (!HideActivePage()) return false;
  EnableBack(false);
  ShowBack(false);
  // With a single page there is nowhere to go, so Next starts disabled.
  EnableNext(pages.size() > 1);
  if (pages.empty()) return false;
  return ShowPage(*pages.front());
}

void CWizardSheet::EnableBack(bool enable) {
  if (CWnd button = GetDlgItem(IDB_WIZARD_BACK)) button.EnableWindow(enable);
}

void CWizardSheet::EnableNext(bool enable) {
  if (CWnd button = GetDlgItem(IDB_WIZARD_NEXT)) button.EnableWindow(enable);
}

void CWizardSheet::SetNextText(std::string_view text) {
  SetDlgItemText(IDB_WIZARD_NEXT, text);
}

void CWizardSheet::ShowBack(bool show) {
  GetDlgItem(IDB_WIZARD_BACK).ShowWindow(show ? win::kSwShowNormal : win::kSwHide);
}

CWizardPage* CWizardSheet::Adjacent(const CWizardPage& page, int step) const {
  auto it = std::find(pages.begin(), pages.end(), &page);
  if (it == pages.end()) return nullptr;
  // The index is kept signed so that stepping back from the first page gives -1 and is rejected.
  // With three pages, stepping on from index 2 gives 3, which is rejected too.
  const auto index = (it - pages.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(pages.size())) return nullptr;
  return pages[static_cast<size_t>(index)];
}

// Both special answers are tested before the id lookup, so -1 and 0 cannot serve as page ids. An
// unknown id gives null, which the callers treat as staying.
CWizardPage* CWizardSheet::Target(const CWizardPage& page, int answer, int step) const {
  if (answer == CWizardPage::kStayOnPage) return nullptr;
  if (answer == CWizardPage::kAdjacentPage) return Adjacent(page, step);
  return FindPage(answer);
}

void CWizardSheet::OnBack() {
  if (IsStopRequested()) return;
  CWizardPage* page = GetActivePage();
  if (page == nullptr) return;
  CWizardPage* target = Target(*page, page->OnWizardBack(), -1);
  if (target == nullptr || !ShowPage(*target)) return;
  SetNextText(target->templateId == IDD_LICENSE ? kAgreeCaption : kNextCaption);
  if (target == pages.front()) {
    EnableBack(false);
    ShowBack(false);
  }
  // The page being left may have had Next disabled; going back makes it usable again.
  EnableNext(true);
}

void CWizardSheet::OnNext() {
  if (IsStopRequested()) return;
  // GoNext sets the mode after the completion page is shown, so the press that arrives there does
  // not finish; the following one does.
  if (finishMode) {
    Finish();
  } else {
    GoNext();
  }
}

void CWizardSheet::GoNext() {
  CWizardPage* page = GetActivePage();
  if (page == nullptr) return;
  CWizardPage* target = Target(*page, page->OnWizardNext(), +1);
  if (target == nullptr || !ShowPage(*target)) return;

  // Applied after OnSetActive has run, so a row overrides what the page set there, except where it
  // says Unchanged. The licence row leaves the Next state alone, for example, so the page's own
  // choice stands.
  const NextButtons& row = NextButtonsFor(target->templateId);
  if (!row.caption.empty()) SetNextText(row.caption);
  switch (row.back) {
    case BackState::Unchanged:
      break;
    case BackState::Enabled:
      EnableBack(true);
      break;
    case BackState::EnabledShown:
      EnableBack(true);
      ShowBack(true);
      break;
    case BackState::DisabledHidden:
      EnableBack(false);
      ShowBack(false);
      break;
    case BackState::Disabled:
      EnableBack(false);
      break;
  }
  if (row.next != NextState::Unchanged) EnableNext(row.next == NextState::Enabled);
  if (row.hideCancel) GetDlgItem(win::kIdCancel).ShowWindow(win::kSwHide);
  if (row.finishMode) finishMode = true;
}

// The shown page is asked first, then every created page in list order until one refuses. Pages
// asked before a refusal are asked again on the next press.
void CWizardSheet::Finish() {
  CWizardPage* page = GetActivePage();
  if (page != nullptr && !page->OnKillActive()) return;
  for (CWizardPage* p : pages) {
    if (p->created && !p->OnWizardFinish()) return;
  }
  EndDialog(kResultFinished);
}

void CWizardSheet::OnCancel() {
  if (IsStopRequested()) return;
  CWizardPage* page = GetActivePage();
  // On a completion page, closing counts as finishing: no question is asked and the result is the
  // same as from Finish.
  if (page != nullptr && IsCompletionPage(page->templateId)) {
    EndDialog(kResultFinished);
    return;
  }
  if (AskUser("Are you sure you want to exit?", win::kMbYesNo | win::kMbIconInformation) !=
      win::kIdYes)
    return;
  for (CWizardPage* p : pages) {
    if (p->created && !p->OnQueryCancel()) return;
  }
  EndDialog(win::kIdCancel);
}

bool CWizardSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  // Lets Tab move into the controls of the page, which is a child dialog of the frame.
  ModifyStyleEx(0, win::kWsExControlParent);
  ShowFirstPage();
  return true;
}

void CWizardSheet::DoDataExchange(CDataExchange&) {}

bool CWizardSheet::StartWorker(ThreadProc proc, void* argument) {
  const uint32_t thread = WindowSystem().BeginThread(proc, argument);
  if (thread == 0) return false;
  // There is room for one thread id, and 0 means none, so the frame waits for one worker only.
  workerThread = thread;
  return true;
}

void CWizardSheet::StopWorker() {
  // Set before the wait, so that the worker can see the request and return early. It is never
  // cleared, so the buttons of this frame object stay dead afterwards.
  stopRequested.store(true);
  if (workerThread == 0) return;
  WindowSystem().WaitForThread(workerThread);
  // Makes a second call, such as the destructor's after OnDestroy, return without waiting.
  workerThread = 0;
}

void CWizardSheet::OnDestroy() {
  // The worker must be gone before any window or page it uses is.
  StopWorker();
  // Hidden pages are asked through OnKillActive too, and after Finish the shown page is asked a
  // second time, so an override must cope with both.
  for (CWizardPage* page : pages) {
    if (!page->created) continue;
    // A page that refuses keeps its window, which goes with the frame.
    if (!page->OnKillActive()) continue;
    // Runs while the page window still exists, so the page can still read its controls.
    page->OnPageDestroy();
    page->DestroyWindow();
    page->created = false;
  }
  Default();
}

}  // namespace setup
