// CFolderBrowser on the headless folder dialog: what the dialog shows when it opens, how the
// folder field and OK follow the selection and the typing, and how OK, Cancel, Esc and the
// close box end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/FolderBrowser.h"
#include "pages/FolderRules.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"
#include "unit/common/WizardFixture.h"

namespace setup::testing {
namespace {

constexpr char kCaption[] = "Browse folder";
constexpr char kPrompt[] = "Please select a folder to install:";

// The helpers that act only queue steps with user.Then. The steps play inside DoModal, so a test
// queues its whole script first and calls Browse last. A script must end the dialog itself, by an
// accepted OK, Cancel, Esc or the close box.
class FolderBrowserTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // The folders on the way to this file are what the tests use as existing ones, C:\Existing and
    // C:\Existing\Inside.
    WriteHostFile("C:\\Existing\\Inside\\keep.txt", "x");
  }

  struct Outcome {
    // The tests expect 1 after an accepted OK and -1 after any other ending, so the initial 0 can
    // pass for neither.
    int result = 0;
    std::string path;
  };

  // Runs one browse while the user plays the steps queued before.
  Outcome Browse(const char* initialFolder) {
    // The browser lives only for this call, so its path is copied out before it goes. A null
    // initialFolder is passed on as it is.
    CFolderBrowser browser(kCaption, kPrompt, initialFolder);
    Outcome outcome;
    outcome.result = browser.DoModal();
    outcome.path = browser.GetPath();
    return outcome;
  }

  // Looked up anew on every call, because no dialog exists yet while the steps are being queued.
  // Item, Field and OkEnabled build on it and make sense only inside a step that plays during
  // Browse.
  WindowHandle Dialog() { return Desktop().TopModalDialog(); }
  WindowHandle Item(int id) { return Control(Dialog(), id); }
  std::string Field() { return Text(Item(kFolderFieldId)); }
  bool OkEnabled() { return Desktop().IsWindowEnabled(Item(win::kIdOk)); }
  // The field's text and OK's state, as one value for the checks.
  std::string Look() { return "\"" + Field() + "\" OK " + (OkEnabled() ? "enabled" : "disabled"); }

  void Select(std::optional<std::string> path) {
    // The path is captured by value, since the step plays after Select has returned. Type does the
    // same with its text.
    user.Then([this, path](headless::CHeadlessWindowSystem& desktop) {
      desktop.SelectFolder(Dialog(), path);
    });
  }
  void Type(const std::string& text) {
    user.Then([this, text](headless::CHeadlessWindowSystem& desktop) {
      desktop.TypeText(Item(kFolderFieldId), text);
    });
  }
  void ClickOk() {
    user.Then(
        [this](headless::CHeadlessWindowSystem& desktop) { desktop.Click(Item(win::kIdOk)); });
  }
  void Cancel() {
    user.Then(
        [this](headless::CHeadlessWindowSystem& desktop) { desktop.Click(Item(win::kIdCancel)); });
  }
  // A look at the dialog between the user's steps.
  void Check(std::function<void()> check) {
    // The check runs while the dialog is up. Locals it captures by reference must therefore live
    // until Browse returns.
    user.Then([check](headless::CHeadlessWindowSystem&) { check(); });
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const headless::MessageBoxRecord& box : Desktop().MessageBoxes())
      texts.push_back(box.text);
    return texts;
  }
};

TEST_F(FolderBrowserTest, OpensWithCaptionPromptAndTheFieldAboveTheTree) {
  // A failed ASSERT leaves only this lambda, so the Cancel queued below still plays and ends the
  // dialog.
  Check([this] {
    const headless::HeadlessWindow* dialog = Desktop().Find(Dialog());
    ASSERT_NE(dialog, nullptr) << "no folder dialog is up";
    EXPECT_EQ(dialog->text, kCaption);
    EXPECT_EQ(Text(Item(kFolderDialogPrompt)), kPrompt);
    EXPECT_FALSE(Desktop().IsShown(Item(kFolderDialogStatus))) << "the status line shows";
    // Asked of the class, because the browser object is a local of Browse and out of reach here.
    EXPECT_EQ(CFolderBrowser::BrowseState(), 2);

    const headless::HeadlessWindow* field = Desktop().Find(Item(kFolderFieldId));
    ASSERT_NE(field, nullptr) << "no folder field";
    EXPECT_EQ(field->className, "EDIT");
    EXPECT_EQ(field->exStyle, win::kWsExClientEdge);
    // Compared as a whole, so an additional style bit fails as surely as a missing one.
    EXPECT_EQ(field->style,
              win::kWsChild | win::kWsVisible | win::kWsTabStop | win::kEsAutoHScroll);
    EXPECT_EQ(field->font, dialog->font) << "the field does not have the dialog's font";
    // Without this, two null fonts would satisfy the comparison above.
    EXPECT_NE(field->font, nullptr);
    EXPECT_TRUE(Desktop().IsShown(field->handle));

    // The field spans the tree's width, is 23 units high and leaves a gap of 4. With the tree's
    // top at 100 it reaches from 73 to 96.
    const CRect tree = Desktop().GetWindowRect(Item(kFolderDialogTree));
    const CRect place = Desktop().GetWindowRect(field->handle);
    EXPECT_EQ(place, (CRect{tree.left, tree.top - 27, tree.right, tree.top - 4}))
        << "field " << place.left << "," << place.top << "," << place.right << "," << place.bottom
        << " above tree " << tree.left << "," << tree.top << "," << tree.right << ","
        << tree.bottom;
  });
  Cancel();
  const Outcome outcome = Browse("C:\\Existing");
  EXPECT_EQ(outcome.result, -1);
}

struct StartCase {
  const char* name;
  const char* initialFolder;  // null: the current directory
  std::string shown;
};

TEST_F(FolderBrowserTest, FieldOpensWithTheStartFolderWhetherOrNotItExists) {
  // The text appears exactly as given, even in other case or when it is no path. OK is enabled for
  // invalid text too, because the text is judged only when OK is pressed.
  const StartCase cases[] = {
      {"existing folder", "C:\\Existing\\Inside", "C:\\Existing\\Inside"},
      {"existing folder in other case", "c:\\existing", "c:\\existing"},
      {"missing folder", "C:\\Nowhere\\Deep", "C:\\Nowhere\\Deep"},
      {"invalid text", "not a path", "not a path"},
      {"no initial folder", nullptr, machine->Paths().CurrentDirectory()},
  };
  for (const StartCase& c : cases) {
    std::string seen;
    // The reference to seen is good because Browse plays this step within the same pass of the
    // loop.
    Check([this, &seen] { seen = Look(); });
    Cancel();
    Browse(c.initialFolder);
    EXPECT_EQ(seen, "\"" + c.shown + "\" OK enabled") << c.name;
  }
}

TEST_F(FolderBrowserTest, FieldAndOkFollowTheSelection) {
  std::vector<std::string> seen;
  // The outer lambda queues and the inner one reads. Calling Look() directly here would run before
  // the dialog exists.
  const auto look = [this, &seen] { Check([this, &seen] { seen.push_back(Look()); }); };
  Select("C:\\Existing\\Inside");
  look();
  Select(std::nullopt);  // an item without a file-system path
  look();
  Select("c:\\existing\\");
  look();
  Select("\\\\server\\share");  // a network folder
  look();
  Select("C:\\Nowhere");  // names nothing: the selection stays
  look();
  Cancel();
  EXPECT_EQ(Browse("C:\\").result, -1);
  // The third entry shows the path being tidied: "c:\existing\" gets a capital drive letter and
  // loses its trailing backslash, but keeps the case of the rest. The last entry repeats the one
  // before it, since the failed selection leaves the emptied field alone.
  const std::vector<std::string> expected = {"\"C:\\Existing\\Inside\" OK enabled",
                                             "\"\" OK disabled", "\"C:\\existing\" OK enabled",
                                             "\"\" OK disabled", "\"\" OK disabled"};
  EXPECT_EQ(seen, expected);
}

TEST_F(FolderBrowserTest, EmptyFieldDisablesOkAndATypedCharacterEnablesIt) {
  std::vector<std::string> seen;
  Type("");
  Check([this, &seen] { seen.push_back(Look()); });
  // One letter is no valid folder, yet OK comes back: its state depends on the field being empty
  // or not. The result is "C" alone, so typing replaces the text.
  Type("C");
  Check([this, &seen] { seen.push_back(Look()); });
  Cancel();
  Browse("C:\\Existing");
  const std::vector<std::string> expected = {"\"\" OK disabled", "\"C\" OK enabled"};
  EXPECT_EQ(seen, expected);
}

TEST_F(FolderBrowserTest, InvalidTextIsReportedAndTheDialogStaysWithTheFocusInTheField) {
  Type("C:\\bad|name");
  ClickOk();
  // Answers the message that the click brings up. It is queued after the click and before the
  // check, which must see the dialog once the message is gone.
  user.Answer(win::kIdOk);
  bool stayed = false;
  bool focused = false;
  Check([this, &stayed, &focused] {
    // The null test comes first, so that IsShown is asked only about a dialog that is there.
    stayed = Dialog() != nullptr && Desktop().IsShown(Dialog());
    focused = Desktop().GetFocus() == Item(kFolderFieldId);
  });
  Cancel();
  EXPECT_EQ(Browse("C:\\Existing").result, -1);
  EXPECT_TRUE(stayed) << "the dialog closed after the message";
  EXPECT_TRUE(focused) << "the focus is not in the folder field";
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"The folder:\n\nC:\\bad|name\n\nis invalid. Please reenter."});
}

TEST_F(FolderBrowserTest, DeclinedCreationStaysWithoutAFurtherMessage) {
  Type("C:\\Apps\\Tool");
  ClickOk();
  user.Answer(win::kIdNo);
  bool stayed = false;
  Check([this, &stayed] { stayed = Dialog() != nullptr; });
  user.Then([](headless::CHeadlessWindowSystem& desktop) { desktop.PressKey(win::kVkEscape); });
  EXPECT_EQ(Browse("C:\\Existing").result, -1);
  EXPECT_TRUE(stayed) << "the dialog closed after No";
  EXPECT_EQ(BoxTexts().size(), 1u) << "more than the question was shown";
  // The first missing level is checked, so a partly created path would fail as well.
  EXPECT_FALSE(HostExists("C:\\Apps"));
}

TEST_F(FolderBrowserTest, AcceptedCreationMakesEveryLevelAndEndsWithThePath) {
  Type("C:\\Apps\\Tool\\Bin");
  ClickOk();
  user.Answer(win::kIdYes);
  const Outcome outcome = Browse("C:\\Existing");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.path, "C:\\Apps\\Tool\\Bin");
  // Checked on the host's disk, at the place that Host gives for the emulated path.
  EXPECT_TRUE(std::filesystem::is_directory(Host("C:\\Apps\\Tool\\Bin")));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The folder:\n\nC:\\Apps\\Tool\\Bin\n\ndoes not "
                                                 "exist. Do you want the folder to be created?"});
}

TEST_F(FolderBrowserTest, OkOnAnExistingFolderEndsAtOnceWithTheFieldsText) {
  Select("C:\\Existing\\Inside");
  ClickOk();
  const Outcome outcome = Browse("C:\\");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.path, "C:\\Existing\\Inside");
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(FolderBrowserTest, CancelEscAndTheCloseBoxGiveMinusOne) {
  using Ending = std::function<void(headless::CHeadlessWindowSystem&)>;
  const std::pair<const char*, Ending> endings[] = {
      {"Cancel", [this](headless::CHeadlessWindowSystem& d) { d.Click(Item(win::kIdCancel)); }},
      {"Esc", [](headless::CHeadlessWindowSystem& d) { d.PressKey(win::kVkEscape); }},
      {"close box", [this](headless::CHeadlessWindowSystem& d) { d.Close(Dialog()); }},
  };
  for (const auto& [name, ending] : endings) {
    user.Then(ending);
    EXPECT_EQ(Browse("C:\\Existing").result, -1) << name;
    // A dialog left behind would also be the one that the next ending's steps find.
    EXPECT_EQ(Desktop().TopModalDialog(), nullptr) << name << ": the dialog is still up";
  }
}

TEST_F(FolderBrowserTest, EnterIsTheValidatingOk) {
  Type("C:\\Existing");
  // The folder exists, so no message box appears and no answer has to be queued.
  user.Then([](headless::CHeadlessWindowSystem& desktop) { desktop.PressKey(win::kVkReturn); });
  const Outcome outcome = Browse("C:\\");
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.path, "C:\\Existing");
}

}  // namespace
}  // namespace setup::testing
