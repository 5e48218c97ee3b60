// <windows.h> and the common controls for the Win32 back end of the framework. The back end's
// members carry the plain names of the window calls (SendMessage, LoadString, ...), which the
// headers turn into macros; those macros are removed here, and every call below names its A or
// W function.
#pragma once

#include "platform/win32/WinApi.h"
// windows.h first: the common controls header needs its types.
#include <commctrl.h>

#undef CreateFontIndirect
#undef GetWindowText
#undef LoadBitmap
#undef LoadIcon
#undef LoadString
#undef PostMessage
#undef SendMessage
#undef SetWindowText
#undef TextOut

#include "framework/WindowTypes.h"

namespace setup::win32ui {

// Our handles are the system's, cast.
inline HWND ToHwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}
inline WindowHandle FromHwnd(HWND window) {
  return reinterpret_cast<WindowHandle>(window);
}
inline HGDIOBJ ToGdi(GdiHandle object) {
  return reinterpret_cast<HGDIOBJ>(object);
}
inline GdiHandle FromGdi(HGDIOBJ object) {
  return reinterpret_cast<GdiHandle>(object);
}
inline HICON ToHicon(IconHandle icon) {
  return reinterpret_cast<HICON>(icon);
}
inline HDC ToHdc(DcHandle dc) {
  return reinterpret_cast<HDC>(dc);
}

// The program's own module: the framework is linked into the executable, whose resources
// hold the templates, strings and pictures.
inline HINSTANCE ProgramModule() {
  return GetModuleHandleW(nullptr);
}

}  // namespace setup::win32ui
