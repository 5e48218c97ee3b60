// The shortcut steps' work, apart from the page that runs them: the page's members
// (CreateProgramShortcuts, CreateSecondShortcut, CreateUninstallShortcut) pass their detail
// line and their message box in as outputs.
//
// Safe choices beyond the plain sequence of calls:
// - A "Shell Folders" value that cannot be read, is not a string, is empty or does not fit
//   its 256-byte buffer gives no folder: the shortcuts into it are not made, and a message
//   names the folder.
// - A shortcut path that does not fit its 256 UTF-16 units, or a target or working folder
//   longer than a path may be, makes no shortcut, and a message shows the path.
// - Every failed Save is reported, not only E_FAIL: a link that was not written is never
//   passed over in silence. The desktop path is kept only for a link that was saved.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace setup {

struct ShortcutOutputs {
  // The page's detail line (control 1022).
  std::function<void(const std::string&)> setDetailText;
  // The application's message box, exclamation icon and OK.
  std::function<void(const std::string&)> showMessage;
};

// The current user's folders from the Explorer "Shell Folders" key; nullopt for a value that
// cannot be used (see above).
struct ShellFolderPaths {
  std::optional<std::string> desktop;
  std::optional<std::string> programs;
};
// withDesktop false reads only "Programs", as the uninstall shortcut does.
ShellFolderPaths ReadShellFolders(bool withDesktop = true);

namespace shortcuts {

// Each returns with *desktopShortcutPath the path of the desktop link it saved, or unchanged.
void CreateProgramShortcuts(const std::string& iconName, const ShortcutOutputs& outputs,
                            std::string* desktopShortcutPath);
void CreateSecondShortcut(const std::string& iconName, const ShortcutOutputs& outputs,
                          std::string* desktopShortcutPath);
void CreateUninstallShortcut(const ShortcutOutputs& outputs);

}  // namespace shortcuts

}  // namespace setup
