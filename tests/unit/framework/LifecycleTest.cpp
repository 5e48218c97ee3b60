// The shared lifecycle cases on the headless back end, with the program's own compiled
// templates, as the Win32 tests run them under Wine.
#include <fstream>
#include <iterator>
#include <string>

#include "HeadlessFixture.h"
#include "common/LifecycleCases.h"
#include "framework/headless/CompiledResources.h"

namespace setup::test {
namespace {

std::string ReadCompiledResources() {
  std::ifstream in(SETUP_BINARY_DIR "/resources/setup.res", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LifecycleTest : public ::testing::TestWithParam<lifecycle::Case> {
 protected:
  LifecycleTest() : bytes(ReadCompiledResources()), program(bytes), desktop(program) {
    SetOs(&platform);
    SetWindowSystem(&desktop);
    desktop.SetUser(&user);
  }
  ~LifecycleTest() override {
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  std::string bytes;
  headless::CCompiledResources program;
  CTestPlatform platform;
  CHeadlessWindowSystem desktop;
  CScriptUser user;  // no steps: the cases drive themselves by posted messages
};

TEST_P(LifecycleTest, MessagesArriveAsOnWin32) {
  ASSERT_TRUE(program.IsLoaded()) << "setup.res missing or unreadable; build setup_resources";
  EXPECT_TRUE(lifecycle::RunsAsExpected(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest, ::testing::ValuesIn(lifecycle::Cases()),
                         lifecycle::CaseName);

}  // namespace
}  // namespace setup::test
