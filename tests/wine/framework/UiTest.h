// The fixture of the Win32 back-end tests: the real platform and window system installed for
// one test, the common controls registered. The test program links the setup's resources,
// so the templates, strings, pictures and the version-6 manifest are the real ones.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/WindowSystem.h"
#include "framework/Wnd.h"
#include "framework/win32/Win32UiApi.h"
#include "framework/win32/Win32WindowSystem.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"

namespace setup::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOs(platform.get());
    SetWindowSystem(ui.get());
    ui->InitControls();
  }
  void TearDown() override {
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  std::unique_ptr<IWindowSystem> ui = win32ui::CreateWindowSystem();
};

inline HWND Hwnd(const CWnd& window) {
  return reinterpret_cast<HWND>(window.GetSafeHwnd());
}

// Whether the program runs on Wine, for the checks that mark a known gap of Wine.
inline bool OnWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Messages of the tests' own.
constexpr uint32_t kWmTest = WM_APP + 1;
constexpr uint32_t kWmTestOther = WM_APP + 2;
constexpr uint32_t kWmTestNobody = WM_APP + 3;

}  // namespace setup::test
