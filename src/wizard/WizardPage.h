// CWizardPage: the base of every page of the wizard. A page is a child dialog that the frame
// (CWizardSheet) creates on its first show, places in its page area, shows, hides and finally
// destroys. The base keeps the state the frame needs per page, gives every page a bold font
// and a white brush for its own painting, and defines the operations through which the frame
// consults the page.
#pragma once

#include <string>

#include "framework/Dialog.h"
#include "framework/Gdi.h"

namespace setup {

class CWizardSheet;

class CWizardPage : public CDialog {
 public:
  // Navigation answers of OnWizardBack and OnWizardNext:
  //   kStayOnPage (-1)    stay on this page;
  //   kAdjacentPage (0)   go to the adjacent page of the frame's list (the previous one for
  //                       Back, the next one for Next);
  //   any other value     the template id of the page to show; an id the frame does not hold
  //                       leaves this page shown.
  static constexpr int kStayOnPage = -1;
  static constexpr int kAdjacentPage = 0;

  explicit CWizardPage(int templateId, CWnd* parent = nullptr);
  // A page named by its template's name; the frame's AddPage gives it its id.
  explicit CWizardPage(std::string templateName, CWnd* parent = nullptr);
  ~CWizardPage() override;

  // What a derived page may override.

  // Once, after the frame made the page window; false keeps the page from being shown (the
  // window then stays created and hidden).
  virtual bool OnPageCreated();
  // When the frame is destroyed, before it destroys the page window.
  virtual void OnPageDestroy();
  // Before the page is hidden, before Finish, before the frame destroys the page window;
  // false keeps the page shown.
  virtual bool OnKillActive();
  // After the page was shown.
  virtual void OnSetActive();
  // After the user confirmed Cancel, for every created page; false keeps the wizard running.
  virtual bool OnQueryCancel();
  // Back or Next pressed on this page: a navigation answer (above).
  virtual int OnWizardBack();
  virtual int OnWizardNext();
  // Finish pressed, for every created page; false keeps the wizard running.
  virtual bool OnWizardFinish();

  // Makes boldFont and whiteBrush; a derived page runs this first.
  bool OnInitDialog() override;
  // Esc inside the page: the page stays; Cancel belongs to the frame.
  void OnCancel() override;
  void DoDataExchange(CDataExchange& dx) override;

  // The page's state as the frame keeps it. The frame is known from the page's own dialog
  // initialisation on; a page that runs a worker starts it there with GetSheet()->StartWorker
  // (see CWizardSheet).
  CWizardSheet* GetSheet() const { return sheet; }
  bool IsCreated() const { return created; }
  bool IsActive() const { return active; }
  int GetPageId() const { return templateId; }
  const std::string& GetTemplateName() const { return templateName; }

 protected:
  // The framework's default colours; derived pages that paint some controls white call this
  // first and replace the answer for their own controls.
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);

  // Title font of the derived pages and the brush of their white backgrounds; both live from
  // the first dialog initialisation until the page object is destroyed.
  CFont boldFont;
  CBrush whiteBrush;

  DECLARE_MESSAGE_TABLE()

 private:
  // The frame creates, shows and hides the page and keeps these fields.
  friend class CWizardSheet;

  CWizardSheet* sheet = nullptr;
  bool created = false;
  bool active = false;
  int templateId = 0;
  std::string templateName;
};

// The logical font of the pages' bold title texts.
LogFont PageBoldFontDescription();

}  // namespace setup
