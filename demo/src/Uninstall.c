/* The demo's uninstaller: it removes nothing and says so, with the folder to delete by hand. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  wchar_t folder[MAX_PATH];
  wchar_t text[MAX_PATH + 200];
  wchar_t* slash;
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  if (GetModuleFileNameW(NULL, folder, MAX_PATH) == 0) folder[0] = L'\0';
  /* The program lies in the bin folder of the installation folder. */
  for (int level = 0; level < 2; ++level) {
    slash = wcsrchr(folder, L'\\');
    if (slash != NULL) *slash = L'\0';
  }
  wsprintfW(text,
            L"The Demo Programmer demo has no real uninstaller.\r\n\r\n"
            L"To remove it, delete the folder %s and its shortcuts.",
            folder);
  MessageBoxW(NULL, text, L"Uninstall Demo Programmer", MB_OK | MB_ICONINFORMATION);
  return 0;
}
