// CFolderBrowser: the installation folder picked in the shell's folder dialog or typed into a
// folder field the browser adds above the dialog's tree. The dialog's caption is set, its
// status line gives way to the field, and its OK runs ValidateFolder on the field (creating
// the folder when the user agrees) before the dialog may close.
//
//   CFolderBrowser browser("Browse folder", "Please select a folder to install:", folder);
//   if (browser.DoModal() == 1) use(browser.GetPath());
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/MessageTable.h"
#include "framework/WindowSystem.h"
#include "framework/Wnd.h"

namespace setup {

class CFolderBrowser;

// The folder field the browser adds to the dialog.
constexpr int kFolderFieldId = 14148;

// Subclasses the folder dialog for one browse: takes OK, and follows the folder field.
class CBrowseHookWnd : public CWnd {
 public:
  explicit CBrowseHookWnd(CFolderBrowser& browser) : browser(browser) {}
  CBrowseHookWnd(const CBrowseHookWnd&) = delete;
  CBrowseHookWnd& operator=(const CBrowseHookWnd&) = delete;

  DECLARE_MESSAGE_TABLE()

 private:
  // The dialog's own OK processing does not run: the field is validated first.
  void OnOK();
  void OnFolderChanged();
  void OnFolderFocus() {}

  CFolderBrowser& browser;
};

class CFolderBrowser {
 public:
  // The texts are borrowed and must outlive the browser; initialFolder may be null (the
  // current directory is then the start folder). A null owner stands for the application's
  // main window.
  CFolderBrowser(const char* caption, const char* prompt, const char* initialFolder,
                 CWnd* owner = nullptr);
  CFolderBrowser(const CFolderBrowser&) = delete;
  CFolderBrowser& operator=(const CFolderBrowser&) = delete;

  // 1 when a folder was accepted, -1 otherwise (Cancel, the close box, Esc, or no dialog).
  int DoModal();
  // The folder field's text as OK accepted it.
  std::string GetPath() const { return path; }

  // The dialog's callback; context is the browser. Returns 0 for every message.
  static int BrowseCallback(WindowHandle dialog, uint32_t message,
                            const std::optional<std::string>& itemPath, void* context);

  // The callback's progress through the first initialisation of a browse: 0 fresh, 1
  // initialising, 2 running. One for the process; DoModal starts it at 0.
  static int BrowseState() { return browseState; }

 private:
  friend class CBrowseHookWnd;

  void OnInitialized(WindowHandle window);
  void OnSelectionChanged(const std::optional<std::string>& itemPath);
  // The field's text into path, at most 259 characters.
  void ReadField();
  void EnableOk(bool enable);
  CWnd Field() const { return dialog.GetDlgItem(kFolderFieldId); }

  static int browseState;

  const char* caption;
  const char* prompt;
  const char* initialFolder;
  WindowHandle owner;
  std::string path;
  bool accepted = false;
  CWnd dialog;
  CBrowseHookWnd hook;
};

}  // namespace setup
