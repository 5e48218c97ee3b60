// The folder browser's checks on the emulated machine: which texts name a folder, what the user
// is told and asked, and which levels exist afterwards. Creation failures come from the fault
// platform around the machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pages/FolderRules.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "unit/common/WizardFixture.h"

namespace setup::testing {
namespace {

// Shared by the "is invalid" and the "can not be created" messages, which differ only in their
// text.
constexpr uint32_t kInvalidBox = win::kMbOk | win::kMbIconExclamation;
constexpr uint32_t kQuestionBox = win::kMbYesNo | win::kMbIconQuestion;

// The text is joined in, not formatted, so "C:\100%s|" is expected back with its percent sign
// untouched. The two builders below work the same way.
std::string Invalid(const std::string& text) {
  return "The folder:\n\n" + text + "\n\nis invalid. Please reenter.";
}
std::string CannotCreate(const std::string& text) {
  return "The folder:\n\n" + text + "\n\ncan not be created. Please double check.";
}
std::string Missing(const std::string& text) {
  return "The folder:\n\n" + text + "\n\ndoes not exist. Do you want the folder to be created?";
}

struct Box {
  std::string text{};
  uint32_t style = 0;
};

// The table names its members with designated initializers, which must follow the order of
// declaration. A new member therefore has to be placed where existing rows still compile, and its
// default must suit the rows that leave it out.
struct RuleCase {
  const char* name = "";
  std::string text{};
  int expected = 0;
  std::vector<Box> boxes{};           // in order
  std::vector<int> answers{};         // the answers to its questions
  std::vector<std::string> made{};    // folders that exist afterwards
  std::vector<std::string> unmade{};  // entries that do not
  // Counted from 1. With C:\Apps\Tool\Bin and 2, C:\Apps is created and C:\Apps\Tool fails.
  int failCreateAt = 0;               // the CreateDirectory call that fails, 0: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. It makes a failing case show its name and text instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
  *out << c.name << " (\"" << c.text << "\")";
}

// WithParamInterface is used rather than TestWithParam because WizardTest already brings the
// GoogleTest fixture base, which must not be inherited twice.
class FolderRulesTest : public WizardTest, public ::testing::WithParamInterface<RuleCase> {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteHostFile("C:\\Existing\\Inside\\keep.txt", "x");
    // A plain file, for the cases in which a file stands at the folder's place or above it.
    WriteHostFile("C:\\notes.txt", "a file, not a folder");
    // The fault platform is built on the machine that the base SetUp has prepared, so this has to
    // follow that call. SetOs then routes the code under test through it.
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
  }
  void TearDown() override {
    // The machine is put back before the fault platform is destroyed, so that the global pointer
    // does not refer to a dead object while the base class tears down.
    SetOs(machine.get());
    faults.reset();
    WizardTest::TearDown();
  }

  bool IsFolder(const std::string& path) {
    // Asks the machine directly, not the fault platform, so that the check sees what really
    // exists.
    const uint32_t attributes = machine->Files().GetAttributes(path);
    // The invalid value must be ruled out first. It has every bit set, so the directory bit alone
    // would make a missing path look like a folder.
    return attributes != win::kInvalidFileAttributes &&
           (attributes & win::kFileAttributeDirectory) != 0;
  }

  std::unique_ptr<CFaultPlatform> faults;
};

TEST_P(FolderRulesTest, AnswersTellsAndCreatesAsTheRulesSay) {
  const RuleCase& c = GetParam();
  // Counts questions apart from boxes, since answers holds entries only for the yes/no boxes.
  size_t question = 0;
  for (const Box& box : c.boxes) {
    // Each expected box needs one queued answer. For the case whose middle level fails, the
    // question takes Yes from answers and the report after it gets OK.
    const bool asks = box.style == kQuestionBox && question < c.answers.size();
    user.Answer(asks ? c.answers[question++] : win::kIdOk);
  }
  // Must be set before ValidateFolder runs, as the creation happens inside that call.
  if (c.failCreateAt != 0) faults->FailCall(FaultKind::CreateDirectory, c.failCreateAt);

  EXPECT_EQ(ValidateFolder(c.text), c.expected) << c.name << ": " << c.text;

  const std::vector<headless::MessageBoxRecord> shown = Desktop().MessageBoxes();
  // An ASSERT, because the loop below uses the index of a shown box on c.boxes and would run past
  // its end if more boxes came than expected.
  ASSERT_EQ(shown.size(), c.boxes.size()) << c.name << ": message boxes shown";
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].text, c.boxes[i].text) << c.name << ": box " << i;
    EXPECT_EQ(shown[i].style, c.boxes[i].style) << c.name << ": style of box " << i;
    EXPECT_EQ(shown[i].caption, app->GetTitle()) << c.name << ": caption of box " << i;
  }
  for (const std::string& folder : c.made)
    EXPECT_TRUE(IsFolder(folder)) << c.name << ": " << folder;
  // Stricter than a negated IsFolder: nothing may exist at the path, not even a file.
  for (const std::string& path : c.unmade) {
    EXPECT_EQ(machine->Files().GetAttributes(path), win::kInvalidFileAttributes)
        << c.name << ": " << path << " exists";
  }
}

const int kYes = win::kIdYes;
const int kNo = win::kIdNo;

// A row without boxes expects silence, and a row without answers expects no question. An existing
// file is refused without asking, whereas a path beneath that file or a missing drive root is
// asked about first and fails only after Yes.
INSTANTIATE_TEST_SUITE_P(
    Texts, FolderRulesTest,
    ::testing::Values(
        // Texts that cannot name a folder: reported, nothing asked, nothing made.
        RuleCase{.name = "empty",
                 .text = "",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid(""), kInvalidBox}}},
        RuleCase{.name = "two characters",
                 .text = "C:",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:"), kInvalidBox}}},
        RuleCase{.name = "relative",
                 .text = "Program\\Tool",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("Program\\Tool"), kInvalidBox}}},
        RuleCase{.name = "no backslash after the colon",
                 .text = "C:Tool",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:Tool"), kInvalidBox}}},
        RuleCase{.name = "network path",
                 .text = "\\\\server\\share",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("\\\\server\\share"), kInvalidBox}}},
        RuleCase{.name = "digit for a drive",
                 .text = "1:\\Tool",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("1:\\Tool"), kInvalidBox}}},
        RuleCase{.name = "trailing backslash",
                 .text = "C:\\Tool\\",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:\\Tool\\"), kInvalidBox}},
                 .unmade = {"C:\\Tool"}},
        RuleCase{.name = "two backslashes",
                 .text = "C:\\Tool\\\\Bin",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:\\Tool\\\\Bin"), kInvalidBox}},
                 .unmade = {"C:\\Tool"}},
        RuleCase{.name = "component ending with a blank",
                 .text = "C:\\Tool \\Bin",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:\\Tool \\Bin"), kInvalidBox}}},
        RuleCase{.name = "invalid deep down creates nothing",
                 .text = "C:\\New\\Deeper\\a?b",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:\\New\\Deeper\\a?b"), kInvalidBox}},
                 .unmade = {"C:\\New"}},
        RuleCase{.name = "percent sign kept as typed",
                 .text = "C:\\100%s|",
                 .expected = FolderInvalid,
                 .boxes = {{Invalid("C:\\100%s|"), kInvalidBox}}},

        // Existing folders are accepted without a word.
        RuleCase{.name = "existing folder", .text = "C:\\Existing\\Inside", .expected = FolderOk},
        RuleCase{
            .name = "existing folder, other case", .text = "c:\\EXISTING", .expected = FolderOk},
        RuleCase{.name = "existing drive root", .text = "C:\\", .expected = FolderOk},

        // Missing folders: asked; No stays without a further message, Yes makes every level.
        RuleCase{.name = "declined",
                 .text = "C:\\Apps\\Tool",
                 .expected = FolderDeclined,
                 .boxes = {{Missing("C:\\Apps\\Tool"), kQuestionBox}},
                 .answers = {kNo},
                 .unmade = {"C:\\Apps"}},
        RuleCase{.name = "created level by level",
                 .text = "C:\\Apps\\Tool\\Bin",
                 .expected = FolderOk,
                 .boxes = {{Missing("C:\\Apps\\Tool\\Bin"), kQuestionBox}},
                 .answers = {kYes},
                 .made = {"C:\\Apps", "C:\\Apps\\Tool", "C:\\Apps\\Tool\\Bin"}},
        RuleCase{.name = "created beneath an existing folder",
                 .text = "C:\\Existing\\New",
                 .expected = FolderOk,
                 .boxes = {{Missing("C:\\Existing\\New"), kQuestionBox}},
                 .answers = {kYes},
                 .made = {"C:\\Existing\\New"}},
        RuleCase{.name = "dot inside a component",
                 .text = "C:\\Tool.v2",
                 .expected = FolderOk,
                 .boxes = {{Missing("C:\\Tool.v2"), kQuestionBox}},
                 .answers = {kYes},
                 .made = {"C:\\Tool.v2"}},
        RuleCase{.name = "middle level fails: the first stays",
                 .text = "C:\\Apps\\Tool\\Bin",
                 .expected = FolderCannotCreate,
                 .boxes = {{Missing("C:\\Apps\\Tool\\Bin"), kQuestionBox},
                           {CannotCreate("C:\\Apps\\Tool\\Bin"), kInvalidBox}},
                 .answers = {kYes},
                 .made = {"C:\\Apps"},
                 .unmade = {"C:\\Apps\\Tool"},
                 .failCreateAt = 2},
        RuleCase{.name = "missing drive root: asked, then cannot be made",
                 .text = "Q:\\",
                 .expected = FolderCannotCreate,
                 .boxes = {{Missing("Q:\\"), kQuestionBox}, {CannotCreate("Q:\\"), kInvalidBox}},
                 .answers = {kYes}},
        RuleCase{.name = "missing drive root declined",
                 .text = "Q:\\",
                 .expected = FolderDeclined,
                 .boxes = {{Missing("Q:\\"), kQuestionBox}},
                 .answers = {kNo}},

        // A file where the folder should be: nothing can be installed beneath it.
        RuleCase{.name = "existing file",
                 .text = "C:\\notes.txt",
                 .expected = FolderCannotCreate,
                 .boxes = {{CannotCreate("C:\\notes.txt"), kInvalidBox}}},
        RuleCase{.name = "beneath an existing file",
                 .text = "C:\\notes.txt\\Sub",
                 .expected = FolderCannotCreate,
                 .boxes = {{Missing("C:\\notes.txt\\Sub"), kQuestionBox},
                           {CannotCreate("C:\\notes.txt\\Sub"), kInvalidBox}},
                 .answers = {kYes},
                 .unmade = {"C:\\notes.txt\\Sub"}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, and names
      // must be unique. "created level by level" becomes "createdlevelbylevel", so two rows whose
      // names differ only in blanks or punctuation would collide.
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // may hold.
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

struct NameCase {
  std::string component;
  bool valid;
};

TEST(FolderNameTest, RejectsEmptyBlankEdgesAndReservedCharacters) {
  // Blanks, tabs and dots are refused at either edge but accepted inside, as "a b", "a\tb" and
  // "Tool.v2" show. Bytes above 127 and the control character 1 pass. That literal is split in two
  // because the compiler would otherwise read the b as a further hex digit of the escape.
  const NameCase cases[] = {
      {"", false},
      {"Tool", true},
      {"Tool.v2", true},
      {"a b", true},
      {" Tool", false},
      {"Tool ", false},
      {"\tTool", false},
      {"Tool\t", false},
      {".Tool", false},
      {"Tool.", false},
      {".", false},
      {"..", false},
      {"a\"b", false},
      {"a*b", false},
      {"a/b", false},
      {"a:b", false},
      {"a<b", false},
      {"a>b", false},
      {"a?b", false},
      {"a\\b", false},
      {"a|b", false},
      {"\x8A\xBF", true},
      {"a\x01"
       "b",
       true},
      {"a\tb", true},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsValidFolderName(c.component), c.valid) << "\"" << c.component << "\"";
  }
}

TEST(FolderPathTest, LooksAtTheFirst259CharactersOnly) {
  // A reserved character past the path limit is never seen.
  const std::string longText = "C:\\" + std::string(256, 'a') + "?";
  EXPECT_EQ(MakeFolderPath(longText, true), FolderOk);
  // Here 258 characters are kept and the question mark becomes number 259, the last one examined.
  // The two calls together pin the limit from both sides.
  EXPECT_EQ(MakeFolderPath(longText.substr(0, 258) + "?", true), FolderInvalid);
}

}  // namespace
}  // namespace setup::testing
