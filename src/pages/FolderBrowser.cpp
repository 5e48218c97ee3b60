#include "pages/FolderBrowser.h"

#include "framework/WinApp.h"
#include "pages/FolderRules.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"

namespace setup {

namespace {

// Paths hold at most this many characters.
constexpr size_t kMaxPathText = win::kMaxPath - 1;

// The field sits where the status line was: the tree's width, 23 pixels high, its bottom 4
// pixels above the tree.
constexpr int kFieldTopAboveTree = 27;
constexpr int kFieldBottomAboveTree = 4;

constexpr uint32_t kFieldStyle =
    win::kWsChild | win::kWsVisible | win::kWsTabStop | win::kEsAutoHScroll;

WindowHandle MainWindow() {
  CWinApp* app = CurrentApp();
  CWnd* main = app != nullptr ? app->GetMainWnd() : nullptr;
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

}  // namespace

int CFolderBrowser::browseState = 0;

// clang-format off
BEGIN_MESSAGE_TABLE(CBrowseHookWnd, CWnd)
  MapCommand<&CBrowseHookWnd::OnOK>(win::kIdOk),
  MapControl<&CBrowseHookWnd::OnFolderChanged>(win::kEnChange, kFolderFieldId),
  MapControl<&CBrowseHookWnd::OnFolderFocus>(win::kEnSetFocus, kFolderFieldId),
END_MESSAGE_TABLE(CBrowseHookWnd, CWnd)
    // clang-format on

    void CBrowseHookWnd::OnOK() {
  browser.ReadField();
  if (ValidateFolder(browser.path) != FolderOk) {
    browser.Field().SetFocus();
    return;
  }
  browser.accepted = true;
  WindowSystem().EndDialog(GetSafeHwnd(), win::kIdOk);
}

void CBrowseHookWnd::OnFolderChanged() {
  browser.ReadField();
  browser.EnableOk(!browser.path.empty());
}

CFolderBrowser::CFolderBrowser(const char* caption, const char* prompt, const char* initialFolder,
                               CWnd* owner)
    : caption(caption),
      prompt(prompt),
      initialFolder(initialFolder),
      owner(owner != nullptr ? owner->GetSafeHwnd() : MainWindow()),
      hook(*this) {}

int CFolderBrowser::DoModal() {
  FolderDialogRequest request;
  request.owner = owner;
  request.prompt = prompt != nullptr ? prompt : "";
  request.flags = win::kBifReturnOnlyFsDirs | win::kBifStatusText;
  request.callback = &CFolderBrowser::BrowseCallback;
  request.context = this;
  browseState = 0;
  accepted = false;
  const FolderDialogEnd end = WindowSystem().BrowseForFolder(request);
  dialog.Detach();
  if (end == FolderDialogEnd::Unavailable) return -1;
  return accepted ? 1 : -1;
}

int CFolderBrowser::BrowseCallback(WindowHandle dialog, uint32_t message,
                                   const std::optional<std::string>& itemPath, void* context) {
  auto& browser = *static_cast<CFolderBrowser*>(context);
  if (message == win::kBffmInitialized) {
    browser.OnInitialized(dialog);
  } else if (message == win::kBffmSelChanged) {
    browser.OnSelectionChanged(itemPath);
  }
  return 0;
}

void CFolderBrowser::OnInitialized(WindowHandle window) {
  dialog.Attach(window);
  if (caption != nullptr) dialog.SetWindowText(std::string_view(caption));
  WindowSystem().SubclassWindow(window, hook);
  dialog.GetDlgItem(kFolderDialogStatus).ShowWindow(win::kSwHide);

  const CRect tree = dialog.GetDlgItem(kFolderDialogTree).GetWindowRect();
  const CRect onScreen{tree.left, tree.top - kFieldTopAboveTree, tree.right,
                       tree.top - kFieldBottomAboveTree};
  CWnd field(WindowSystem().CreateChildWindow(window, "EDIT", kFieldStyle, win::kWsExClientEdge,
                                              dialog.ScreenToClient(onScreen), kFolderFieldId));
  field.ShowWindow(win::kSwShow);
  field.SendMessage(win::kWmSetFont, static_cast<WParam>(dialog.SendMessage(win::kWmGetFont)), 1);

  std::string start =
      initialFolder != nullptr ? std::string(initialFolder) : Os().Paths().CurrentDirectory();
  if (start.size() > kMaxPathText) start.resize(kMaxPathText);
  dialog.SendMessage(win::kBffmSetSelectionA, 1, reinterpret_cast<LParam>(start.c_str()));
  // A second initialisation of the same browse leaves the field as the user has it.
  if (browseState != 0) return;
  browseState = 1;
  // The selection made above may have emptied the field: the start folder shows even when
  // the tree could not select it.
  field.SetWindowText(std::string_view(start));
  EnableOk(true);
  browseState = 2;
}

void CFolderBrowser::OnSelectionChanged(const std::optional<std::string>& itemPath) {
  if (browseState == 1) {
    browseState = 2;
    return;
  }
  // Only a folder on a drive letter can be installed to; a network folder or an item
  // without a path empties the field.
  const bool onDrive = itemPath && itemPath->size() >= 2 && (*itemPath)[1] == ':';
  EnableOk(onDrive);
  Field().SetWindowText(std::string_view(onDrive ? *itemPath : std::string()));
}

void CFolderBrowser::ReadField() {
  path = Field().GetWindowText();
  if (path.size() > kMaxPathText) path.resize(kMaxPathText);
}

void CFolderBrowser::EnableOk(bool enable) {
  dialog.SendMessage(win::kBffmEnableOk, 0, enable ? 1 : 0);
}

}  // namespace setup
