// Errors raised by handlers: reported in a message box with the stop icon, the window lives on.
#include <string>

#include "HeadlessFixture.h"
#include "framework/Dialog.h"
#include "framework/Exceptions.h"

namespace setup::test {
namespace {

// Throws from a dialog's start-up code and from its timer handler, and checks that each error
// turns into one message box while the dialog keeps running. The box appears inside DoModal, so
// its answer is queued before the run, and a user step waits for the box before it cancels the
// dialog. A second test shows an application message box from within a step and checks its answer,
// caption and owner.
class CFailingDlg : public CDialog {
 public:
  CFailingDlg() : CDialog(kModalDlg) {}
  bool failInInit = false;
  int ticks = 0;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Thrown before SetTimer, so in this case no tick follows and the box count rises by exactly
    // one.
    if (failInInit) throw CZipException(-103);
    SetTimer(1, 100);
    return true;
  }

 private:
  void OnTick(uintptr_t) {
    ++ticks;
    // The timer must stop before the throw, otherwise each further tick would raise another error
    // and another box.
    KillTimer(1);
    throw CFileException(CFileException::fileNotFound, win::kErrorFileNotFound,
                         "C:\\Media\\Disk1.zip");
  }
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CFailingDlg, CDialog)
MapTimer<&CFailingDlg::OnTick>(),
    END_MESSAGE_TABLE(CFailingDlg, CDialog)

        TEST_F(HeadlessTest, AnErrorInAHandlerIsReportedWithTheStopIconAndTheWindowLivesOn) {
  struct Case {
    bool failInInit;
    std::string text;
  };
  const Case cases[] = {{false, "C:\\Media\\Disk1.zip was not found."},
                        {true, "Internal application error."}};
  for (const Case& c : cases) {
    // The desktop keeps its boxes across the passes of the loop, so each pass counts from where it
    // started.
    const size_t before = desktop.MessageBoxes().size();
    CFailingDlg dlg;
    dlg.failInInit = c.failInInit;
    user.AnswerNext(win::kIdOk);
    user.Then([&](CHeadlessWindowSystem& d) {
      if (d.MessageBoxes().size() == before) return false;  // waits for the tick
      EXPECT_TRUE(d.IsShown(d.FindDialog(kModalDlg)));
      d.Click(Control(kModalDlg, win::kIdCancel));
      return true;
    });
    EXPECT_EQ(win::kIdCancel, dlg.DoModal());
    ASSERT_EQ(before + 1, desktop.MessageBoxes().size());
    const MessageBoxRecord box = desktop.MessageBoxes().back();
    // The test platform's module path ends in Setup.exe, which gives "Setup".
    EXPECT_EQ("Setup", box.caption) << "the title is the executable's base name";
    EXPECT_EQ(c.text, box.text);
    EXPECT_EQ(win::kMbOk | win::kMbIconStop, box.style);
    EXPECT_EQ(win::kIdOk, box.answer);
    EXPECT_EQ(c.failInInit ? 0 : 1, dlg.ticks);
  }
}

TEST_F(HeadlessTest, ApplicationMessageBoxesAreOwnedByTheMainWindow) {
  CDialog dlg(kModalDlg);
  app.SetMainWnd(&dlg);
  user.AnswerNext(win::kIdNo);
  user.Then([&](CHeadlessWindowSystem& d) {
    EXPECT_EQ(win::kIdNo, app.MessageBox("Are you sure you want to exit?",
                                         win::kMbYesNo | win::kMbIconInformation));
    d.PressKey(win::kVkEscape);
    return true;
  });
  dlg.DoModal();
  // dlg is a local while app belongs to the fixture, so the pointer is cleared before dlg goes out
  // of scope.
  app.SetMainWnd(nullptr);
  ASSERT_EQ(1u, user.seen.size());
  EXPECT_EQ("Setup", user.seen[0].caption);
  EXPECT_EQ("Are you sure you want to exit?", user.seen[0].text);
  EXPECT_NE(nullptr, user.seen[0].owner);
}

}  // namespace
}  // namespace setup::test
