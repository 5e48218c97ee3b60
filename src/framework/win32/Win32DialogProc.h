// The one dialog procedure of the Win32 back end and what goes with it: the record that brings
// the CDialog to its window, the default processing that does not call the object again, and
// the keyboard routing of a modal run.
#pragma once

#include "framework/Dialog.h"
#include "framework/win32/Win32UiApi.h"

namespace setup::win32ui {

// The creation parameter of every dialog this back end makes; it arrives with WM_INITDIALOG.
struct DialogCreation {
  CDialog* dialog = nullptr;
  bool modal = false;
  // Set when WM_INITDIALOG reached the object: the window was made.
  bool bound = false;
};

// Takes the CDialog from WM_INITDIALOG's creation parameter, keeps it in DWLP_USER and routes
// every later message to CWnd::Dispatch.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the window is a dialog run by DialogProc.
bool IsOwnDialog(HWND window);

// What the system does with a message the object did not take, for a window of the calling
// thread: DefDlgProc for our dialogs (with the object kept out of it), DefWindowProc for
// any other window.
LRESULT DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// For the life of a modal run: keys go to the dialog manager of the innermost of our dialogs
// that holds them, so that Esc inside a child dialog (a wizard page) is that page's Cancel
// and not its frame's. The system's modal loop offers each key to the modal dialog alone
// (IsDialogMessage), which would send it to the frame.
class CKeyboardRouting {
 public:
  CKeyboardRouting();
  ~CKeyboardRouting();
  CKeyboardRouting(const CKeyboardRouting&) = delete;
  CKeyboardRouting& operator=(const CKeyboardRouting&) = delete;

 private:
  HHOOK hook;
};

}  // namespace setup::win32ui
