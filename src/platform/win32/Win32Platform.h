// The platform on the real Win32 API.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace setup::win32 {

// Restricts the DLL search path of the process to the system folder, so that a DLL planted
// beside Setup.exe (in a download folder, say) is never loaded. Looked up at run time because
// older systems lack the call; returns whether the restriction is in force.
bool RestrictDllSearchPath();

std::unique_ptr<IPlatform> CreatePlatform();

}  // namespace setup::win32
