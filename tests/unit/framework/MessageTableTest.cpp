// The message table: the class's own entries first, then its base's, then nothing (the back
// end's default).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Dialog.h"

namespace setup::test {
namespace {

// Two window classes, one derived from the other, map overlapping command ids, and their handlers
// add a line to calls so that a test can tell which entry a message reached. The tests pass
// messages straight to Dispatch, with no message loop in between. Its optional result is the
// second thing they read: a value means that an entry handled the message, no value that none
// matched or that the handler declined.
class CBaseWnd : public CWnd {
 public:
  std::vector<std::string> calls;

 protected:
  void OnBaseOnly() { calls.push_back("base only"); }
  void OnShared() { calls.push_back("base shared"); }
  // The returned bool decides whether the message counts as handled. Command 16 gives true;
  // win::kScClose, 61536, gives false, so Dispatch returns no value although the handler ran and
  // recorded its call.
  bool OnSys(uint32_t command, LParam) {
    calls.push_back("base sys " + std::to_string(command));
    return command == 16;
  }
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CBaseWnd, CWnd)
MapCommand<&CBaseWnd::OnBaseOnly>(10), MapCommand<&CBaseWnd::OnShared>(20),
    MapSysCommand<&CBaseWnd::OnSys>(),
    END_MESSAGE_TABLE(CBaseWnd, CWnd)

        class CDerivedWnd : public CBaseWnd {
 private:
  // This hides the base's handler and does not override it, as that one is not virtual. Only the
  // entry for id 20 in the derived table makes this one run.
  void OnShared() { calls.push_back("derived shared"); }
  void OnSelChange() { calls.push_back("derived selchange"); }
  LResult OnUser(WParam w, LParam l) { return static_cast<LResult>(w) + l; }
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CDerivedWnd, CBaseWnd)
MapCommand<&CDerivedWnd::OnShared>(20),
    MapControl<&CDerivedWnd::OnSelChange>(win::kCbnSelChange, 20),
    MapMessage<&CDerivedWnd::OnUser>(win::kWmUser + 7),
    END_MESSAGE_TABLE(CDerivedWnd, CBaseWnd)

        Message Command(int id, uint32_t code = win::kBnClicked) {
  // The id takes the low word of wParam and the notification code the high word: id 20 with code 1
  // gives 0x10014.
  return {win::kWmCommand, MakeLong(static_cast<uint16_t>(id), static_cast<uint16_t>(code)), 0};
}

TEST(MessageTable, DerivedEntriesComeFirstThenTheBase) {
  struct Case {
    Message message;
    bool handled;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {Command(20), true, {"derived shared"}},
      {Command(10), true, {"base only"}},
      {Command(20, win::kCbnSelChange), true, {"derived selchange"}},
      {Command(10, win::kCbnSelChange), false, {}},  // same id, other notification
      {Command(30), false, {}},
      {{win::kWmSysCommand, 16, 0}, true, {"base sys 16"}},
      {{win::kWmSysCommand, win::kScClose, 0}, false, {"base sys 61536"}},  // declined
      {{win::kWmPaint, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    // A new window for each case, since calls would otherwise still hold the lines of the case
    // before.
    CDerivedWnd wnd;
    const std::optional<LResult> result = wnd.Dispatch(c.message);
    EXPECT_EQ(c.handled, result.has_value())
        << "message " << c.message.message << " wParam " << c.message.wParam;
    EXPECT_EQ(c.calls, wnd.calls) << "message " << c.message.message << " wParam "
                                  << c.message.wParam;
  }
}

TEST(MessageTable, AHandlerReturnsItsResult) {
  CDerivedWnd wnd;
  EXPECT_EQ(std::optional<LResult>(12), wnd.Dispatch({win::kWmUser + 7, 5, 7}));
}

TEST(MessageTable, TheBaseAloneDoesNotSeeTheDerivedEntries) {
  CBaseWnd wnd;
  EXPECT_FALSE(wnd.Dispatch(Command(20, win::kCbnSelChange)).has_value());
  EXPECT_TRUE(wnd.Dispatch(Command(20)).has_value());
  EXPECT_EQ(std::vector<std::string>{"base shared"}, wnd.calls);
}

}  // namespace
}  // namespace setup::test
