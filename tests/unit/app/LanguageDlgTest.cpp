// The language dialog as the user meets it: the list from [Language], the choice stored in
// languageIndex, OK and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "app/LanguageDlg.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;

// Steps must be queued before the dialog opens, because DoModal blocks and the modal loop plays
// them. What the first step sees is kept in items and selection for the checks after Run returns.
class LanguageDlgTest : public WizardTest {
 protected:
  WindowHandle Dialog() { return Desktop().FindDialog(IDD_LANGUAGE); }
  WindowHandle Combo() { return Control(Dialog(), IDC_LANGUAGE_COMBO); }

  // Runs the dialog: the user looks at the list, makes the choices given in order and then
  // presses the button.
  int Run(const std::vector<int>& choices, int button) {
    // Taken before any choice, so selection is the entry the dialog itself preselected.
    user.Then([this](CHeadlessWindowSystem& d) {
      const headless::HeadlessWindow* combo = d.Find(Combo());
      ASSERT_NE(nullptr, combo);
      items = combo->items;
      selection = combo->curSel;
    });
    for (int choice : choices) {
      user.Then([this, choice](CHeadlessWindowSystem& d) { d.SelectComboItem(Combo(), choice); });
    }
    user.Then([this, button](CHeadlessWindowSystem& d) {
      // Cancel is played as the Escape key; the button and the window's close have their own steps
      // in the last test.
      if (button == win::kIdCancel) {
        d.PressKey(win::kVkEscape);
      } else {
        d.Click(Control(Dialog(), button));
      }
    });
    CLanguageDlg dialog;
    return static_cast<int>(dialog.DoModal());
  }

  std::vector<std::string> items;
  // Neither a valid index nor the -1 of a combo box without a selection, so a snapshot that did
  // not run cannot pass for one.
  int selection = -2;
};

TEST_F(LanguageDlgTest, WithoutALanguageSectionOffersEnglish) {
  WriteSetupIni("[Software]\nVersion=x\n");
  EXPECT_EQ(win::kIdOk, Run({}, win::kIdOk));
  EXPECT_EQ(std::vector<std::string>{"English"}, items);
  EXPECT_EQ(0, selection);
  EXPECT_EQ(0, State().languageIndex);
}

TEST_F(LanguageDlgTest, MissingDescriptionIsAnEmptyEntryThatCanBeChosen) {
  WriteSetupIni("[Language]\nNumber=3\nDescrip1=English\nDescrip2=Chinese\n");
  // Choices count from 0: 2 is the third entry, the one Number=3 promises but no Descrip3 names.
  EXPECT_EQ(win::kIdOk, Run({2}, win::kIdOk));
  EXPECT_EQ((std::vector<std::string>{"English", "Chinese", ""}), items);
  EXPECT_EQ(0, selection);
  EXPECT_EQ(2, State().languageIndex);
}

TEST_F(LanguageDlgTest, LastChoiceCounts) {
  WriteSetupIni("[Language]\nNumber=2\nDescrip1=English\nDescrip2=Chinese\n");
  // Index 1 is chosen on the way and 0 must replace it.
  EXPECT_EQ(win::kIdOk, Run({1, 0}, win::kIdOk));
  EXPECT_EQ(0, State().languageIndex);
}

TEST_F(LanguageDlgTest, NamesAreCutAt39Characters) {
  // One character over the limit, so exactly the last one is lost.
  const std::string long40(40, 'n');
  WriteSetupIni("[Language]\nNumber=1\nDescrip1=" + long40 + "\n");
  EXPECT_EQ(win::kIdOk, Run({}, win::kIdOk));
  EXPECT_EQ(std::vector<std::string>{long40.substr(0, 39)}, items);
}

TEST_F(LanguageDlgTest, CancelButtonEscAndCloseReturnCancel) {
  WriteSetupIni("[Language]\nNumber=2\nDescrip1=English\nDescrip2=Chinese\n");
  EXPECT_EQ(win::kIdCancel, Run({1}, win::kIdCancel));
  // The choice was stored when it was made; Cancel ends the setup anyway.
  EXPECT_EQ(1, State().languageIndex);

  // Each way is a single step that has to end the dialog. If it did not, CScriptUser would find no
  // steps left and fail the test.
  const std::function<void(CHeadlessWindowSystem&)> ways[] = {
      [this](CHeadlessWindowSystem& d) { d.Click(Control(Dialog(), win::kIdCancel)); },
      [this](CHeadlessWindowSystem& d) { d.Close(Dialog()); },
  };
  for (const auto& way : ways) {
    user.Then(way);
    CLanguageDlg dialog;
    EXPECT_EQ(win::kIdCancel, dialog.DoModal());
  }
}

}  // namespace
}  // namespace setup::testing
