// The start-up's windows on the dialog framework: the language dialog, the preparing step and
// the wizard frame with its pages, and the application's message box.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/SetupApp.h"
#include "framework/WinApp.h"

namespace setup {

class CWizardPage;

class CStartupUi final : public IStartupUi {
 public:
  // Makes the page object of one template id.
  using PageFactory = std::function<std::unique_ptr<CWizardPage>(int pageId)>;
  // The preparing step: a modal result, 2 (Cancel) ends the setup.
  using PrepareStep = std::function<int()>;

  // The application object owns the message boxes and receives the frame as its main window.
  explicit CStartupUi(CWinApp& app);
  ~CStartupUi() override;
  CStartupUi(const CStartupUi&) = delete;
  CStartupUi& operator=(const CStartupUi&) = delete;

  void InitFramework() override;
  int RunLanguageDialog() override;
  // Runs the preparing step set by SetPrepareStep, else the preparing dialog.
  int RunPrepareDialog() override;
  int RunWizard(const std::vector<int>& pageIds) override;
  int MessageBox(const std::string& text, uint32_t style) override;

  void SetPrepareStep(PrepareStep step) { prepareStep = std::move(step); }
  // Replaces the page class of a template id (tests). Without a factory an id gets the setup's
  // own page class; an id that has none yet gets the page base over its template, with the
  // header band where the template carries one.
  void SetPageFactory(int pageId, PageFactory factory);

  // The pages that live beyond the wizard run, because other pages call them: the
  // destination (137) and ready (140) pages. Made on first use; null for other ids.
  CWizardPage* KeptPage(int pageId);
  static bool IsKeptPage(int pageId);

 private:
  std::unique_ptr<CWizardPage> MakePage(int pageId);

  CWinApp& app;
  PrepareStep prepareStep;
  std::map<int, PageFactory> pageFactories;
  std::map<int, std::unique_ptr<CWizardPage>> keptPages;
};

// The framework's application object of the setup: its initialisation routine runs the
// whole setup on the framework's windows and returns false, which ends the program.
class CSetupWinApp final : public CWinApp {
 public:
  bool InitInstance() override;
};

}  // namespace setup
