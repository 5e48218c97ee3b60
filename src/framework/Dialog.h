// CDialog: a window made from a numbered dialog template, run modally (DoModal) or created as
// a modeless or child window (Create, the wizard's pages). The object arrives with the
// creation and stays bound to the window until the window is destroyed.
#pragma once

#include <cstdint>

#include "framework/MessageTable.h"
#include "framework/Wnd.h"

namespace setup {

class CDialog;

// The data-exchange step: binds control wrappers to the dialog's controls by id. Only
// binding is needed by the setup's windows; the direction tells whether values would go
// from the controls (true) or into them.
class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate)
      : dialog(dialog), saveAndValidate(saveAndValidate) {}
  CDialog& GetDialog() const { return dialog; }
  bool IsSaving() const { return saveAndValidate; }
  // Whether every binding of this step found its control.
  bool Succeeded() const { return ok; }
  void Fail() { ok = false; }

 private:
  CDialog& dialog;
  bool saveAndValidate;
  bool ok = true;
};

// Binds control to the dialog's control controlId, once: a wrapper that already holds a
// window keeps it. A missing control fails the exchange.
void DdxControl(CDataExchange& dx, int controlId, CWnd& control);

class CDialog : public CWnd {
 public:
  explicit CDialog(int templateId, CWnd* parent = nullptr)
      : templateId(templateId), parent(parent) {}
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;
  // Destroys the window if it still exists.
  ~CDialog() override;

  int GetTemplateId() const { return templateId; }

  // Runs the dialog modally, owned by the parent given at construction or else by the
  // application's main window; returns the EndDialog result, -1 when the window could not be
  // made.
  virtual intptr_t DoModal();
  // Creates the window from the template as a modeless window, a child when the template
  // says so, of parent (else of the main window); false when it could not be made. The
  // dialog initialisation runs before Create returns.
  bool Create(int templateId, CWnd* parent);
  // Ends a modal run with result once the current message is handled.
  bool EndDialog(intptr_t result);

  // Runs DoDataExchange; false when a binding failed.
  bool UpdateData(bool saveAndValidate = true);

  // What a derived dialog may override.

  // WM_INITDIALOG: the data exchange into the controls; true lets the system set the focus
  // to the first control that takes it.
  virtual bool OnInitDialog();
  // IDOK: the data exchange from the controls, then EndDialog(IDOK).
  virtual void OnOK();
  // IDCANCEL (the Cancel button, Esc, the window's close command): EndDialog(IDCANCEL).
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange& dx);

  DECLARE_MESSAGE_TABLE()

 private:
  LResult HandleInitDialog(WParam, LParam);
  void HandleOk() { OnOK(); }
  void HandleCancel() { OnCancel(); }

  int templateId;
  CWnd* parent;
};

}  // namespace setup
