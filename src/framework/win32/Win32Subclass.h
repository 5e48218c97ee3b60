// Windows the system made, subclassed by an object of ours (IWindowSystem::SubclassWindow): the
// object's message table comes first, the window's own procedure gets the rest.
#pragma once

#include "framework/Wnd.h"
#include "framework/win32/Win32UiApi.h"

namespace setup::win32ui {

// Replaces the window's procedure; false for one of our dialogs, a window already subclassed
// here, or a window of another process.
bool Subclass(HWND window, CWnd& object);

// The procedure the window had before it was subclassed, null when it is not.
WNDPROC OriginalProcedure(HWND window);

}  // namespace setup::win32ui
