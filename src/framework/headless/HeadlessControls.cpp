// The standard and common controls of the headless back end: which class a template names,
// their creation, their notifications, and the dispatch of a control's messages to its
// class's procedure (HeadlessControlProcs.h).
#include <algorithm>
#include <cctype>

#include "framework/ResourceFile.h"
#include "framework/headless/HeadlessControlProcs.h"
#include "platform/WinConstants.h"

namespace setup::headless {

namespace {

// std::tolower is undefined for negative values other than EOF, so each char goes through unsigned
// char first.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Class names compare without regard to case. An unknown name is no error: the control gets the
// kind Other, and ControlProc gives it the default processing only.
WindowKind KindOfClass(const std::string& className) {
  const std::string name = Lower(className);
  if (name == "button") return WindowKind::Button;
  if (name == "edit") return WindowKind::Edit;
  if (name == "static") return WindowKind::Static;
  if (name == "combobox") return WindowKind::ComboBox;
  if (name == "listbox") return WindowKind::ListBox;
  if (name == "msctls_progress32") return WindowKind::Progress;
  if (name == "sysanimate32") return WindowKind::Animate;
  return WindowKind::Other;
}

}  // namespace

// Calls the parent's procedure with WM_COMMAND, the control's id in the low word of wParam and the
// notification code in the high word: id 5 with code 1 gives 0x00010005. A window that is no child
// has nobody to tell and returns 0.
LResult Impl::Notify(HeadlessWindow& control, uint32_t code) {
  if (!control.isChild) return 0;
  return CallProc(control.parent, win::kWmCommand,
                  MakeLong(static_cast<uint16_t>(control.controlId), static_cast<uint16_t>(code)),
                  reinterpret_cast<LParam>(control.handle));
}

HeadlessWindow& Impl::CreateChild(HeadlessWindow& parent, const std::string& className,
                                  uint32_t style, uint32_t exStyle, const CRect& rect,
                                  int controlId) {
  const WindowKind kind = KindOfClass(className);
  HeadlessWindow& w = NewWindow(Current(), kind);
  w.className = className;
  w.style = style | win::kWsChild;
  w.exStyle = exStyle;
  w.isChild = true;
  w.parent = parent.handle;
  w.controlId = controlId;
  w.rect = rect;
  w.font = parent.font;
  // The dialog remembers its default button here, which is what DefaultImpl later reports for
  // kDmGetDefId. With several such buttons the last one created wins.
  if (kind == WindowKind::Button && ButtonType(w) == win::kBsDefPushButton) {
    parent.defaultId = controlId;
  }
  {
    // The order of this list matters: ClearRadioGroup walks it to find where a radio group starts
    // and ends.
    std::lock_guard<std::mutex> guard(lock);
    parent.children.push_back(w.handle);
  }
  if ((w.style & win::kWsVisible) != 0) w.needsPaint = true;
  return w;
}

void Impl::CreateControl(HeadlessWindow& dialog, const DialogItemTemplate& item) {
  // Template units are quarters of the horizontal base unit and eighths of the vertical one: with
  // a horizontal base of 6, an x of 10 becomes 15 pixels. Width and height are scaled on their own
  // and then added, so a control's size does not depend on its position.
  const int x = MulDiv(item.x, dialog.baseUnitX, 4);
  const int y = MulDiv(item.y, dialog.baseUnitY, 8);
  const CRect rect{x, y, x + MulDiv(item.cx, dialog.baseUnitX, 4),
                   y + MulDiv(item.cy, dialog.baseUnitY, 8)};
  HeadlessWindow& w = CreateChild(dialog, item.className, item.style, item.exStyle, rect, item.id);
  w.text = res::Utf16ToUtf8(item.text);
  w.imageId = item.titleResourceId;
  if (w.kind == WindowKind::Static && (item.style & win::kSsTypeMask) == win::kSsIcon) {
    w.icon = self.LoadIcon(item.titleResourceId);
  }
  if (w.kind == WindowKind::Animate && (w.style & win::kAcsAutoPlay) != 0 &&
      item.titleResourceId > 0) {
    // Opening through the control's own procedure checks that the clip exists and starts it, since
    // the automatic play style is set.
    ControlProc(w, win::kAcmOpenA, 0, item.titleResourceId);
  }
}

// List boxes and unknown classes have no procedure of their own and land in the default branch.
LResult Impl::ControlProc(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (w.kind) {
    case WindowKind::Button:
      return ButtonProc(*this, w, message, wParam, lParam);
    case WindowKind::Edit:
      return EditProc(*this, w, message, wParam, lParam);
    case WindowKind::Static:
      return StaticProc(*this, w, message, wParam, lParam);
    case WindowKind::ComboBox:
      return ComboBoxProc(*this, w, message, wParam, lParam);
    case WindowKind::Progress:
      return ProgressProc(*this, w, message, wParam, lParam);
    case WindowKind::Animate:
      return AnimateProc(*this, w, message, wParam, lParam);
    default:
      return DefaultImpl(w, message, wParam, lParam);
  }
}

}  // namespace setup::headless
