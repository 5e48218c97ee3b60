// Combo boxes of the headless back end: the list of items and the selection; a drop-down
// list shows its selected item as its text.
#include <cstring>

#include "framework/headless/HeadlessControlProcs.h"

namespace setup::headless {

// The selection is an index into w.items, -1 for none. Inserting, deleting and resetting adjust it
// together with the list, because the text case at the end checks it only for being negative
// before indexing with it.
LResult ComboBoxProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam,
                     LParam lParam) {
  switch (message) {
    case win::kCbAddString: {
      const std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      w.items.push_back(text);
      return static_cast<LResult>(w.items.size() - 1);
    }
    case win::kCbInsertString: {
      const std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      // The cast through intptr_t brings back the sign, so an index of -1 arrives as -1 and, like
      // one past the end, appends the text.
      const int index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (index < 0 || index >= static_cast<int>(w.items.size())) {
        w.items.push_back(text);
        return static_cast<LResult>(w.items.size() - 1);
      }
      w.items.insert(w.items.begin() + index, text);
      // Keeps the same item selected: with item 2 selected, an insert at 1 or 2 makes it item 3,
      // an insert at 3 leaves it alone.
      if (w.curSel >= index) ++w.curSel;
      return index;
    }
    case win::kCbDeleteString: {
      const int index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (index < 0 || index >= static_cast<int>(w.items.size())) return win::kCbErr;
      w.items.erase(w.items.begin() + index);
      // Deleting the selected item leaves no selection. Deleting one before it, say item 1 while
      // item 3 is selected, moves the selection to 2.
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
      // An index of -1 is the way to clear the selection, so a deliberate clearing gets the error
      // result as well.
      if (index < 0 || index >= static_cast<int>(w.items.size())) {
        w.curSel = -1;
        return win::kCbErr;
      }
      w.curSel = index;
      impl.MarkPaint(w, false);
      return index;
    }
    case win::kCbGetLbTextLen:
    case win::kCbGetLbText: {
      const int index = static_cast<int>(static_cast<intptr_t>(wParam));
      if (index < 0 || index >= static_cast<int>(w.items.size())) return win::kCbErr;
      const std::string& text = w.items[static_cast<size_t>(index)];
      if (message == win::kCbGetLbTextLen) return static_cast<LResult>(text.size());
      if (lParam == 0) return win::kCbErr;
      // The message carries no buffer size: the caller must provide the length reported by the
      // CbGetLbTextLen message plus one byte for the terminating zero.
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
        // Without a selection the text is empty. The other combo box styles leave the switch and
        // get the window's own text from DefaultImpl.
        const std::string text =
            w.curSel >= 0 ? w.items[static_cast<size_t>(w.curSel)] : std::string();
        return message == win::kWmGetTextLength ? static_cast<LResult>(text.size())
                                                : CopyText(text, wParam, lParam);
      }
      break;
    default:
      break;
  }
  return impl.DefaultImpl(w, message, wParam, lParam);
}

}  // namespace setup::headless
