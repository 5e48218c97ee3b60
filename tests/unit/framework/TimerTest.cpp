// Timers on the virtual clock, and Sleep moving it.
#include <vector>

#include "HeadlessFixture.h"
#include "framework/Dialog.h"

namespace setup::test {
namespace {

// A modal dialog sets a 100 ms timer, records the virtual time and the id of each tick, and ends
// itself after endAfter ticks. The tests read the records once DoModal has returned. The clock
// belongs to the headless window system, so ticks have exact times; it moves on when the dialog
// has nothing to do or when a handler sleeps.
class CTimerDlg : public CDialog {
 public:
  CTimerDlg() : CDialog(kModalDlg) {}
  std::vector<uint64_t> ticks;
  std::vector<uintptr_t> ids;
  uint32_t sleepInTick = 0;
  size_t endAfter = 3;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, 100);
    return true;
  }

 private:
  void OnTick(uintptr_t id) {
    // The time is read before the sleep below, so it is the time at which the tick arrived. The
    // cast needs a headless window system to be installed.
    ticks.push_back(static_cast<CHeadlessWindowSystem&>(WindowSystem()).Now());
    ids.push_back(id);
    if (sleepInTick != 0) Os().System().Sleep(sleepInTick);
    if (ticks.size() == endAfter) {
      KillTimer(1);
      EndDialog(win::kIdOk);
    }
  }
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CTimerDlg, CDialog)
MapTimer<&CTimerDlg::OnTick>(), END_MESSAGE_TABLE(CTimerDlg, CDialog)

                                    TEST_F(HeadlessTest, ATimerFiresWhenTheVirtualClockReachesIt) {
  struct Case {
    uint32_t sleep;
    std::vector<uint64_t> ticks;
  };
  // The next tick counts from the retrieval of the last; a sleep in the handler moves the
  // clock, and a tick that fell due meanwhile comes at once.
  const Case cases[] = {{0, {100, 200, 300}}, {10, {100, 200, 300}}, {250, {100, 350, 600}}};
  for (const Case& c : cases) {
    // Each case gets its own window system, whose clock starts at 0; the expected times are
    // absolute.
    CHeadlessWindowSystem clockDesktop(resources);
    SetWindowSystem(&clockDesktop);
    clockDesktop.SetUser(&user);
    platform.sleepHook = [&](uint32_t ms) { clockDesktop.Sleep(ms); };
    CTimerDlg dlg;
    dlg.sleepInTick = c.sleep;
    EXPECT_EQ(win::kIdOk, dlg.DoModal());
    EXPECT_EQ(c.ticks, dlg.ticks) << "sleep " << c.sleep;
    EXPECT_EQ(std::vector<uintptr_t>(3, 1), dlg.ids);
    // The fixture's desktop goes back in before clockDesktop is destroyed at the end of this pass.
    SetWindowSystem(&desktop);
  }
}

TEST_F(HeadlessTest, TheUserActsBeforeATimerThatIsNotDueYet) {
  CTimerDlg dlg;
  user.Then([&](CHeadlessWindowSystem& d) {
    EXPECT_EQ(0u, d.Now());
    d.Click(Control(kModalDlg, win::kIdCancel));
    return true;
  });
  EXPECT_EQ(win::kIdCancel, dlg.DoModal());
  EXPECT_TRUE(dlg.ticks.empty());
}

TEST_F(HeadlessTest, TimeWithoutTimersPassesInSteps) {
  CDialog dlg(kModalDlg);
  std::vector<uint64_t> asked;
  user.Then([&](CHeadlessWindowSystem& d) {
    asked.push_back(d.Now());
    // Returning false says that the user did nothing, and the clock moves on by 100 before the
    // next question.
    if (asked.size() < 3) return false;
    d.PressKey(win::kVkEscape);
    return true;
  });
  EXPECT_EQ(win::kIdCancel, dlg.DoModal());
  EXPECT_EQ(std::vector<uint64_t>({0, 100, 200}), asked);
}

}  // namespace
}  // namespace setup::test
