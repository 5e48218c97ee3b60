// Setup.exe: the setup on the real Windows API.
#include "app/SetupApp.h"
#include "platform/WinConstants.h"
#include "platform/win32/Win32Platform.h"

namespace {

// The windows of the setup arrive with the dialog framework; until then every modal run is
// answered as if the user cancelled it.
class CancelledUi final : public setup::IStartupUi {
 public:
  void InitFramework() override {}
  int RunLanguageDialog() override { return setup::win::kIdCancel; }
  int RunPrepareDialog() override { return setup::win::kIdCancel; }
  int RunWizard(const std::vector<int>&) override { return setup::win::kIdCancel; }
  int MessageBox(const std::string&, uint32_t) override { return setup::win::kIdOk; }
};

}  // namespace

int main() {
  setup::win32::RestrictDllSearchPath();
  auto platform = setup::win32::CreatePlatform();
  setup::SetOs(platform.get());
  CancelledUi ui;
  setup::CSetupApp app(ui);
  app.InitInstance();
  return 0;
}
