// Loads version.dll by name, as any library would, optionally after the setup's start-up
// restriction. Exit code: 10 loaded from the probe's own folder, 11 from elsewhere, 1 not
// loaded, 2 the restriction failed, 64 bad arguments.
#include <cstring>

#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  if (std::strcmp(argv[1], "restrict") == 0) {
    if (!setup::win32::RestrictDllSearchPath()) return 2;
  } else if (std::strcmp(argv[1], "plain") != 0) {
    return 64;
  }
  HMODULE library = LoadLibraryA("version.dll");
  if (library == nullptr) return 1;

  char own[MAX_PATH], loaded[MAX_PATH];
  DWORD ownLength = GetModuleFileNameA(nullptr, own, MAX_PATH);
  DWORD loadedLength = GetModuleFileNameA(library, loaded, MAX_PATH);
  while (ownLength > 0 && own[ownLength - 1] != '\\') --ownLength;
  while (loadedLength > 0 && loaded[loadedLength - 1] != '\\') --loadedLength;
  const bool beside =
      ownLength == loadedLength && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, own, ownLength,
                                                  loaded, loadedLength) == CSTR_EQUAL;
  return beside ? 10 : 11;
}
