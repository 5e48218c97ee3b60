// The destination page in the wizard: the folder from Setup.ini, the space check against the
// drive's free space with the frame's Next, and what Next fixes in the state and on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "unit/pages/PagesFixture.h"

namespace setup::testing {
namespace {

class DestinationPageTest : public PagesTest {
 protected:
  void WithFreeSpace(uint64_t bytesOnC) {
    emulated::MachineFacts facts;
    facts.freeBytes['C'] = bytesOnC;
    facts.freeBytes['D'] = 0;
    MakeMachine(facts);
    State().iniPath = "D:\\Setup.ini";
  }
  // Next from the welcome and licence pages.
  void ToDestination() {
    Next();
    Next();
  }
  // The warning line and the frame's Next, as the user sees them.
  std::string SpaceLook() {
    return "warning " + Look(PageControl(IDC_SPACE_WARNING)) + ", Next " +
           Look(FrameControl(IDB_WIZARD_NEXT));
  }
};

constexpr const char* kEnough = "warning hidden enabled, Next shown enabled";
constexpr const char* kShort = "warning shown enabled, Next shown disabled";

TEST_F(DestinationPageTest, SpaceCheckAgainstTheFreeSpaceOfTheFoldersDrive) {
  // C: has 1 MiB free; D:, the medium and the current drive, has none.
  const struct {
    int32_t payload;
    const char* dest;
    const char* required;
    const char* look;
  } cases[] = {
      {0, "C:\\Programmer", "Space required : 0.0 MB", kEnough},
      {1048576, "C:\\Programmer", "Space required : 1.0 MB", kEnough},  // exactly equal
      {1048577, "C:\\Programmer", "Space required : 1.0 MB", kShort},
      {1048577, "c:\\lower case", "Space required : 1.0 MB", kShort},
      // No drive: the root of the current drive, the medium.
      {1, "\\\\server\\share", "Space required : 0.0 MB", kShort},
      {0, "\\\\server\\share", "Space required : 0.0 MB", kEnough},
      {0, "", "Space required : 0.0 MB", kEnough},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dest) + ", " + std::to_string(c.payload) + " bytes");
    WithFreeSpace(1048576);
    WriteSetupIni(std::string("[Dir]\nDest=") + c.dest + "\n");
    State().payloadTotal = c.payload;
    ToDestination();
    OnPage(IDD_DESTINATION, [this, &c](WindowHandle) {
      EXPECT_EQ(c.dest, PageText(IDC_FOLDER_EDIT));
      EXPECT_EQ(c.required, PageText(IDC_SPACE_REQUIRED));
      EXPECT_EQ(c.look, SpaceLook());
      if (std::string(c.look) == kShort) {
        EXPECT_EQ("There is not enough space to continue installation!",
                  PageText(IDC_SPACE_WARNING));
      }
    });
    CancelWizard();
    EXPECT_EQ(win::kIdCancel, RunWizard());
  }
}

TEST_F(DestinationPageTest, CheckRunsAgainOnReturnFromTheLicencePageOnly) {
  WithFreeSpace(1048576);
  WriteSetupIni("[Dir]\nDest=C:\\Programmer\n");
  State().payloadTotal = 1;
  ToDestination();
  OnPage(IDD_DESTINATION, [this](WindowHandle) {
    EXPECT_EQ(kEnough, SpaceLook());
    // The payload grows while the user looks elsewhere.
    State().payloadTotal = 2 * 1048576;
  });
  Next();  // tasks
  Back();  // the destination page again: not checked on return from the tasks page
  OnPage(IDD_DESTINATION, [this](WindowHandle) {
    EXPECT_EQ("Space required : 0.0 MB", PageText(IDC_SPACE_REQUIRED));
    EXPECT_EQ(kEnough, SpaceLook());
  });
  Back();  // licence
  Next();  // its second Next checks again: the warning hidden before shows now
  OnPage(IDD_DESTINATION, [this](WindowHandle) {
    EXPECT_EQ("Space required : 2.0 MB", PageText(IDC_SPACE_REQUIRED));
    EXPECT_EQ(kShort, SpaceLook());
    State().payloadTotal = 0;
  });
  Back();
  Next();
  OnPage(IDD_DESTINATION, [this](WindowHandle) { EXPECT_EQ(kEnough, SpaceLook()); });
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard());
}

TEST_F(DestinationPageTest, OemWelcomePageChecksAgainOnItsSecondNext) {
  WithFreeSpace(1048576);
  WriteSetupIni("[Dir]\nDest=C:\\Programmer\n");
  State().oemMode = true;
  State().payloadTotal = 0;
  Next();
  OnPage(IDD_DESTINATION, [this](WindowHandle) {
    EXPECT_EQ(kEnough, SpaceLook());
    State().payloadTotal = 2 * 1048576;
  });
  Back();
  Next();
  OnPage(IDD_DESTINATION, [this](WindowHandle) { EXPECT_EQ(kShort, SpaceLook()); });
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard(true));
}

TEST_F(DestinationPageTest, FreeSpaceThatCannotBeQueriedIsNotTakenAsEnough) {
  // Q: is no drive of the machine: the query fails, and no number is compared.
  WithFreeSpace(1048576);
  WriteSetupIni("[Dir]\nDest=Q:\\Programmer\n");
  State().payloadTotal = 0;
  ToDestination();
  OnPage(IDD_DESTINATION, [this](WindowHandle) {
    EXPECT_EQ(kShort, SpaceLook());
    EXPECT_EQ("The free space on Q:\\ cannot be determined.", PageText(IDC_SPACE_WARNING));
  });
  // Back and Cancel still work.
  Back();
  Next();
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard());
}

TEST_F(DestinationPageTest, NextFixesTheFolderAndOneTargetPerVolume) {
  const struct {
    const char* dest;
    const char* disk1;
    std::vector<std::string> targets;
    std::vector<std::string> madeFolders;
  } cases[] = {
      {"C:\\Programmer",
       "Number=3\nDir1=bin\nDir2=bin\\drivers\nDir3=doc\n",
       {"C:\\Programmer\\bin\\", "C:\\Programmer\\bin\\drivers\\", "C:\\Programmer\\doc\\"},
       {"C:\\Programmer\\bin", "C:\\Programmer\\bin\\drivers", "C:\\Programmer\\doc"}},
      // A missing key gives two backslashes; a drive root two after the colon.
      {"C:\\Programmer", "Number=1\n", {"C:\\Programmer\\\\"}, {"C:\\Programmer"}},
      {"C:\\", "Number=1\nDir1=bin\n", {"C:\\\\bin\\"}, {"C:\\bin"}},
      // No folder: targets in the root of the current drive.
      {"", "Number=1\nDir1=bin\n", {"\\bin\\"}, {}},
      {"C:\\Programmer", "Number=0\nDir1=bin\n", {}, {"C:\\Programmer"}},
      // Only the last level is created: the target below a missing parent is not.
      {"C:\\Missing\\Programmer", "Number=1\nDir1=bin\n", {"C:\\Missing\\Programmer\\bin\\"}, {}},
      // A value is read at 19 characters.
      {"C:\\P",
       "Number=1\nDir1=abcdefghijklmnopqrstuvwxyz\n",
       {"C:\\P\\abcdefghijklmnopqrs\\"},
       {"C:\\P\\abcdefghijklmnopqrs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dest) + " / " + c.disk1);
    WithFreeSpace(1048576);
    WriteSetupIni(std::string("[Dir]\nDest=") + c.dest + "\n[Disk1]\n" + c.disk1);
    ToDestination();
    Next();
    OnPage(IDD_TASKS, [&c](WindowHandle) {
      EXPECT_EQ(c.dest, State().installDir);
      EXPECT_EQ(c.targets, State().packTargets);
    });
    CancelWizard();
    EXPECT_EQ(win::kIdCancel, RunWizard());
    for (const std::string& made : c.madeFolders) EXPECT_TRUE(HostExists(made)) << made;
    EXPECT_FALSE(HostExists("C:\\Missing"));
  }
}

TEST_F(DestinationPageTest, BackFromTheTasksPageUndoesNextSoTheTargetsComeOnce) {
  WriteSetupIni("[Dir]\nDest=C:\\Programmer\n[Disk1]\nNumber=2\nDir1=bin\nDir2=doc\n");
  ToDestination();
  Next();
  Back();
  OnPage(IDD_DESTINATION, [](WindowHandle) {
    EXPECT_EQ("", State().installDir);
    EXPECT_TRUE(State().packTargets.empty());
  });
  Next();
  OnPage(IDD_TASKS, [](WindowHandle) {
    EXPECT_EQ((std::vector<std::string>{"C:\\Programmer\\bin\\", "C:\\Programmer\\doc\\"}),
              State().packTargets);
  });
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard());
}

TEST_F(DestinationPageTest, TargetTooLongForAPathKeepsThePageAndChangesNothing) {
  // 99 characters of folder from Setup.ini, then browsed to a longer one: here the folder box
  // is filled as Browse would.
  const std::string deep = "C:\\" + std::string(240, 'd');
  WriteSetupIni(
      "[Dir]\nDest=C:\\Programmer\n[Disk1]\nNumber=2\nDir1=bin\nDir2=abcdefghijklmnopqrs\n");
  ToDestination();
  OnPage(IDD_DESTINATION, [this, &deep](WindowHandle) {
    Desktop().SetWindowText(PageControl(IDC_FOLDER_EDIT), deep);
  });
  Next();
  const std::string target = deep + "\\abcdefghijklmnopqrs\\";  // 264 characters
  user.Answer(win::kIdOk);
  OnPage(IDD_DESTINATION, [this, &target](WindowHandle) {
    ASSERT_FALSE(Desktop().MessageBoxes().empty());
    const auto box = Desktop().MessageBoxes().back();
    EXPECT_EQ(
        "The folder:\n\n" + target + "\n\nis too long. Please select a shorter destination folder.",
        box.text);
    EXPECT_EQ(win::kMbOk | win::kMbIconExclamation, box.style);
    EXPECT_EQ("", State().installDir);
    EXPECT_TRUE(State().packTargets.empty());
  });
  CancelWizard();
  EXPECT_EQ(win::kIdCancel, RunWizard());
  EXPECT_FALSE(HostExists(deep));
}

}  // namespace
}  // namespace setup::testing
