// Wrappers of the standard controls. They own nothing: each is a window handle bound to a
// dialog's control by id (DdxControl), and each operation is one message to the control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Wnd.h"
#include "platform/WinUiConstants.h"

namespace setup {

class CStatic : public CWnd {
 public:
  using CWnd::CWnd;
  IconHandle SetIcon(IconHandle icon) {
    return reinterpret_cast<IconHandle>(
        SendMessage(win::kStmSetIcon, reinterpret_cast<WParam>(icon)));
  }
};

class CButton : public CWnd {
 public:
  using CWnd::CWnd;
  // kBstUnchecked, kBstChecked or kBstIndeterminate.
  int GetCheck() const { return static_cast<int>(SendMessage(win::kBmGetCheck)); }
  void SetCheck(int state) { SendMessage(win::kBmSetCheck, static_cast<WParam>(state)); }
};

class CEdit : public CWnd {
 public:
  using CWnd::CWnd;
  // Selects from start to end (end -1: to the end of the text).
  void SetSel(int start, int end) {
    SendMessage(win::kEmSetSel, static_cast<WParam>(start), static_cast<LParam>(end));
  }
  void LimitText(int maxChars) { SendMessage(win::kEmLimitText, static_cast<WParam>(maxChars)); }
  bool SetReadOnly(bool readOnly) { return SendMessage(win::kEmSetReadOnly, readOnly) != 0; }
};

class CComboBox : public CWnd {
 public:
  using CWnd::CWnd;
  // The item's index, or kCbErr.
  int AddString(const std::string& text) {
    return static_cast<int>(
        SendMessage(win::kCbAddString, 0, reinterpret_cast<LParam>(text.c_str())));
  }
  int GetCount() const { return static_cast<int>(SendMessage(win::kCbGetCount)); }
  // The selected item, or kCbErr when none is.
  int GetCurSel() const { return static_cast<int>(SendMessage(win::kCbGetCurSel)); }
  // Selects the item (-1: none); returns the index, kCbErr when out of range.
  int SetCurSel(int index) {
    return static_cast<int>(SendMessage(win::kCbSetCurSel, static_cast<WParam>(index)));
  }
  // The text of item index; empty when there is no such item.
  std::string GetLBText(int index) const;
  void ResetContent() { SendMessage(win::kCbResetContent); }
};

class CProgressCtrl : public CWnd {
 public:
  using CWnd::CWnd;
  // Range of 16-bit bounds (PBM_SETRANGE).
  void SetRange(int lower, int upper) {
    SendMessage(
        win::kPbmSetRange, 0,
        static_cast<LParam>(MakeLong(static_cast<uint16_t>(lower), static_cast<uint16_t>(upper))));
  }
  int SetStep(int step) {
    return static_cast<int>(SendMessage(win::kPbmSetStep, static_cast<WParam>(step)));
  }
  // Returns the previous position.
  int SetPos(int position) {
    return static_cast<int>(SendMessage(win::kPbmSetPos, static_cast<WParam>(position)));
  }
  int GetPos() const { return static_cast<int>(SendMessage(win::kPbmGetPos)); }
  int StepIt() { return static_cast<int>(SendMessage(win::kPbmStepIt)); }
};

class CAnimateCtrl : public CWnd {
 public:
  using CWnd::CWnd;
  // Opens an AVI clip (resource type "AVI") of the program's module by id. The instance in
  // wParam is 0: the control then loads from the module that created it, the program.
  bool Open(int resourceId) {
    return SendMessage(win::kAcmOpenA, 0, static_cast<LParam>(resourceId)) != 0;
  }
  // Plays frames from..to (to -1: the last frame) repeat times (-1: without end).
  bool Play(int from, int to, int repeat) {
    return SendMessage(win::kAcmPlay, static_cast<WParam>(repeat),
                       static_cast<LParam>(
                           MakeLong(static_cast<uint16_t>(from), static_cast<uint16_t>(to)))) != 0;
  }
  bool Stop() { return SendMessage(win::kAcmStop) != 0; }
  // Closes the clip (ACM_OPEN without a clip).
  bool Close() { return SendMessage(win::kAcmOpenA) != 0; }
};

}  // namespace setup
