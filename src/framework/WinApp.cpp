/*
 * Keeps track of the current application object and shows message boxes on its behalf.
 * Construction and destruction maintain a chain of objects through previous, with the newest in
 * currentApp. The message boxes take their owner from the main window and, unless given a caption,
 * their title from the module path; ReportError uses them when an application object exists.
 */
#include "framework/WinApp.h"

#include "framework/Exceptions.h"
#include "framework/WindowSystem.h"
#include "framework/Wnd.h"
#include "platform/Platform.h"

namespace setup {
namespace {
CWinApp* currentApp = nullptr;
}

CWinApp* CurrentApp() {
  return currentApp;
}

CWinApp::CWinApp() : previous(currentApp) {
  currentApp = this;
}

CWinApp::~CWinApp() {
  // An object that is no longer the current one leaves the pointer alone.
  if (currentApp == this) currentApp = previous;
}

int CWinApp::Run() {
  // The result is ignored: the exit code is 0 whether InitInstance returns true or false.
  InitInstance();
  return 0;
}

std::string AppTitleFromModulePath(std::string_view modulePath) {
  const size_t slash = modulePath.find_last_of("\\/:");
  std::string_view name =
      slash == std::string_view::npos ? modulePath : modulePath.substr(slash + 1);
  // Only the last extension goes, and the search is confined to the file name, so a dot in a
  // folder name does no harm: "C:\a.b\tool.v2.exe" gives "tool.v2".
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

const std::string& CWinApp::GetTitle() {
  // Computed on first use and kept, so later calls return the same string.
  if (title.empty()) title = AppTitleFromModulePath(Os().Paths().ModuleFileName(win::kMaxPath));
  return title;
}

namespace {
WindowHandle MainWindowHandle(const CWinApp& app) {
  CWnd* main = app.GetMainWnd();
  // The window object can outlive its window; a null owner then leaves the box unowned.
  if (main == nullptr || !main->IsWindow()) return nullptr;
  return main->GetSafeHwnd();
}

std::u16string Widen(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}
}  // namespace

int CWinApp::MessageBox(std::string_view text, uint32_t style) {
  return WindowSystem().MessageBox(MainWindowHandle(*this), text, GetTitle(), style);
}

int CWinApp::MessageBox(std::u16string_view text, uint32_t style) {
  // The title is the executable's name: plain ASCII in every build of this program.
  return WindowSystem().MessageBoxWide(MainWindowHandle(*this), text, Widen(GetTitle()), style);
}

int CWinApp::MessageBox(std::u16string_view text, std::string_view caption, uint32_t style) {
  // MultiByteToWideChar makes at most one UTF-16 unit of each byte, so this capacity always
  // fits; the plain widening is for a platform that has no conversion.
  const std::string ansi(caption);
  std::u16string wide;
  if (!Os().ShellLinks().AnsiToWide(ansi, ansi.size() + 1, &wide)) wide = Widen(ansi);
  return WindowSystem().MessageBoxWide(MainWindowHandle(*this), text, wide, style);
}

void ReportError(const CException& error) {
  const uint32_t style = win::kMbOk | win::kMbIconStop;
  if (CWinApp* app = CurrentApp()) {
    app->MessageBox(error.GetErrorMessage(), style);
  } else {
    WindowSystem().MessageBox(nullptr, error.GetErrorMessage(), "", style);
  }
}

}  // namespace setup
