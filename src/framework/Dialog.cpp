/*
 * Implements the dialog life cycle on top of the window system: making the window, binding
 * controls, and ending with a result. UpdateData is the hub: it runs the derived DoDataExchange on
 * initialisation and again on OK, and reports whether each binding succeeded.
 */
#include "framework/Dialog.h"

#include "framework/WinApp.h"
#include "framework/WindowSystem.h"
#include "platform/WinConstants.h"

namespace setup {

void DdxControl(CDataExchange& dx, int controlId, CWnd& control) {
  // Makes repeated exchanges harmless: the one on OK leaves wrappers bound at initialisation
  // alone.
  if (control.GetSafeHwnd() != nullptr) return;
  CWnd item = dx.GetDialog().GetDlgItem(controlId);
  if (item.GetSafeHwnd() == nullptr) {
    dx.Fail();
    return;
  }
  control.Attach(item.GetSafeHwnd());
}

BEGIN_MESSAGE_TABLE(CDialog, CWnd)
MapMessage<&CDialog::HandleInitDialog>(win::kWmInitDialog),
    MapCommand<&CDialog::HandleOk>(win::kIdOk), MapCommand<&CDialog::HandleCancel>(win::kIdCancel),
    END_MESSAGE_TABLE(CDialog, CWnd)

        namespace {
  WindowHandle OwnerOf(CWnd * parent) {
    if (parent != nullptr) return parent->GetSafeHwnd();
    // Without a parent the main window is the owner; with no application or main window there is
    // none.
    CWinApp* app = CurrentApp();
    CWnd* main = app != nullptr ? app->GetMainWnd() : nullptr;
    return main != nullptr ? main->GetSafeHwnd() : nullptr;
  }
}  // namespace

CDialog::~CDialog() {
  // The handle may outlast its window, so IsWindow is asked before destroying.
  if (GetSafeHwnd() != nullptr && WindowSystem().IsWindow(GetSafeHwnd())) {
    WindowSystem().DestroyWindow(GetSafeHwnd());
  }
}

intptr_t CDialog::DoModal() {
  return WindowSystem().DoModal(*this, templateId, OwnerOf(parent));
}

bool CDialog::Create(int id, CWnd* parentWindow) {
  templateId = id;
  parent = parentWindow;
  return WindowSystem().CreateDialogWindow(*this, id, OwnerOf(parentWindow)) != nullptr;
}

bool CDialog::EndDialog(intptr_t result) {
  return WindowSystem().EndDialog(GetSafeHwnd(), result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return dx.Succeeded();
}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // A failed binding keeps the dialog open.
  if (!UpdateData(true)) return;
  EndDialog(win::kIdOk);
}

void CDialog::OnCancel() {
  EndDialog(win::kIdCancel);
}

void CDialog::DoDataExchange(CDataExchange&) {}

LResult CDialog::HandleInitDialog(WParam, LParam) {
  return OnInitDialog() ? 1 : 0;
}

}  // namespace setup
