/*
 * Puts the setup's dialogs on the screen and builds the wizard from a list of template ids. Pages
 * come in two lifetimes: the kept ones sit in a map of the CStartupUi object and are handed to
 * other pages as pointers, while the rest live only for one RunWizard call. KeptPage and MakePage
 * call each other to make a needed page on demand.
 */
#include "app/StartupUi.h"

#include "app/LanguageDlg.h"
#include "framework/WindowSystem.h"
#include "install/InstallingPage.h"
#include "pages/CompletionPages.h"
#include "pages/DestinationPage.h"
#include "pages/LicensePage.h"
#include "pages/ReadyPage.h"
#include "pages/TasksPage.h"
#include "pages/WelcomePage.h"
#include "payload/PrepareDlg.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "wizard/HeaderPage.h"
#include "wizard/SetupMainDlg.h"
#include "wizard/WizardPage.h"

namespace setup {

CStartupUi::CStartupUi(CWinApp& app) : app(app) {}

CStartupUi::~CStartupUi() = default;

void CStartupUi::InitFramework() {
  WindowSystem().InitControls();
}

int CStartupUi::RunLanguageDialog() {
  CLanguageDlg dialog;
  return static_cast<int>(dialog.DoModal());
}

int CStartupUi::RunPrepareDialog() {
  if (prepareStep) return prepareStep();
  CPrepareDlg dialog;
  return static_cast<int>(dialog.DoModal());
}

void CStartupUi::SetPageFactory(int pageId, PageFactory factory) {
  // Affects only pages made later; a kept page that already exists stays as it is.
  pageFactories[pageId] = std::move(factory);
}

bool CStartupUi::IsKeptPage(int pageId) {
  return pageId == IDD_DESTINATION || pageId == IDD_READY;
}

std::unique_ptr<CWizardPage> CStartupUi::MakePage(int pageId) {
  auto it = pageFactories.find(pageId);
  if (it != pageFactories.end() && it->second) {
    // A factory that returns null falls through to the built-in class.
    if (std::unique_ptr<CWizardPage> page = it->second(pageId)) return page;
  }
  switch (pageId) {
    case IDD_WELCOME:
      // If a factory supplied a destination page of another class, the cast yields null and the
      // welcome page is built with that.
      return std::make_unique<CWelcomePage>(
          dynamic_cast<CDestinationPage*>(KeptPage(IDD_DESTINATION)));
    case IDD_LICENSE:
      return std::make_unique<CLicensePage>(
          dynamic_cast<CDestinationPage*>(KeptPage(IDD_DESTINATION)));
    case IDD_DESTINATION:
      return std::make_unique<CDestinationPage>();
    case IDD_TASKS:
      return std::make_unique<CTasksPage>(dynamic_cast<CReadyPage*>(KeptPage(IDD_READY)));
    case IDD_READY:
      return std::make_unique<CReadyPage>();
    case IDD_INSTALLING:
      return std::make_unique<CInstallingPage>();
    case IDD_FINISH:
      return std::make_unique<CFinishPage>();
    case IDD_RESTART:
      return std::make_unique<CRestartPage>();
  }
  CHeaderPage::Band band;
  if (CHeaderPage::BandOf(pageId, &band)) return std::make_unique<CHeaderPage>(pageId);
  return std::make_unique<CWizardPage>(pageId);
}

CWizardPage* CStartupUi::KeptPage(int pageId) {
  if (!IsKeptPage(pageId)) return nullptr;
  // The reference stays valid while MakePage runs, even if that adds another kept page, because
  // inserting into a std::map does not move its elements.
  std::unique_ptr<CWizardPage>& page = keptPages[pageId];
  if (page == nullptr) page = MakePage(pageId);
  return page.get();
}

int CStartupUi::RunWizard(const std::vector<int>& pageIds) {
  CSetupMainDlg frame;
  std::vector<std::unique_ptr<CWizardPage>> localPages;
  for (int id : pageIds) {
    CWizardPage* page = KeptPage(id);
    // Null means the id is not a kept one, so the page belongs to this run alone.
    if (page == nullptr) {
      localPages.push_back(MakePage(id));
      page = localPages.back().get();
    }
    frame.AddPage(*page, id);
  }

  CWnd* previousMain = app.GetMainWnd();
  // During the run, a CDialog without a parent takes this frame as its owner.
  app.SetMainWnd(&frame);
  const int result = static_cast<int>(frame.DoModal());
  // The frame object ends here; nothing may reach it as the main window afterwards.
  app.SetMainWnd(previousMain);
  // Pages first, in reverse order of construction, then the frame.
  while (!localPages.empty()) localPages.pop_back();
  return result;
}

int CStartupUi::MessageBox(const std::string& text, uint32_t style) {
  return app.MessageBox(text, style);
}

bool CSetupWinApp::InitInstance() {
  CStartupUi ui(*this);
  // Holds a reference to ui, which therefore has to be declared first and outlive it.
  CSetupApp setupApp(ui);
  return setupApp.InitInstance();
}

}  // namespace setup
