// The scenario's world on the real windows of a running Setup.exe, seen from another
// process. Input is given as messages: a click is BM_CLICK, a combo choice CB_SETCURSEL with
// the CBN_SELCHANGE its parent would get, typing WM_SETTEXT. Messages that may start a modal
// loop in the setup (a click that opens a message box) are sent from a helper thread, so the
// driver goes on while the setup's loop runs; every other call waits until the setup has
// handled it. A folder is picked in the folder dialog by BFFM_SETSELECTIONA with the path
// written into the setup's memory, as walking the tree of another process would cost more.
//
// Screenshots. When a window line holds (or a message line found its box) and a folder for
// them is given, the driver writes the request file NN-ID.req (NN-message.req) there and
// waits until the runner script has put NN-ID.png beside it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "SetupWindows.h"
#include "scenario/ScenarioWorld.h"

namespace setup::driver {

class CWin32World final : public scenario::IScenarioWorld {
 public:
  CWin32World(CSetupWindows& windows, HANDLE process, std::wstring shotFolder)
      : windows(windows), process(process), shotFolder(std::move(shotFolder)) {}

  // A screenshot of the screen as it is, named by what it shows (a failure, say).
  void RequestShot(const std::string& name);

  uint64_t NowMs() override { return GetTickCount64(); }
  bool HasEnded() override;
  std::optional<scenario::MessageBoxView> ShownMessageBox() override;
  std::optional<scenario::TopView> Top() override;
  std::optional<scenario::ControlView> Control(int id) override;
  std::optional<std::string> SystemMenuItem(int command) override;
  // Wine keeps a menu in the process that made it: GetSystemMenu of another process's window
  // fails there.
  bool CanReadSystemMenu() override;
  void Click(int id) override;
  void SelectItem(int id, int index) override;
  void TypeText(int id, const std::string& text) override;
  void PressButton(scenario::Button button) override;
  void Close() override;
  void SystemCommand(int command) override;
  void PressKey(scenario::Key key) override;
  void PickFolder(const std::string& path) override;
  // A running process of the program at path, which is then ended.
  bool Launched(const std::string& path) override;
  void WindowHeld(const scenario::Line& line) override;

 private:
  HWND FindControl(int id) const;
  void SendInput(std::function<void()> work);
  // Lets the setup handle what was posted to it and paint.
  void Settle(DWORD pauseMs);

  CSetupWindows& windows;
  HANDLE process;
  std::wstring shotFolder;
  int shots = 0;
};

}  // namespace setup::driver
