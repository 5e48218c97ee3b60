// The headless back end's folder dialog: a modal dialog of its own with the shell dialog's
// control ids (prompt, status line, tree, OK, Cancel) that keeps one selected folder of the
// emulated machine and calls the request's callback as the shell does: kBffmInitialized
// before the dialog shows, then kBffmSelChanged for each change of the selection, also for
// the one BFFM_SETSELECTIONA makes (and none by itself at the start, as under Wine). The
// tree lists nothing; the user selects by path (CHeadlessWindowSystem::SelectFolder).
#include <algorithm>
#include <cctype>

#include "framework/Wnd.h"
#include "framework/headless/HeadlessControlProcs.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"

namespace setup::headless {

namespace {

// The shell's caption before the callback sets another, and its font.
constexpr char kDefaultCaption[] = "Browse for Folder";
constexpr char kFontFace[] = "MS Shell Dlg";
constexpr int kFontPoints = 8;

DialogItemTemplate Item(int id, const char* className, uint32_t style, int x, int y, int cx, int cy,
                        std::u16string text = {}) {
  DialogItemTemplate item;
  item.id = id;
  item.className = className;
  item.style = style | win::kWsChild | win::kWsVisible;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.text = std::move(text);
  return item;
}

// The shell dialog's layout, in dialog units of its 8-point font (6 x 13 pixels per 4 x 8
// units).
DialogTemplate ChooserTemplate() {
  DialogTemplate t;
  t.style =
      win::kWsPopup | win::kWsCaption | win::kWsSysMenu | win::kDsModalFrame | win::kDsSetFont;
  t.x = 20;
  t.y = 20;
  t.cx = 220;
  t.cy = 188;
  t.items = {
      Item(kFolderDialogPrompt, "Static", 0, 4, 4, 212, 20),
      Item(kFolderDialogStatus, "Static", 0, 4, 30, 212, 8),
      Item(kFolderDialogTree, "SysTreeView32", win::kWsBorder | win::kWsTabStop, 4, 42, 212, 120),
      Item(win::kIdOk, "Button", win::kBsDefPushButton | win::kWsTabStop, 112, 168, 50, 14, u"OK"),
      Item(win::kIdCancel, "Button", win::kBsPushButton | win::kWsTabStop, 166, 168, 50, 14,
           u"Cancel"),
  };
  return t;
}

bool SamePath(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return std::equal(a->begin(), a->end(), b->begin(), b->end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The item a path names, as the shell reports its path: a folder on a drive (the letter in
// capitals, no trailing backslash but on a root), or a network folder as written. None when
// the path names nothing the tree holds.
std::optional<std::string> ItemOfPath(const std::string& path) {
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return path;
  if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return std::nullopt;
  const uint32_t attributes = Os().Files().GetAttributes(path);
  if (attributes == win::kInvalidFileAttributes || (attributes & win::kFileAttributeDirectory) == 0)
    return std::nullopt;
  std::string item = path;
  std::replace(item.begin(), item.end(), '/', '\\');
  item[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
  while (item.size() > 3 && item.back() == '\\') item.pop_back();
  return item;
}

}  // namespace

Impl::FolderChooser* Impl::ChooserOf(WindowHandle handle) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = folderChoosers.find(FromHandle(handle));
  return it == folderChoosers.end() ? nullptr : &it->second;
}

void Impl::SelectFolderItem(HeadlessWindow& w, const std::optional<std::string>& item) {
  FolderChooser* chooser = ChooserOf(w.handle);
  if (chooser == nullptr) return;
  // Choosing the selected item again changes nothing, as in a tree.
  if (chooser->hasSelection && SamePath(chooser->selection, item)) return;
  chooser->hasSelection = true;
  chooser->selection = item;
  if (chooser->request.callback != nullptr) {
    chooser->request.callback(w.handle, win::kBffmSelChanged, item, chooser->request.context);
  }
}

std::optional<LResult> Impl::FolderChooserProc(HeadlessWindow& w, uint32_t message, WParam wParam,
                                               LParam lParam) {
  switch (message) {
    case win::kWmCommand:
      if (HiWord(wParam) != win::kBnClicked) return std::nullopt;
      if (LoWord(wParam) == win::kIdOk) {
        // The dialog's own OK: the selected item is the result.
        const WindowHandle ok = self.GetDlgItem(w.handle, win::kIdOk);
        if (ok == nullptr || self.IsWindowEnabled(ok)) self.EndDialog(w.handle, win::kIdOk);
        return 0;
      }
      if (LoWord(wParam) == win::kIdCancel) {
        self.EndDialog(w.handle, win::kIdCancel);
        return 0;
      }
      return std::nullopt;
    case win::kBffmEnableOk:
      self.EnableWindow(self.GetDlgItem(w.handle, win::kIdOk), lParam != 0);
      return 0;
    case win::kBffmSetSelectionA:
      // A path (wParam true) that names no folder selects nothing. The answer is Wine's.
      if (wParam != 0 && lParam != 0) {
        if (std::optional<std::string> item = ItemOfPath(reinterpret_cast<const char*>(lParam)))
          SelectFolderItem(w, item);
      }
      return 0;
    default:
      return std::nullopt;
  }
}

FolderDialogEnd CHeadlessWindowSystem::BrowseForFolder(const FolderDialogRequest& request) {
  ThreadState& me = impl->Current();
  const WindowHandle focus = GetFocus();
  const WindowHandle owner = request.owner;
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, false);

  const DialogTemplate t = ChooserTemplate();
  HeadlessWindow& w = impl->NewWindow(me, WindowKind::Dialog);
  const WindowHandle handle = w.handle;
  w.className = "#32770";
  // Shown after its initialisation, as a dialog is.
  w.style = t.style;
  w.parent = owner;
  w.modal = true;
  w.text = kDefaultCaption;
  w.baseUnitX = 6;
  w.baseUnitY = 13;
  const CRect insets = impl->Insets(w);
  const int x = MulDiv(t.x, w.baseUnitX, 4);
  const int y = MulDiv(t.y, w.baseUnitY, 8);
  w.rect = {x, y, x + MulDiv(t.cx, w.baseUnitX, 4) + insets.left + insets.right,
            y + MulDiv(t.cy, w.baseUnitY, 8) + insets.top + insets.bottom};
  LogFont font;
  font.height = -MulDiv(kFontPoints, 96, 72);
  font.weight = win::kFwNormal;
  font.faceName = kFontFace;
  w.font = CreateFontIndirect(font);
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->folderChoosers[FromHandle(handle)].request = request;
  }
  for (const DialogItemTemplate& item : t.items) impl->CreateControl(w, item);
  SetWindowText(GetDlgItem(handle, kFolderDialogPrompt), request.prompt);
  impl->SetFocusImpl(me, GetDlgItem(handle, kFolderDialogTree));

  if (request.callback != nullptr) {
    request.callback(handle, win::kBffmInitialized, std::nullopt, request.context);
  }
  HeadlessWindow* d = impl->Live(handle);
  if (d != nullptr && !d->ended) impl->ShowImpl(*d, win::kSwShowNormal);
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    me.modalStack.push_back(handle);
  }
  impl->RunLoop(
      me, [&w] { return !w.alive || w.ended; }, nullptr);
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    me.modalStack.pop_back();
  }
  const bool chosen = w.ended && w.result == win::kIdOk;
  if (disableOwner) EnableWindow(owner, true);
  impl->DestroyImpl(handle);
  {
    std::lock_guard<std::mutex> guard(impl->lock);
    impl->folderChoosers.erase(FromHandle(handle));
    if (focus != nullptr && impl->LookupLocked(focus) != nullptr &&
        impl->LookupLocked(focus)->alive) {
      me.focus = focus;
    }
  }
  return chosen ? FolderDialogEnd::Chosen : FolderDialogEnd::Cancelled;
}

bool CHeadlessWindowSystem::SubclassWindow(WindowHandle window, CWnd& object) {
  return impl->OnOwner<bool>(window, [&object](HeadlessWindow& w) {
    // A window with an object of ours (a dialog, or one subclassed before) has no system
    // procedure here to hand the rest to.
    if (w.object != nullptr) return false;
    w.object = &object;
    object.Attach(w.handle);
    return true;
  });
}

WindowHandle CHeadlessWindowSystem::CreateChildWindow(WindowHandle parent,
                                                      std::string_view className, uint32_t style,
                                                      uint32_t exStyle, const CRect& rect,
                                                      int controlId) {
  const std::string name(className);
  return impl->OnOwner<WindowHandle>(parent, [&](HeadlessWindow& p) {
    return impl->CreateChild(p, name, style, exStyle, rect, controlId).handle;
  });
}

void CHeadlessWindowSystem::SelectFolder(WindowHandle chooser, std::optional<std::string> path) {
  impl->PostInput(chooser, {nullptr, 0, 0, 0, true, [this, chooser, path] {
                              if (!IsReachable(chooser)) return;
                              HeadlessWindow* w = impl->Live(chooser);
                              if (w == nullptr) return;
                              if (!path) {
                                impl->SelectFolderItem(*w, std::nullopt);
                              } else if (std::optional<std::string> item = ItemOfPath(*path)) {
                                impl->SelectFolderItem(*w, item);
                              }
                            }});
}

}  // namespace setup::headless
