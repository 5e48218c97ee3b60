// <windows.h> for the Win32 back ends. The interfaces of the platform seam use plain names
// (CopyFile, DeleteFile, ...) that the header turns into macros; those macros are removed here
// so that the names keep meaning our own members, and every call below names its A function.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell header needs its types.
#include <shellapi.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef ExitWindows
#undef GetCurrentDirectory
#undef GetDiskFreeSpace
#undef MessageBox
#undef MoveFile
#undef SetCurrentDirectory
