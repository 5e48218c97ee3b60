// The headless windows made from the program's own compiled resources.
#include <fstream>
#include <iterator>
#include <string>

#include "HeadlessFixture.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/headless/CompiledResources.h"
#include "resource.h"

namespace setup::test {
namespace {

// Loads the built resource binary into memory and drives the headless desktop from it instead of
// from hand-written templates. The fixture reads the bytes, parses them into a resource source,
// gives that to the desktop, and installs platform and desktop as the globals the framework uses.
// The tests then open a real dialog or ask the desktop for strings, bitmaps, icons and clips. Each
// test first asserts that the resources loaded, because a file that cannot be opened just yields
// an empty string.
std::string ReadCompiledResources() {
  std::ifstream in(SETUP_BINARY_DIR "/resources/setup.res", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CompiledResourcesTest : public ::testing::Test {
 protected:
  CompiledResourcesTest() : bytes(ReadCompiledResources()), program(bytes), desktop(program) {
    SetOs(&platform);
    SetWindowSystem(&desktop);
    desktop.SetUser(&user);
  }
  ~CompiledResourcesTest() override {
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  // Members are built in declaration order, so bytes must stay ahead of program, and program ahead
  // of desktop.
  std::string bytes;
  headless::CCompiledResources program;
  CTestPlatform platform;
  CHeadlessWindowSystem desktop;
  CScriptUser user;
};

TEST_F(CompiledResourcesTest, TheWizardFrameComesFromItsTemplate) {
  ASSERT_TRUE(program.IsLoaded()) << "setup.res missing or unreadable; build setup_resources";
  CDialog frame(IDD_SETUP_MAIN);
  headless::HeadlessWindow next, placeholder;
  CRect client;
  user.Then([&](CHeadlessWindowSystem& d) {
    const WindowHandle f = d.FindDialog(IDD_SETUP_MAIN);
    // The state is copied out while the dialog is open, because the checks below run after DoModal
    // has returned and the window is gone.
    next = *d.Find(d.FindControl(f, IDB_WIZARD_NEXT));
    placeholder = *d.Find(d.FindControl(f, IDC_PAGE_PLACEHOLDER));
    client = d.GetClientRect(f);
    d.Close(f);
    return true;
  });
  EXPECT_EQ(win::kIdCancel, frame.DoModal());
  EXPECT_EQ("&Next >", next.text);
  // (221, 215) 53 x 19 dialog units with 7 x 16 base units.
  EXPECT_EQ((CRect{387, 430, 387 + 93, 430 + 38}), next.rect);
  EXPECT_EQ((CRect{0, 0, 625, 484}), client);
  EXPECT_EQ(0u, placeholder.style & win::kWsVisible);
}

TEST_F(CompiledResourcesTest, StringsBitmapsIconsAndTheClipAreFound) {
  ASSERT_TRUE(program.IsLoaded()) << "setup.res missing or unreadable; build setup_resources";
  EXPECT_EQ(u"&About Installer...", desktop.LoadString(IDS_ABOUT_MENU, win::kLangEnglishUs));
  EXPECT_NE(u"", desktop.LoadString(IDS_LICENSE_FIRST, win::kLangChinesePrc));
  // An id without a string gives an empty string, not an error.
  EXPECT_EQ(u"", desktop.LoadString(4000, win::kLangEnglishUs));
  EXPECT_EQ((CSize{533, 63}), desktop.GetBitmapSize(desktop.LoadBitmap(IDBMP_HEADER_DISC)));
  EXPECT_NE(nullptr, desktop.LoadIcon(IDI_APP_ICON));
  EXPECT_TRUE(program.HasClip(IDR_INSTALL_AVI));
  EXPECT_FALSE(program.HasClip(IDR_INSTALL_AVI + 1));
}

}  // namespace
}  // namespace setup::test
