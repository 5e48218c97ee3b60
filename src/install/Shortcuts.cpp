// The shortcut steps: the main program's links in the start menu and on the desktop, the
// second program's desktop link and the start menu's uninstall link, each through one link
// object of the shell (COM) on the install worker.
#include "install/Shortcuts.h"

#include <memory>

#include "install/InstallingPage.h"
#include "platform/Platform.h"
#include "platform/ShellLinks.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

namespace {

// RegQueryValueExA's buffer for a folder: 255 characters and the terminator.
constexpr size_t kFolderBuffer = 256;
// The UTF-16 buffer of a link path for Save, the terminator included.
constexpr size_t kLinkPathUnits = 256;
// The uninstall link's description, the terminator included.
constexpr size_t kUninstallDescription = 256;
// Every other path: MAX_PATH with its terminator.
constexpr size_t kPathLimit = win::kMaxPath - 1;

const char* const kCreateError = "CoCreateInstance error";
const char* const kPersistError = "IPersistFile error";
const char* const kSaveError = "IPersistFile->Save error";

std::string NoFolderMessage(const char* folder, const char* shortcut) {
  return std::string("The ") + folder + " folder could not be found; the " + shortcut +
         " shortcut was not created.";
}

std::string TooLongMessage(const std::string& path) {
  return "The path is too long for a shortcut; it was not created:\n" + path;
}

// A "Shell Folders" value as a folder, when it is a string that fits the buffer.
std::optional<std::string> FolderValue(RegKey key, const char* name) {
  uint32_t type = 0;
  std::string data;
  if (Os().Registry().QueryValue(key, name, &type, &data) != win::kErrorSuccess) return {};
  if (type != win::kRegSz) return {};
  // More than the buffer holds is ERROR_MORE_DATA; a full buffer without a terminator is no
  // text at all.
  if (data.size() > kFolderBuffer) return {};
  const size_t end = data.find('\0');
  if (end == std::string::npos && data.size() == kFolderBuffer) return {};
  std::string folder = data.substr(0, end);
  if (folder.empty()) return {};
  return folder;
}

// One shortcut operation's link object, from CoInitialize to CoUninitialize: the faces are
// released before the object, and COM last, whichever way the operation ends.
class CLinkSession {
 public:
  explicit CLinkSession(const ShortcutOutputs& outputs) : outputs(outputs) {
    Os().ShellLinks().Initialize();
  }
  ~CLinkSession() {
    file.reset();
    edit.reset();
    object.reset();
    Os().ShellLinks().Uninitialize();
  }
  CLinkSession(const CLinkSession&) = delete;
  CLinkSession& operator=(const CLinkSession&) = delete;

  // The object and its IShellLinkA; false after the message when either is missing.
  bool Create() {
    HResult result = win::kSOk;
    object = Os().ShellLinks().CreateLink(&result);
    if (object != nullptr) edit = object->QueryShellLink(&result);
    if (edit == nullptr) {
      outputs.showMessage(kCreateError);
      return false;
    }
    return true;
  }

  // Target, working folder and description, in this order; the setters' results are not
  // looked at. The icon when its file is there.
  void Fill(const std::string& target, const std::string& workingFolder,
            const std::string& description, const std::string& iconPath) {
    edit->SetPath(target);
    edit->SetWorkingDirectory(workingFolder);
    edit->SetDescription(description);
    if (!iconPath.empty() && iconPath.size() <= kPathLimit && Os().Files().Exists(iconPath))
      edit->SetIconLocation(iconPath, 0);
  }

  // The IPersistFile interface; false after the message when it is missing.
  bool OpenFile() {
    HResult result = win::kSOk;
    file = object->QueryPersistFile(&result);
    if (file == nullptr) {
      outputs.showMessage(kPersistError);
      return false;
    }
    return true;
  }

  // Writes the link to path (the detail line shows it when showPath); true when it was saved.
  bool Save(const std::string& path, bool showPath) {
    if (showPath) outputs.setDetailText(path);
    std::u16string wide;
    if (!Os().ShellLinks().AnsiToWide(path, kLinkPathUnits, &wide)) {
      outputs.showMessage(TooLongMessage(path));
      return false;
    }
    if (Failed(file->Save(wide, false))) {
      outputs.showMessage(kSaveError);
      return false;
    }
    return true;
  }

 private:
  const ShortcutOutputs& outputs;
  std::unique_ptr<IShellLinkObject> object;
  std::unique_ptr<IShellLinkEdit> edit;
  std::unique_ptr<IShellLinkFile> file;
};

// A target or working folder the link cannot hold ends the operation before COM is used.
bool FitsPaths(const std::string& target, const std::string& workingFolder,
               const ShortcutOutputs& outputs) {
  for (const std::string* path : {&target, &workingFolder}) {
    if (path->size() > kPathLimit) {
      outputs.showMessage(TooLongMessage(*path));
      return false;
    }
  }
  return true;
}

std::string IconPath(const std::string& workingFolder, const std::string& iconName) {
  return iconName.empty() ? std::string() : workingFolder + "\\" + iconName;
}

// Programs\folder\name.lnk, the folder made (one level) first; its result is not looked at
// (it usually exists). An empty folder name puts the link into Programs itself.
bool SaveStartMenuLink(CLinkSession& link, const std::string& programs, const std::string& folder,
                       const std::string& name, bool showPath) {
  std::string linkFolder = programs + "\\";
  if (!folder.empty()) {
    linkFolder += folder + "\\";
    Os().Files().CreateDirectory(linkFolder);
  }
  return link.Save(linkFolder + name + ".lnk", showPath);
}

void SaveDesktopLink(CLinkSession& link, const ShellFolderPaths& folders, const std::string& name,
                     const ShortcutOutputs& outputs, std::string* desktopShortcutPath) {
  if (!folders.desktop) {
    outputs.showMessage(NoFolderMessage("Desktop", "desktop"));
    return;
  }
  const std::string path = *folders.desktop + "\\" + name + ".lnk";
  if (link.Save(path, true)) *desktopShortcutPath = path;
}

}  // namespace

ShellFolderPaths ReadShellFolders(bool withDesktop) {
  ShellFolderPaths folders;
  IRegistry& registry = Os().Registry();
  static const char* const kLevels[] = {"software",       "Microsoft", "Windows",
                                        "CurrentVersion", "Explorer",  "Shell Folders"};
  RegKey key = win::kHkeyCurrentUser;
  bool opened = true;
  for (const char* level : kLevels) {
    RegKey child = 0;
    opened = registry.OpenKey(key, level, win::kKeyAllAccess, &child) == win::kErrorSuccess;
    if (key != win::kHkeyCurrentUser) registry.CloseKey(key);
    if (!opened) return folders;
    key = child;
  }
  if (withDesktop) folders.desktop = FolderValue(key, "Desktop");
  folders.programs = FolderValue(key, "Programs");
  registry.CloseKey(key);
  return folders;
}

namespace shortcuts {

void CreateProgramShortcuts(const std::string& iconName, const ShortcutOutputs& outputs,
                            std::string* desktopShortcutPath) {
  const SetupState& state = State();
  const std::string description = ReadIni(ini::ShortcutDescript1Shortcut);
  const std::string name = ReadIni(ini::ShortcutDescript2Shortcut);
  std::string menuFolder = ReadIni(ini::ShortcutMenuFolderShortcut);
  if (menuFolder.empty()) menuFolder = name;
  const std::string workingFolder = state.installDir + "\\bin";
  const std::string target = state.installDir + "\\" + ReadIni(ini::ExecFileShortcut);
  if (!FitsPaths(target, workingFolder, outputs)) return;

  CLinkSession link(outputs);
  if (!link.Create()) return;
  link.Fill(target, workingFolder, description, IconPath(workingFolder, iconName));
  if (!link.OpenFile()) return;
  const ShellFolderPaths folders = ReadShellFolders();
  // The one object is saved for both places, so both links carry the same fields.
  if (state.startMenuIcon) {
    if (folders.programs) {
      SaveStartMenuLink(link, *folders.programs, menuFolder, name, true);
    } else {
      outputs.showMessage(NoFolderMessage("Programs", "start menu"));
    }
  }
  if (state.desktopIcon) SaveDesktopLink(link, folders, name, outputs, desktopShortcutPath);
}

void CreateSecondShortcut(const std::string& iconName, const ShortcutOutputs& outputs,
                          std::string* desktopShortcutPath) {
  if (ReadIniNumber(ini::Shortcut2Create) == 0) return;
  const SetupState& state = State();
  const std::string description = ReadIni(ini::Shortcut2Descript1Shortcut);
  const std::string name = ReadIni(ini::Shortcut2Descript2Shortcut);
  const std::string workingFolder = state.installDir + "\\bin";
  const std::string target = state.installDir + "\\" + ReadIni(ini::ExecFile2Shortcut);
  if (!FitsPaths(target, workingFolder, outputs)) return;

  CLinkSession link(outputs);
  if (!link.Create()) return;
  link.Fill(target, workingFolder, description, IconPath(workingFolder, iconName));
  if (!link.OpenFile()) return;
  const ShellFolderPaths folders = ReadShellFolders();
  // The second program has a desktop link only; the start-menu choice is not looked at.
  if (state.desktopIcon) SaveDesktopLink(link, folders, name, outputs, desktopShortcutPath);
}

void CreateUninstallShortcut(const ShortcutOutputs& outputs) {
  const SetupState& state = State();
  const std::string menuFolder = ReadIni(ini::ShortcutMenuFolderShortcut);
  const std::string peDir = ReadIni(ini::PeDirUninstallShortcut);
  // Without PeDir the folder part is empty: the target has two backslashes in a row, which
  // the shell reads as one.
  const std::string workingFolder = state.installDir + "\\" + peDir;
  const std::string target = workingFolder + "\\Uninstall.exe";
  const std::string description = ("Locate at: " + target).substr(0, kUninstallDescription - 1);
  if (!FitsPaths(target, workingFolder, outputs)) return;

  CLinkSession link(outputs);
  if (!link.Create()) return;
  link.Fill(target, workingFolder, description, std::string());
  if (!link.OpenFile()) return;
  const ShellFolderPaths folders = ReadShellFolders(false);
  if (!state.startMenuIcon) return;
  if (!folders.programs) {
    outputs.showMessage(NoFolderMessage("Programs", "uninstall"));
    return;
  }
  // Directly in Programs when MenuFolder is empty; the detail line is left as it is.
  SaveStartMenuLink(link, *folders.programs, menuFolder, "Uninstall", false);
}

}  // namespace shortcuts

void CInstallingPage::CreateProgramShortcuts(const std::string& iconName) {
  const ShortcutOutputs outputs{[this](const std::string& text) { SetDetailText(text); },
                                [this](const std::string& text) { ShowStepMessage(text); }};
  shortcuts::CreateProgramShortcuts(iconName, outputs, &desktopShortcutPath);
}

void CInstallingPage::CreateSecondShortcut(const std::string& iconName) {
  const ShortcutOutputs outputs{[this](const std::string& text) { SetDetailText(text); },
                                [this](const std::string& text) { ShowStepMessage(text); }};
  shortcuts::CreateSecondShortcut(iconName, outputs, &desktopShortcutPath);
}

void CInstallingPage::CreateUninstallShortcut() {
  const ShortcutOutputs outputs{[this](const std::string& text) { SetDetailText(text); },
                                [this](const std::string& text) { ShowStepMessage(text); }};
  shortcuts::CreateUninstallShortcut(outputs);
}

}  // namespace setup
