// Buttons of the headless back end: push buttons, check boxes, three-state boxes, radio
// buttons and group boxes, clicked by the mouse or by BM_CLICK.
#include <algorithm>

#include "framework/headless/HeadlessControlProcs.h"

namespace setup::headless {

namespace {

bool IsPushButton(const HeadlessWindow& w) {
  return w.kind == WindowKind::Button && ButtonType(w) <= win::kBsDefPushButton;
}

// The other automatic radio buttons of the button's group go off.
void ClearRadioGroup(Impl& impl, HeadlessWindow& w) {
  HeadlessWindow* parent = impl.Live(w.parent);
  if (parent == nullptr) return;
  const auto& siblings = parent->children;
  auto first = std::find(siblings.begin(), siblings.end(), w.handle);
  while (first != siblings.begin()) {
    HeadlessWindow* s = impl.Live(*first);
    if (s != nullptr && (s->style & win::kWsGroup) != 0) break;
    --first;
  }
  for (auto it = first; it != siblings.end(); ++it) {
    HeadlessWindow* s = impl.Live(*it);
    if (s == nullptr) continue;
    if (it != first && (s->style & win::kWsGroup) != 0) break;
    if (s->kind == WindowKind::Button && ButtonType(*s) == win::kBsAutoRadioButton && s != &w) {
      s->check = win::kBstUnchecked;
      impl.MarkPaint(*s, false);
    }
  }
}

// A completed click: the automatic kinds change their state, then the parent is told.
void Clicked(Impl& impl, HeadlessWindow& w) {
  switch (ButtonType(w)) {
    case win::kBsAutoCheckBox:
      w.check = w.check == win::kBstChecked ? win::kBstUnchecked : win::kBstChecked;
      break;
    case win::kBsAuto3State:
      w.check = (w.check + 1) % 3;
      break;
    case win::kBsAutoRadioButton:
      ClearRadioGroup(impl, w);
      w.check = win::kBstChecked;
      break;
    default:
      break;
  }
  impl.MarkPaint(w, false);
  // The parent's handler may destroy the button; nothing of it is used afterwards.
  impl.Notify(w, win::kBnClicked);
}

LResult DialogCode(const HeadlessWindow& w) {
  if (IsPushButton(w)) {
    return win::kDlgcButton | (ButtonType(w) == win::kBsDefPushButton ? win::kDlgcDefPushButton
                                                                      : win::kDlgcUndefPushButton);
  }
  if (ButtonType(w) == win::kBsRadioButton || ButtonType(w) == win::kBsAutoRadioButton) {
    return win::kDlgcButton | win::kDlgcRadioButton;
  }
  return win::kDlgcButton;
}

}  // namespace

LResult ButtonProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case win::kWmLButtonDown:
      if (ButtonType(w) == win::kBsGroupBox) return 0;
      w.pressed = true;
      impl.SetFocusImpl(impl.Current(), w.handle);
      return 0;
    case win::kWmLButtonUp: {
      if (!w.pressed) return 0;
      w.pressed = false;
      // A button released outside itself is no click.
      const CRect client = impl.self.GetClientRect(w.handle);
      if (client.Contains({PointParamX(lParam), PointParamY(lParam)})) Clicked(impl, w);
      return 0;
    }
    case win::kBmClick:
      impl.SetFocusImpl(impl.Current(), w.handle);
      Clicked(impl, w);
      return 0;
    case win::kBmGetCheck:
      return w.check;
    case win::kBmSetCheck:
      w.check = static_cast<int>(wParam);
      impl.MarkPaint(w, false);
      return 0;
    case win::kBmGetState:
      return w.check | (w.pressed ? static_cast<int>(win::kBstPushed) : 0);
    case win::kBmSetState:
      w.pressed = wParam != 0;
      return 0;
    case win::kBmSetStyle:
      w.style = (w.style & ~0xFFFFu) | static_cast<uint32_t>(wParam & 0xFFFF);
      if (lParam != 0) impl.MarkPaint(w, false);
      return 0;
    case win::kWmGetDlgCode:
      return DialogCode(w);
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
