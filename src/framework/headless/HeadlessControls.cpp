// The default window procedure, the dialog manager's defaults and the standard controls of
// the headless back end.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/ResourceFile.h"
#include "framework/headless/HeadlessImpl.h"
#include "platform/WinConstants.h"

namespace setup::headless {

using Impl = CHeadlessWindowSystem::Impl;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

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

uint32_t ButtonType(const HeadlessWindow& w) {
  return w.style & win::kBsTypeMask;
}

bool IsPushButton(const HeadlessWindow& w) {
  return w.kind == WindowKind::Button && ButtonType(w) <= win::kBsDefPushButton;
}

LResult CopyText(const std::string& text, WParam capacity, LParam buffer) {
  if (capacity == 0 || buffer == 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  char* out = reinterpret_cast<char*>(buffer);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LResult>(n);
}

}  // namespace

LResult Impl::Notify(HeadlessWindow& control, uint32_t code) {
  if (!control.isChild) return 0;
  return CallProc(control.parent, win::kWmCommand,
                  MakeLong(static_cast<uint16_t>(control.controlId), static_cast<uint16_t>(code)),
                  reinterpret_cast<LParam>(control.handle));
}

void Impl::CreateControl(HeadlessWindow& dialog, const DialogItemTemplate& item) {
  const WindowKind kind = KindOfClass(item.className);
  HeadlessWindow& w = NewWindow(Current(), kind);
  w.className = item.className;
  w.style = item.style | win::kWsChild;
  w.exStyle = item.exStyle;
  w.isChild = true;
  w.parent = dialog.handle;
  w.controlId = item.id;
  const int x = MulDiv(item.x, dialog.baseUnitX, 4);
  const int y = MulDiv(item.y, dialog.baseUnitY, 8);
  w.rect = {x, y, x + MulDiv(item.cx, dialog.baseUnitX, 4),
            y + MulDiv(item.cy, dialog.baseUnitY, 8)};
  w.text = res::Utf16ToUtf8(item.text);
  w.font = dialog.font;
  w.imageId = item.titleResourceId;
  if (kind == WindowKind::Static && (item.style & win::kSsTypeMask) == win::kSsIcon) {
    w.icon = self.LoadIcon(item.titleResourceId);
  }
  if (kind == WindowKind::Button && ButtonType(w) == win::kBsDefPushButton) {
    dialog.defaultId = item.id;
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    dialog.children.push_back(w.handle);
  }
  if ((w.style & win::kWsVisible) != 0) w.needsPaint = true;
  if (kind == WindowKind::Animate && (w.style & win::kAcsAutoPlay) != 0 &&
      item.titleResourceId > 0) {
    ControlProc(w, win::kAcmOpenA, 0, item.titleResourceId);
  }
}

LResult Impl::DefaultImpl(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  const bool dialog = w.kind == WindowKind::Dialog;
  switch (message) {
    case win::kWmSetText:
      w.text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      MarkPaint(w, false);
      return 1;
    case win::kWmGetText:
      return CopyText(w.text, wParam, lParam);
    case win::kWmGetTextLength:
      return static_cast<LResult>(w.text.size());
    case win::kWmSetFont:
      w.font = reinterpret_cast<GdiHandle>(wParam);
      if (lParam != 0) MarkPaint(w, false);
      return 0;
    case win::kWmGetFont:
      return reinterpret_cast<LResult>(w.font);
    case win::kWmSetIcon: {
      IconHandle& slot = wParam == static_cast<WParam>(win::kIconBig) ? w.bigIcon : w.smallIcon;
      IconHandle previous = slot;
      slot = reinterpret_cast<IconHandle>(lParam);
      return reinterpret_cast<LResult>(previous);
    }
    case win::kWmClose:
      if (dialog) {
        // The dialog manager turns the close command into the Cancel button.
        self.PostMessage(w.handle, win::kWmCommand, MakeLong(win::kIdCancel, win::kBnClicked),
                         reinterpret_cast<LParam>(self.GetDlgItem(w.handle, win::kIdCancel)));
      } else {
        DestroyImpl(w.handle);
      }
      return 0;
    case win::kWmSysCommand:
      switch (wParam & 0xFFF0) {
        case win::kScClose:
          CallProc(w.handle, win::kWmClose, 0, 0);
          break;
        case win::kScMinimize:
          ShowImpl(w, win::kSwMinimize);
          break;
        case win::kScRestore:
          ShowImpl(w, win::kSwRestore);
          break;
        default:
          break;
      }
      return 0;
    case win::kWmCtlColorMsgBox:
    case win::kWmCtlColorEdit:
    case win::kWmCtlColorListBox:
    case win::kWmCtlColorBtn:
    case win::kWmCtlColorDlg:
    case win::kWmCtlColorScrollBar:
    case win::kWmCtlColorStatic: {
      // The system's colours: window text on the face colour, edit fields and lists white.
      std::unique_ptr<CDC> dc = self.WrapDC(reinterpret_cast<DcHandle>(wParam));
      const bool field = message == win::kWmCtlColorEdit || message == win::kWmCtlColorListBox;
      if (dc) {
        dc->SetTextColor(Rgb(0, 0, 0));
        dc->SetBkColor(field ? Rgb(255, 255, 255) : CHeadlessWindowSystem::kFaceColor);
      }
      return reinterpret_cast<LResult>(field ? windowBrush : faceBrush);
    }
    case win::kWmPaint:
      w.needsPaint = false;
      return 0;
    case win::kWmEraseBkgnd:
      return 1;
    case win::kDmGetDefId:
      if (dialog && w.defaultId != 0)
        return MakeLong(static_cast<uint16_t>(w.defaultId), win::kDcHasDefId);
      return 0;
    case win::kDmSetDefId:
      if (dialog) {
        w.defaultId = static_cast<int>(wParam);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

LResult Impl::ControlProc(HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam) {
  switch (w.kind) {
    case WindowKind::Button:
      switch (message) {
        case win::kWmLButtonDown:
          if (ButtonType(w) == win::kBsGroupBox) return 0;
          w.pressed = true;
          SetFocusImpl(Current(), w.handle);
          return 0;
        case win::kWmLButtonUp: {
          if (!w.pressed) return 0;
          w.pressed = false;
          const CRect client = self.GetClientRect(w.handle);
          if (!client.Contains({PointParamX(lParam), PointParamY(lParam)})) return 0;
          [[fallthrough]];
        }
        case win::kBmClick: {
          if (message == win::kBmClick) SetFocusImpl(Current(), w.handle);
          switch (ButtonType(w)) {
            case win::kBsAutoCheckBox:
              w.check = w.check == win::kBstChecked ? win::kBstUnchecked : win::kBstChecked;
              break;
            case win::kBsAuto3State:
              w.check = (w.check + 1) % 3;
              break;
            case win::kBsAutoRadioButton: {
              // The other automatic radio buttons of the group go off.
              HeadlessWindow* parent = Live(w.parent);
              if (parent != nullptr) {
                const auto& siblings = parent->children;
                auto self_it = std::find(siblings.begin(), siblings.end(), w.handle);
                auto first = self_it;
                while (first != siblings.begin()) {
                  HeadlessWindow* s = Live(*first);
                  if (s != nullptr && (s->style & win::kWsGroup) != 0) break;
                  --first;
                }
                for (auto it = first; it != siblings.end(); ++it) {
                  HeadlessWindow* s = Live(*it);
                  if (s == nullptr) continue;
                  if (it != first && (s->style & win::kWsGroup) != 0) break;
                  if (s->kind == WindowKind::Button && ButtonType(*s) == win::kBsAutoRadioButton &&
                      s != &w) {
                    s->check = win::kBstUnchecked;
                    MarkPaint(*s, false);
                  }
                }
              }
              w.check = win::kBstChecked;
              break;
            }
            default:
              break;
          }
          MarkPaint(w, false);
          // The parent's handler may destroy the button; nothing of it is used afterwards.
          Notify(w, win::kBnClicked);
          return 0;
        }
        case win::kBmGetCheck:
          return w.check;
        case win::kBmSetCheck:
          w.check = static_cast<int>(wParam);
          MarkPaint(w, false);
          return 0;
        case win::kBmGetState:
          return w.check | (w.pressed ? static_cast<int>(win::kBstPushed) : 0);
        case win::kBmSetState:
          w.pressed = wParam != 0;
          return 0;
        case win::kBmSetStyle:
          w.style = (w.style & ~0xFFFFu) | static_cast<uint32_t>(wParam & 0xFFFF);
          if (lParam != 0) MarkPaint(w, false);
          return 0;
        case win::kWmGetDlgCode:
          if (IsPushButton(w)) {
            return win::kDlgcButton |
                   (ButtonType(w) == win::kBsDefPushButton ? win::kDlgcDefPushButton
                                                           : win::kDlgcUndefPushButton);
          }
          if (ButtonType(w) == win::kBsRadioButton || ButtonType(w) == win::kBsAutoRadioButton) {
            return win::kDlgcButton | win::kDlgcRadioButton;
          }
          return win::kDlgcButton;
        default:
          break;
      }
      break;

    case WindowKind::Edit:
      switch (message) {
        case win::kWmSetText: {
          const bool bothEmpty =
              w.text.empty() && (lParam == 0 || *reinterpret_cast<const char*>(lParam) == '\0');
          DefaultImpl(w, message, wParam, lParam);
          // A single-line edit control reports the change of its text, as the system's does.
          if ((w.style & win::kEsMultiline) == 0 && !bothEmpty) Notify(w, win::kEnChange);
          return 1;
        }
        case win::kEmSetSel:
          return 0;
        case win::kEmLimitText:
          w.limitText = static_cast<int>(wParam);
          return 0;
        case win::kEmSetReadOnly:
          if (wParam != 0) {
            w.style |= win::kEsReadOnly;
          } else {
            w.style &= ~win::kEsReadOnly;
          }
          return 1;
        default:
          break;
      }
      break;

    case WindowKind::ComboBox:
      switch (message) {
        case win::kCbAddString: {
          const std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
          w.items.push_back(text);
          return static_cast<LResult>(w.items.size() - 1);
        }
        case win::kCbInsertString: {
          const std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
          const int index = static_cast<int>(static_cast<intptr_t>(wParam));
          if (index < 0 || index >= static_cast<int>(w.items.size())) {
            w.items.push_back(text);
            return static_cast<LResult>(w.items.size() - 1);
          }
          w.items.insert(w.items.begin() + index, text);
          if (w.curSel >= index) ++w.curSel;
          return index;
        }
        case win::kCbDeleteString: {
          const int index = static_cast<int>(static_cast<intptr_t>(wParam));
          if (index < 0 || index >= static_cast<int>(w.items.size())) return win::kCbErr;
          w.items.erase(w.items.begin() + index);
          if (w.curSel == index) {
            w.curSel = -1;
          } else if (w.curSel > index) {
            --w.curSel;
          }
          return static_cast<LResult>(w.items.size());
        }
        case win::kCbGetCount:
          return static_cast<LResult>(w.items.size());
        case win::kCbGetCurSel:
          return w.curSel;
        case win::kCbSetCurSel: {
          const int index = static_cast<int>(static_cast<intptr_t>(wParam));
          if (index < 0 || index >= static_cast<int>(w.items.size())) {
            w.curSel = -1;
            return win::kCbErr;
          }
          w.curSel = index;
          MarkPaint(w, false);
          return index;
        }
        case win::kCbGetLbTextLen:
        case win::kCbGetLbText: {
          const int index = static_cast<int>(static_cast<intptr_t>(wParam));
          if (index < 0 || index >= static_cast<int>(w.items.size())) return win::kCbErr;
          const std::string& text = w.items[static_cast<size_t>(index)];
          if (message == win::kCbGetLbTextLen) return static_cast<LResult>(text.size());
          if (lParam == 0) return win::kCbErr;
          std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
          return static_cast<LResult>(text.size());
        }
        case win::kCbResetContent:
          w.items.clear();
          w.curSel = -1;
          return 0;
        case win::kWmGetText:
        case win::kWmGetTextLength:
          // A drop-down list shows its selected item.
          if ((w.style & 0x3) == win::kCbsDropDownList) {
            const std::string text =
                w.curSel >= 0 ? w.items[static_cast<size_t>(w.curSel)] : std::string();
            return message == win::kWmGetTextLength ? static_cast<LResult>(text.size())
                                                    : CopyText(text, wParam, lParam);
          }
          break;
        default:
          break;
      }
      break;

    case WindowKind::Progress:
      switch (message) {
        case win::kPbmSetRange: {
          const LResult previous =
              MakeLong(static_cast<uint16_t>(w.rangeMin), static_cast<uint16_t>(w.rangeMax));
          w.rangeMin = LoWord(static_cast<uintptr_t>(lParam));
          w.rangeMax = HiWord(static_cast<uintptr_t>(lParam));
          w.pos = std::clamp(w.pos, w.rangeMin, std::max(w.rangeMin, w.rangeMax));
          return previous;
        }
        case win::kPbmSetRange32: {
          const LResult previous =
              MakeLong(static_cast<uint16_t>(w.rangeMin), static_cast<uint16_t>(w.rangeMax));
          w.rangeMin = static_cast<int>(static_cast<intptr_t>(wParam));
          w.rangeMax = static_cast<int>(lParam);
          w.pos = std::clamp(w.pos, w.rangeMin, std::max(w.rangeMin, w.rangeMax));
          return previous;
        }
        case win::kPbmGetRange:
          return wParam != 0 ? w.rangeMin : w.rangeMax;
        case win::kPbmSetPos: {
          const int previous = w.pos;
          w.pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), w.rangeMin,
                             std::max(w.rangeMin, w.rangeMax));
          MarkPaint(w, false);
          return previous;
        }
        case win::kPbmDeltaPos: {
          const int previous = w.pos;
          w.pos = std::clamp(w.pos + static_cast<int>(static_cast<intptr_t>(wParam)), w.rangeMin,
                             std::max(w.rangeMin, w.rangeMax));
          return previous;
        }
        case win::kPbmSetStep: {
          const int previous = w.step;
          w.step = static_cast<int>(static_cast<intptr_t>(wParam));
          return previous;
        }
        case win::kPbmStepIt: {
          const int previous = w.pos;
          w.pos += w.step;
          // Past the end the bar starts again from the bottom, as the system's does.
          if (w.pos > w.rangeMax) w.pos = w.rangeMin + (w.pos - w.rangeMax);
          return previous;
        }
        case win::kPbmGetPos:
          return w.pos;
        default:
          break;
      }
      break;

    case WindowKind::Animate:
      switch (message) {
        case win::kAcmOpenA:
        case win::kAcmOpenW:
          w.playing = false;
          w.clipId = 0;
          if (lParam == 0) return 1;  // closes the clip
          if (lParam > 0xFFFF || !resources.HasClip(static_cast<int>(lParam))) return 0;
          w.clipId = static_cast<int>(lParam);
          if ((w.style & win::kAcsAutoPlay) != 0) {
            w.playing = true;
            w.playFrom = 0;
            w.playTo = -1;
            w.playRepeat = -1;
          }
          return 1;
        case win::kAcmPlay:
          if (w.clipId == 0) return 0;
          w.playing = true;
          w.playRepeat = static_cast<int>(static_cast<intptr_t>(wParam));
          w.playFrom = static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
          w.playTo = static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
          return 1;
        case win::kAcmStop:
          w.playing = false;
          return 1;
        case win::kAcmIsPlaying:
          return w.playing ? 1 : 0;
        default:
          break;
      }
      break;

    case WindowKind::Static:
      switch (message) {
        case win::kStmSetIcon: {
          IconHandle previous = w.icon;
          w.icon = reinterpret_cast<IconHandle>(wParam);
          MarkPaint(w, false);
          return reinterpret_cast<LResult>(previous);
        }
        case win::kWmGetDlgCode:
          return win::kDlgcStatic;
        default:
          break;
      }
      break;

    default:
      break;
  }
  return DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
