// The Win32 back end of the framework: dialogs made by the system from the program's own
// numbered templates, the standard and common controls, GDI drawing, timers, message boxes
// and worker threads. Setup.exe installs it before its first window:
//
//   std::unique_ptr<setup::IWindowSystem> ui = setup::win32ui::CreateWindowSystem();
//   setup::SetWindowSystem(ui.get());
//
// The object must outlive every window and worker thread it made.
#pragma once

#include <memory>

#include "framework/WindowSystem.h"

namespace setup::win32ui {

std::unique_ptr<IWindowSystem> CreateWindowSystem();

}  // namespace setup::win32ui
