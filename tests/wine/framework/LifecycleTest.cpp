// The shared lifecycle cases on real windows, as the headless tests run them.
#include "UiTest.h"
#include "common/LifecycleCases.h"

namespace setup::test {
namespace {

class LifecycleTest : public UiTest, public ::testing::WithParamInterface<lifecycle::Case> {};

TEST_P(LifecycleTest, MessagesArriveAsTheHeadlessBackEndDeliversThem) {
  EXPECT_TRUE(lifecycle::RunsAsExpected(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest, ::testing::ValuesIn(lifecycle::Cases()),
                         lifecycle::CaseName);

}  // namespace
}  // namespace setup::test
