// The program icon steps of branded editions: the [Icon] pairs give programs in the installed
// bin folder new icons from icon files beside Setup.ini, either straight from those files
// ([OEM] Update 0) or through temporary icon files that keep the first three images (any other
// Update), which the shortcuts then take their icon from. With Update 1 the desktop link is
// afterwards pointed at the last icon file of the medium and the first two temporary icons go.
#include "install/ProgramIcons.h"

#include <functional>
#include <memory>

#include "icons/ExeIcon.h"
#include "icons/IconFile.h"
#include "install/DriverSteps.h"
#include "install/InstallingPage.h"
#include "payload/PackFormat.h"
#include "platform/Platform.h"
#include "platform/ShellLinks.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

namespace {

// The images a temporary icon keeps.
constexpr uint32_t kTempIconImages = 3;
// The pause before a program file is updated from the icon just written.
constexpr uint32_t kWriteSettleMs = 100;
// The link's target and description buffers; the caller's buffer holds one character less.
constexpr size_t kLinkTextCapacity = win::kMaxPath;
// The UTF-16 buffer of the link path for Load and Save, the terminator included.
constexpr size_t kLinkPathUnits = win::kMaxPath;

// One [Icon] pair, with the paths the steps use.
struct IconPair {
  // Both names are plain relative names inside their folders: a medium cannot send the copy
  // or the update anywhere else.
  bool usable = false;
  std::string program;     // installDir\bin\ObjectFile
  std::string iconSource;  // setupDir\ObjectIcon
  std::string iconCopy;    // installDir\bin\ObjectIcon
};

std::string BinFolder() {
  return State().installDir + "\\bin";
}

// A name from the medium is taken only when it stays inside its folder; an empty one names the
// folder itself, and one with "..", a drive or a leading backslash another place.
bool IsPlainName(const std::string& name) {
  return pack::UnsafeNameReason(name) == nullptr;
}

IconPair ReadIconPair(int n) {
  const std::string objectFile = ReadIni(ini::IconObjectFileReplace, n);
  const std::string objectIcon = ReadIni(ini::IconObjectIconReplace, n);
  IconPair pair;
  const bool iconUsable = IsPlainName(objectIcon);
  pair.usable = iconUsable && IsPlainName(objectFile);
  if (iconUsable) {
    pair.iconSource = State().setupDir + "\\" + objectIcon;
    pair.iconCopy = BinFolder() + "\\" + objectIcon;
  }
  if (pair.usable) pair.program = BinFolder() + "\\" + objectFile;
  return pair;
}

// The pairs the steps visit: a negative count has none, and one beyond the file's pairs ends
// after a run of absent ones.
int IconCount() {
  return IniMembersToVisit(ReadIniCount(ini::IconNumber),
                           {&ini::IconObjectFile, &ini::IconObjectIcon});
}

std::string TempIconPath(int n) {
  return BinFolder() + "\\temp" + std::to_string(n) + ".ico";
}

}  // namespace

namespace programicons {

void ApplyProgramIcons(const std::function<bool()>& stopRequested) {
  const int count = IconCount();
  for (int n = 1; n <= count && !stopRequested(); ++n) {
    const IconPair pair = ReadIconPair(n);
    if (!pair.usable) continue;
    // The copy beside the programs is what the shortcuts' [Shortcut] Ico names.
    Os().Files().CopyFile(pair.iconSource, pair.iconCopy, false);
    if (drivers::FileExists(pair.iconSource)) ReplaceExeIcon(pair.iconSource, pair.program);
  }
}

std::string ApplyProgramIconsViaTemp(const std::function<bool()>& stopRequested) {
  const int count = IconCount();
  std::string shortcutIconSource;
  for (int n = 1; n <= count && !stopRequested(); ++n) {
    const IconPair pair = ReadIconPair(n);
    // The last pair's source, whether it is there or not; a refused name gives none.
    shortcutIconSource = pair.iconSource;
    if (!pair.usable || !drivers::FileExists(pair.iconSource)) continue;
    CIconFile iconFile;
    std::unique_ptr<IconResource> resource = iconFile.ReadIconFile(pair.iconSource);
    // The reader has told the user why.
    if (resource == nullptr) continue;
    const uint32_t imageCount = resource->imageCount;
    if (resource->imageCount > kTempIconImages - 1) resource->imageCount = kTempIconImages;
    const std::string tempIcon = TempIconPath(n);
    iconFile.WriteIconFile(*resource, tempIcon);
    resource->imageCount = imageCount;
    Os().System().Sleep(kWriteSettleMs);
    ReplaceExeIcon(tempIcon, pair.program);
    iconFile.FreeIconResource(std::move(resource));
  }
  return shortcutIconSource;
}

HResult SetShortcutIcon(const std::string& shortcutPath, const std::string& iconPath,
                        std::string* target) {
  target->clear();
  IShellLinks& links = Os().ShellLinks();
  HResult result = win::kEFail;
  // Declared in their order of creation, so that they are released file face first, then the
  // link face, then the object.
  std::unique_ptr<IShellLinkObject> object = links.CreateLink(&result);
  if (object == nullptr) return result;
  std::unique_ptr<IShellLinkEdit> link = object->QueryShellLink(&result);
  if (link == nullptr) return result;
  std::unique_ptr<IShellLinkFile> file = object->QueryPersistFile(&result);
  if (file == nullptr) return result;
  std::u16string widePath;
  if (!links.AnsiToWide(shortcutPath, kLinkPathUnits, &widePath)) return win::kEFail;
  result = file->Load(widePath, win::kStgmRead);
  if (Failed(result)) return result;
  result = link->Resolve(win::kSlrUpdate);
  if (Failed(result)) return result;
  std::string path;
  result = link->GetPath(kLinkTextCapacity, win::kSlgpRawPath, &path);
  if (Failed(result)) return result;
  std::string description;
  result = link->GetDescription(kLinkTextCapacity, &description);
  if (Failed(result)) return result;
  *target = path.substr(0, kLinkTextCapacity - 1);
  link->SetIconLocation(iconPath, 0);
  return file->Save(widePath, false);
}

void DeleteTempIcons() {
  // temp3.ico and later stay: only the first two are removed.
  Os().Files().DeleteFile(TempIconPath(1));
  Os().Files().DeleteFile(TempIconPath(2));
}

}  // namespace programicons

// Between pairs the steps stop for a frame that is going away: a reader's message box would
// otherwise wait on a frame that waits for this thread.
void CInstallingPage::ApplyProgramIcons() {
  programicons::ApplyProgramIcons([this] { return StopRequested(); });
}

std::string CInstallingPage::ApplyProgramIconsViaTemp() {
  return programicons::ApplyProgramIconsViaTemp([this] { return StopRequested(); });
}

void CInstallingPage::SetShortcutIcon(const std::string& shortcutPath,
                                      const std::string& iconSource, std::string* buffer) {
  // The sequence looks at neither the result nor the target.
  programicons::SetShortcutIcon(shortcutPath, iconSource, buffer);
}

void CInstallingPage::DeleteTempIcons() {
  programicons::DeleteTempIcons();
}

}  // namespace setup
