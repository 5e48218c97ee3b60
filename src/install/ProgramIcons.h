// The program icon steps of branded editions apart from the page that runs them: the page's
// members (ApplyProgramIcons, ApplyProgramIconsViaTemp, SetShortcutIcon, DeleteTempIcons) pass
// in the frame's stop request and drop the shortcut step's result.
//
// Safe choices beyond the plain sequence of steps:
// - An [Icon] ObjectFile or ObjectIcon value that is empty, absolute, names a drive or climbs
//   out of its folder with ".." makes its pair do nothing: no copy, no temporary icon, no
//   update. A refused ObjectIcon of the last pair leaves no icon path for the desktop link.
// - A shortcut path that does not fit the link's 260 UTF-16 units changes no link.
// - The steps stop between pairs once the frame is going away.
#pragma once

#include <functional>
#include <string>

#include "platform/ShellLinks.h"

namespace setup::programicons {

// [OEM] Update 0: each pair's icon file is copied into installDir\bin and, when it is there,
// written into its program.
void ApplyProgramIcons(const std::function<bool()>& stopRequested);
// Any other Update: each pair's icon file becomes installDir\bin\temp<n>.ico with at most its
// first three images, which is written into its program. Returns the last pair's icon file in
// setupDir, whether it is there or not (shortcutIconSource); empty without pairs.
std::string ApplyProgramIconsViaTemp(const std::function<bool()>& stopRequested);

// Loads the link at shortcutPath, resolves it, reads its target (into *target, at most 259
// characters) and description, points its icon at iconPath (index 0) and saves it in place.
// The first failure ends the step with its result and leaves the link as it was; otherwise
// the result is Save's. Needs COM on the calling thread.
HResult SetShortcutIcon(const std::string& shortcutPath, const std::string& iconPath,
                        std::string* target);

// Deletes installDir\bin\temp1.ico and temp2.ico; later ones stay.
void DeleteTempIcons();

}  // namespace setup::programicons
