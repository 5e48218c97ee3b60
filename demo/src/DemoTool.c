/* The second program of the demo: a device tool that finds no programmer, as there is none. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  MessageBoxW(NULL,
              L"Demo Programmer device tool\r\n\r\nNo programmer is connected: this is a demo.",
              L"Demo Tool", MB_OK | MB_ICONINFORMATION);
  return 0;
}
