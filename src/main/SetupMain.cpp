// Setup.exe: the setup on the real Windows API.
#include "app/StartupUi.h"
#include "framework/WindowSystem.h"
#include "framework/win32/Win32WindowSystem.h"
#include "platform/win32/Win32Platform.h"

int main() {
  // Before anything can load a DLL by name: a medium is often run from a download folder,
  // where a planted DLL must never be picked up.
  setup::win32::RestrictDllSearchPath();

  auto platform = setup::win32::CreatePlatform();
  setup::SetOs(platform.get());
  auto windows = setup::win32ui::CreateWindowSystem();
  setup::SetWindowSystem(windows.get());

  setup::CSetupWinApp app;
  return app.Run();
}
