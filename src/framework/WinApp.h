// The application object: one per process, whose initialisation routine runs the whole
// program. It knows the main window (the owner of the application's message boxes) and the
// application's title, the executable's base name, which captions every message box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WinConstants.h"

namespace setup {

class CException;
class CWnd;

class CWinApp {
 public:
  // The newest application object is the current one (CurrentApp).
  CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // Runs the program; returning false ends it.
  virtual bool InitInstance() = 0;
  // Runs InitInstance and returns the process's exit code.
  int Run();

  CWnd* GetMainWnd() const { return mainWnd; }
  void SetMainWnd(CWnd* window) { mainWnd = window; }

  // The executable's file name without its folder and its extension.
  const std::string& GetTitle();

  // A modal message box captioned with the title and owned by the main window (when it still
  // has a window); returns the button pressed.
  int MessageBox(std::string_view text, uint32_t style = win::kMbOk);
  int MessageBox(std::u16string_view text, uint32_t style = win::kMbOk);
  // The same with a caption of ANSI text (a file path, say), converted with the ANSI code page.
  int MessageBox(std::u16string_view text, std::string_view caption, uint32_t style);

 private:
  CWnd* mainWnd = nullptr;
  std::string title;
  CWinApp* previous = nullptr;
};

// The application object, or null before one exists.
CWinApp* CurrentApp();

// The report of an error that reached a window's message dispatch: a message box with the
// stop icon and the error's text, through the application object (its title and main window)
// or, without one, unowned and without caption.
void ReportError(const CException& error);

// The title CWinApp derives from a module path: "C:\x\Setup.exe" gives "Setup".
std::string AppTitleFromModulePath(std::string_view modulePath);

}  // namespace setup
