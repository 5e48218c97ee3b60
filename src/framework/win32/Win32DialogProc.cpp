#include "framework/win32/Win32DialogProc.h"

#include <optional>

#include "framework/win32/Win32Subclass.h"

namespace setup::win32ui {
namespace {

// The message whose default processing is running (DefaultProcessing): DefDlgProc calls the
// dialog procedure first, which must then decline instead of dispatching to the object once
// more. Per thread, because the default processing runs on the window's own thread.
struct DefaultInProgress {
  HWND window = nullptr;
  UINT message = 0;
};
thread_local DefaultInProgress defaultInProgress;

// Set while the keyboard routing asks an inner dialog's manager, whose IsDialogMessage calls
// the message filter again.
thread_local bool routingKey = false;

CDialog* BoundDialog(HWND window) {
  // DWLP_USER is the dialog's own slot, 0 until WM_INITDIALOG stores the object there.
  return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The only place that writes DWLP_MSGRESULT. A dialog procedure returns TRUE for a message it
// handled and leaves the message's result in DWLP_MSGRESULT, which DefDlgProc returns; a few
// messages instead take the procedure's own return value as their result.
INT_PTR Answer(HWND window, UINT message, LResult result) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return static_cast<INT_PTR>(result);
    default:
      // Fails harmlessly when the handler destroyed the window.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, static_cast<LONG_PTR>(result));
      return TRUE;
  }
}

// WM_INITDIALOG: binds the object, delivers the WM_CREATE that a dialog procedure never sees
// (the template's controls exist by now), then the initialisation itself.
INT_PTR InitDialog(HWND window, WPARAM focus, DialogCreation& creation) {
  CDialog& dialog = *creation.dialog;
  creation.bound = true;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&dialog));
  dialog.Attach(FromHwnd(window));

  const std::optional<LResult> created = dialog.Dispatch({WM_CREATE, 0, 0});
  if (created == -1) {
    // As a window whose WM_CREATE fails: it goes, and the creation reports failure
    // (DialogBoxParam returns the -1 of EndDialog; CreateDialogWindow checks IsWindow).
    if (creation.modal) {
      EndDialog(window, -1);
    } else {
      DestroyWindow(window);
    }
    return FALSE;
  }
  const std::optional<LResult> result = dialog.Dispatch({WM_INITDIALOG, focus, 0});
  // No entry: the system sets the focus, as for a dialog that returns TRUE.
  if (!result) return TRUE;
  return Answer(window, WM_INITDIALOG, *result);
}

bool IsKeyMessage(UINT message) {
  return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// The innermost of our dialogs among the window and its parents.
HWND InnermostOwnDialog(HWND window) {
  for (HWND w = window; w != nullptr;) {
    if (IsOwnDialog(w)) return w;
    if ((GetWindowLongW(w, GWL_STYLE) & WS_CHILD) == 0) break;
    w = GetParent(w);
  }
  return nullptr;
}

// WH_MSGFILTER: IsDialogMessage calls it first with MSGF_DIALOGBOX, and a nonzero answer
// makes IsDialogMessage report the message as processed without looking at it.
LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && !routingKey) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (IsKeyMessage(message->message)) {
      // Keys arrive at the focus window.
      HWND inner = InnermostOwnDialog(message->hwnd);
      if (inner != nullptr && (GetWindowLongW(inner, GWL_STYLE) & WS_CHILD) != 0) {
        routingKey = true;
        const BOOL handled = IsDialogMessageW(inner, message);
        routingKey = false;
        if (handled) return TRUE;
      }
    }
  }
  // The hook handle is ignored here on NT systems.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool IsOwnDialog(HWND window) {
  // The dialog class is the predefined atom 32770; DWLP_DLGPROC exists only on dialogs.
  if (GetClassLongW(window, GCW_ATOM) != reinterpret_cast<uintptr_t>(WC_DIALOG)) return false;
  return GetWindowLongPtrW(window, DWLP_DLGPROC) == reinterpret_cast<LONG_PTR>(&DialogProc);
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // First, because the default processing of WM_INITDIALOG comes here with the object's
  // parameters, not with a creation record.
  if (defaultInProgress.window == window && defaultInProgress.message == message) {
    defaultInProgress = {};
    return FALSE;
  }
  if (message == WM_INITDIALOG && BoundDialog(window) == nullptr && lParam != 0) {
    return InitDialog(window, wParam, *reinterpret_cast<DialogCreation*>(lParam));
  }
  // Messages before WM_INITDIALOG (WM_SETFONT while the controls are made) find no object
  // and get the system's processing.
  CDialog* dialog = BoundDialog(window);
  if (dialog == nullptr) return FALSE;
  const std::optional<LResult> result = dialog->Dispatch({message, wParam, lParam});
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->Detach();
  }
  if (!result) return FALSE;
  return Answer(window, message, *result);
}

LRESULT DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  // The system's creation processing ran before the synthesised WM_CREATE; it succeeded.
  if (message == WM_CREATE) return 0;
  // A window the system made and we subclassed: its own procedure.
  if (WNDPROC original = OriginalProcedure(window)) {
    return CallWindowProcW(original, window, message, wParam, lParam);
  }
  if (!IsOwnDialog(window)) return DefWindowProcW(window, message, wParam, lParam);
  const DefaultInProgress outer = defaultInProgress;
  defaultInProgress = {window, message};
  // DefDlgProc calls the dialog procedure (which now declines) and then does the dialog
  // manager's work; for WM_CTLCOLOR that is DefWindowProc's brush and colours.
  const LRESULT result = DefDlgProcW(window, message, wParam, lParam);
  defaultInProgress = outer;
  return result;
}

CKeyboardRouting::CKeyboardRouting()
    // A thread hook of this thread only; no module handle is needed for it.
    : hook(SetWindowsHookExW(WH_MSGFILTER, &MessageFilter, nullptr, GetCurrentThreadId())) {}

CKeyboardRouting::~CKeyboardRouting() {
  if (hook != nullptr) UnhookWindowsHookEx(hook);
}

}  // namespace setup::win32ui
