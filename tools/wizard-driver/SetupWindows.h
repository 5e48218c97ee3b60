// The windows of another process, the setup, as the driver finds them. A real window does
// not know the template it was made from, so a dialog is known by the set of its controls'
// ids, compared with the dialog templates in the setup program's own resources (a window
// property "SetupTemplateId", when the setup sets one, wins). The shell's folder dialog, which
// the setup opens but whose template is the shell's, is known by its folder tree.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace setup::driver {

class CSetupWindows {
 public:
  // Reads the dialog templates of the program; false when it has none.
  bool LoadTemplates(const std::wstring& programPath, std::string* error);
  void SetProcess(DWORD processId) { this->processId = processId; }

  // The template a dialog window was made from, 0 when it matches none (or several equally).
  int TemplateOf(HWND dialog) const;

  // The setup's visible top-level dialogs made from its templates or the folder dialog, and
  // its message box.
  std::vector<HWND> ProgramDialogs() const;
  HWND MessageBoxWindow() const;
  // The innermost of the program's dialogs: one that owns none of the others.
  HWND TopWindow() const;
  // The visible child dialog of a window.
  static HWND ShownPage(HWND top);
  // A dialog with the shell folder dialog's tree.
  static bool IsFolderDialog(HWND dialog);

 private:
  std::vector<HWND> VisibleDialogs() const;

  DWORD processId = 0;
  std::map<int, std::vector<int>> signatures;  // template id: its control ids, sorted
};

// Text of any window, also of another process, in UTF-8.
std::string WindowText(HWND window);
std::string ClassName(HWND window);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

}  // namespace setup::driver
