// CWizardSheet: the wizard frame. One modal dialog with Back, Next and Cancel and an area in
// which exactly one page is shown at a time. The frame creates a page window when the page is
// first shown and afterwards only hides and shows it; it owns the navigation: which page comes
// next, when a page may be left, the Next caption and the Back and Next states, the Cancel
// confirmation and the end of the wizard. Its only knowledge of the pages is the table of
// template ids that decides the captions and button states.
//
// The install worker. A page that runs a worker thread starts it through StartWorker. When
// the frame window is destroyed (its modal run ended by Cancel, Finish or the worker's own
// Next), the frame first sets the stop request and then waits for the worker's end, handling
// the worker's sent messages meanwhile (WaitForThread keeps handling them); only then does it
// destroy the page windows. So every window operation the worker makes while the frame waits
// still finds its window, and a worker that checks IsStopRequested() before each output and
// at its safe points turns its outputs into no-ops and returns. While the frame stops, Back,
// Next and Cancel do nothing, so the worker's simulated click on Next cannot move the wizard.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/Dialog.h"
#include "framework/WindowSystem.h"
#include "resource.h"

namespace setup {

class CWizardPage;

class CWizardSheet : public CDialog {
 public:
  // The modal result of a finished wizard: the id of the Next button, which also finishes.
  static constexpr int kResultFinished = IDB_WIZARD_NEXT;

  explicit CWizardSheet(int templateId, CWnd* parent = nullptr);
  // Stops a worker that is still registered (see above).
  ~CWizardSheet() override;

  // The page list. The frame does not own the pages; AddPage stores templateId in the page,
  // which is both the template of its window and its identity here.
  void AddPage(CWizardPage& page, int templateId);
  const std::vector<CWizardPage*>& GetPages() const { return pages; }
  // The shown page, or null.
  CWizardPage* GetActivePage() const;
  // The first page with that id, or null.
  CWizardPage* FindPage(int templateId) const;

  // Makes the page the shown one, creating its window on its first show; false leaves the
  // previous page shown.
  bool ShowPage(CWizardPage& page);
  // Lets the shown page go; false when it refused (OnKillActive).
  bool HideActivePage();
  bool ShowFirstPage();

  // The buttons, for the pages and the install worker.
  void EnableBack(bool enable);
  void EnableNext(bool enable);
  void SetNextText(std::string_view text);
  bool IsFinishMode() const { return finishMode; }

  // Buttons Back and Next. Next goes on while the wizard is not in its finish mode, and
  // finishes it afterwards.
  void OnBack();
  void OnNext();

  // Starts the worker thread proc(argument) and registers it with the frame; false when the
  // thread could not be started.
  bool StartWorker(ThreadProc proc, void* argument);
  // True once the frame is going away: the worker makes no more window outputs and returns.
  // Safe to call from any thread.
  bool IsStopRequested() const { return stopRequested.load(); }

  // What a derived frame may override.
  bool OnInitDialog() override;
  // Button 2, the close command, Esc on a frame button.
  void OnCancel() override;
  void DoDataExchange(CDataExchange& dx) override;

 protected:
  void GoNext();
  void Finish();

  // The control whose top-left corner is every page's; set by the derived frame before its
  // dialog initialisation.
  int placeholderId = 0;
  // Set when a completion page is shown: from then on Next finishes.
  bool finishMode = false;

  DECLARE_MESSAGE_TABLE()

 private:
  void OnDestroy();
  // Sets the stop request and waits for the worker (see above).
  void StopWorker();
  void ShowBack(bool show);
  // The page before or after page in the list, or null.
  CWizardPage* Adjacent(const CWizardPage& page, int step) const;
  // The target of a navigation answer from page: null to stay.
  CWizardPage* Target(const CWizardPage& page, int answer, int step) const;

  std::vector<CWizardPage*> pages;
  std::atomic<bool> stopRequested{false};
  uint32_t workerThread = 0;
};

}  // namespace setup
