// The shortcut steps on an emulated machine: which links the choices and Setup.ini make, the
// fields each link file holds (read back with our reader and with lnkinfo), the icon rule,
// texts cut at their capacities, the folders and paths that do not fit, and the three COM
// messages through the fault platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "install/InstallingPage.h"
#include "install/Shortcuts.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "setup/SetupState.h"
#include "unit/common/LnkInfo.h"
#include "unit/common/MachineFixture.h"

namespace setup::testing {
namespace {

// No trailing backslash: the tests join names to it with one of their own, and the expected fields
// depend on that.
const char* const kInstallDir = "C:\\Program Files\\Prog";
const char* const kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Several tests edit this text with find and replace on literal keys and fixed lengths. A changed
// key or value here must be changed there too, because replace throws when find has returned npos.
const char* const kStandardIni =
    "[Shortcut]\n"
    "Descript1=Prog programmer\n"
    "Descript2=Prog\n"
    "MenuFolder=Vendor Prog\n"
    "[Shortcut2]\n"
    "Create=1\n"
    "Descript1=Prog tools\n"
    "Descript2=Prog Tools\n"
    "[Exec]\n"
    "ExecFile=prog.exe\n"
    "ExecFile2=bin\\tools.exe\n"
    "PeDir=bin\n";

class ShortcutsTest : public MachineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: the fault platform on the next line is built around *machine.
    MachineTest::SetUp();
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    // The expected Programs and Desktop paths come from the machine's own facts, so no test spells
    // out a profile folder.
    const emulated::ShellFolders shell = emulated::ShellFoldersOf(machine->Facts());
    programs = shell.programs;
    desktop = shell.desktop;
    SetupState& state = State();
    state.iniPath = "D:\\Setup.ini";
    state.installDir = kInstallDir;
    state.startMenuIcon = true;
    state.desktopIcon = true;
    // The parent comes before bin, as each call creates one level of the path.
    ASSERT_TRUE(Os().Files().CreateDirectory(kInstallDir));
    ASSERT_TRUE(Os().Files().CreateDirectory(std::string(kInstallDir) + "\\bin"));
    // Only prog.exe and the icon are written. This set-up makes no bin\tools.exe and no
    // bin\Uninstall.exe, yet links to both are expected, so the steps must not require that a
    // target exists.
    WriteHostFile(std::string(kInstallDir) + "\\prog.exe", "MZ");
    WriteHostFile(std::string(kInstallDir) + "\\bin\\prog.ico", "icon");
    WriteSetupIni(kStandardIni);
  }
  void TearDown() override {
    // Reverse order of SetUp: the global pointer is cleared before the platform it points to is
    // destroyed, and that platform goes before the machine it wraps.
    SetOs(nullptr);
    faults.reset();
    MachineTest::TearDown();
  }
  // A new machine for the next case of a table.
  void Fresh() {
    // The test framework builds the fixture once per test, not once per table row, so the recorded
    // texts and the kept path survive TearDown and SetUp and must be cleared by hand. Faults set
    // before this call are lost with the old platform.
    TearDown();
    SetUp();
    details.clear();
    messages.clear();
    desktopShortcutPath.clear();
  }

  void WriteSetupIni(const std::string& text) { WriteHostFile("D:\\Setup.ini", text); }

  // The three steps in the order of the install sequence.
  void RunSteps(const std::string& iconName = "prog.ico") {
    // The first two steps write to the same path variable, so the order decides its final value:
    // the second shortcut overwrites the main desktop link. The uninstall step does not receive
    // it.
    shortcuts::CreateProgramShortcuts(iconName, outputs, &desktopShortcutPath);
    shortcuts::CreateSecondShortcut(iconName, outputs, &desktopShortcutPath);
    shortcuts::CreateUninstallShortcut(outputs);
  }

  // Every .lnk file of drive C:, as Windows paths in the host's order of names.
  std::vector<std::string> LinkFiles() const {
    std::vector<std::string> links;
    // The emulated drive C: is a plain host folder, so the links are found by walking the disk and
    // not by asking the code under test.
    const std::filesystem::path root = std::filesystem::path(folder) / "drives/C";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".lnk") continue;
      std::string path = "C:\\" + entry.path().lexically_relative(root).string();
      std::replace(path.begin(), path.end(), '/', '\\');
      links.push_back(path);
    }
    // Directory iteration has no defined order; sorting makes the result comparable with a sorted
    // list of expected paths.
    std::sort(links.begin(), links.end());
    return links;
  }

  // The data is stored byte for byte, with no terminator added. Callers append '\0' themselves
  // when they want one, which lets a case store a string that lacks it.
  void SetShellFolder(const std::string& name, uint32_t type, const std::string& data) {
    RegKey key = 0;
    ASSERT_EQ(0, machine->Registry().OpenKey(win::kHkeyCurrentUser, kShellFolders,
                                             win::kKeyAllAccess, &key));
    ASSERT_EQ(0, machine->Registry().SetValue(key, name, type, data));
    machine->Registry().CloseKey(key);
  }

  // COM is back to where it was: no link can be made until it is initialised again.
  bool ComReleased() {
    // Asks the machine directly and not through the fault platform, so the probe neither adds to
    // the call counts nor meets a planned fault. A null link alone is not enough: the result must
    // also be the "not initialised" code.
    HResult result = 0;
    return machine->ShellLinks().CreateLink(&result) == nullptr &&
           result == win::kCoENotInitialized;
  }

  std::unique_ptr<CFaultPlatform> faults;
  std::string programs, desktop;
  std::vector<std::string> details, messages;
  std::string desktopShortcutPath;
  // The order matters: the first function receives the detail lines, the second the messages. Both
  // capture the fixture and look up its vectors when called, so they stay valid across Fresh.
  const ShortcutOutputs outputs{[this](const std::string& text) { details.push_back(text); },
                                [this](const std::string& text) { messages.push_back(text); }};
};

// Joins the lines into one string so that a failed comparison prints the whole list. An empty list
// gives "", while a list holding one empty text gives "\n", so a blank message is still noticed.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(ShortcutsTest, EachLinkCarriesItsTargetFolderDescriptionAndIcon) {
  RunSteps();
  const std::string bin = std::string(kInstallDir) + "\\bin";
  // The working directory is the install folder plus PeDir, not the folder of the target: prog.exe
  // lies in the install folder, yet its link starts in bin.
  const std::string mainLink = "target=" + std::string(kInstallDir) + "\\prog.exe workdir=" + bin +
                               " description=Prog programmer icon=" + bin + "\\prog.ico,0";
  EXPECT_EQ(mainLink, LinkFields(programs + "\\Vendor Prog\\Prog.lnk"));
  EXPECT_EQ(mainLink, LinkFields(desktop + "\\Prog.lnk"));
  EXPECT_EQ("target=" + bin + "\\tools.exe workdir=" + bin + " description=Prog tools icon=" + bin +
                "\\prog.ico,0",
            LinkFields(desktop + "\\Prog Tools.lnk"));
  EXPECT_EQ("target=" + bin + "\\Uninstall.exe workdir=" + bin + " description=Locate at: " + bin +
                "\\Uninstall.exe icon=,0",
            LinkFields(programs + "\\Vendor Prog\\Uninstall.lnk"));
  // The order is part of the check: start menu, then desktop, then the second shortcut.
  EXPECT_EQ(Lines({programs + "\\Vendor Prog\\Prog.lnk", desktop + "\\Prog.lnk",
                   desktop + "\\Prog Tools.lnk"}),
            Lines(details))
      << "the detail line shows each link but the uninstall one";
  EXPECT_EQ("", Lines(messages));
  EXPECT_EQ(desktop + "\\Prog Tools.lnk", desktopShortcutPath) << "the last desktop link saved";
  EXPECT_TRUE(ComReleased());
}

TEST_F(ShortcutsTest, LnkInfoReadsTheLinksTheStepsLeave) {
  if (!HaveLnkInfo()) GTEST_SKIP() << "lnkinfo (liblnk-utils) is not installed; CI has it";
  RunSteps();
  const std::string bin = std::string(kInstallDir) + "\\bin";
  struct Expected {
    std::string link, target, workdir, description, icon;
  };
  // One link with an icon and one without, which covers both forms of the icon field.
  const Expected cases[] = {
      {desktop + "\\Prog.lnk", std::string(kInstallDir) + "\\prog.exe", bin, "Prog programmer",
       bin + "\\prog.ico"},
      {programs + "\\Vendor Prog\\Uninstall.lnk", bin + "\\Uninstall.exe", bin,
       "Locate at: " + bin + "\\Uninstall.exe", "(none)"},
  };
  for (const Expected& expected : cases) {
    const auto fields = LnkInfoFields(Host(expected.link).string());
    // Must be an ASSERT: the lambda below dereferences fields, which holds nothing when the
    // reading failed.
    ASSERT_TRUE(fields) << "lnkinfo rejected " << expected.link;
    // An absent field becomes "(none)" instead of an error, since the uninstall link is expected
    // to have no icon location at all. Its icon index is still expected to be 0.
    auto field = [&](const char* name) {
      const auto it = fields->find(name);
      return it == fields->end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(expected.target, field("Local path")) << expected.link;
    EXPECT_EQ(expected.workdir, field("Working directory")) << expected.link;
    EXPECT_EQ(expected.description, field("Description")) << expected.link;
    EXPECT_EQ(expected.icon, field("Icon location")) << expected.link;
    EXPECT_EQ("0", field("Icon index")) << expected.link;
  }
}

TEST_F(ShortcutsTest, ChoicesAndTheSecondShortcutDecideWhichLinksExist) {
  struct Case {
    bool startMenu, desktop;
    const char* create2;
    std::vector<std::string> links;  // below the profile folder
    const char* desktopShortcutPath;
    // Link objects are counted per step, not per file. The main step uses one object for both the
    // start menu and the desktop, the uninstall step one, and the second shortcut one if Create=1.
    // Start menu on, desktop off and Create=1 thus gives 3 objects but only 2 files.
    int linkObjects;
  };
  const std::string profile = machine->Facts().ProfileDir();
  const std::string menu = "Start Menu\\Programs\\Vendor Prog\\";
  const Case cases[] = {
      {true,
       true,
       "1",
       {"Desktop\\Prog Tools.lnk", "Desktop\\Prog.lnk", menu + "Prog.lnk", menu + "Uninstall.lnk"},
       "Desktop\\Prog Tools.lnk",
       3},
      {true,
       true,
       "0",
       {"Desktop\\Prog.lnk", menu + "Prog.lnk", menu + "Uninstall.lnk"},
       "Desktop\\Prog.lnk",
       2},
      {true, false, "1", {menu + "Prog.lnk", menu + "Uninstall.lnk"}, "", 3},
      {false,
       true,
       "1",
       {"Desktop\\Prog Tools.lnk", "Desktop\\Prog.lnk"},
       "Desktop\\Prog Tools.lnk",
       3},
      // No file and no folder, yet every link object is made.
      {false, false, "1", {}, "", 3},
      {false, false, "0", {}, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("start menu ") + (c.startMenu ? "on" : "off") + ", desktop " +
                 (c.desktop ? "on" : "off") + ", [Shortcut2] Create=" + c.create2);
    Fresh();
    std::string ini = kStandardIni;
    // Only [Shortcut2] has a Create key, so the first match is the right one; 8 is the length of
    // "Create=1".
    ini.replace(ini.find("Create=1"), 8, std::string("Create=") + c.create2);
    WriteSetupIni(ini);
    State().startMenuIcon = c.startMenu;
    State().desktopIcon = c.desktop;
    // Taken before the steps, so that the comparison below counts only the objects they make.
    const int created = faults->Calls(FaultKind::ShellLinkCreate);
    RunSteps();
    std::vector<std::string> expected;
    for (const std::string& link : c.links) expected.push_back(profile + "\\" + link);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(expected), Lines(LinkFiles()));
    // The menu folder must exist exactly when the start menu was chosen; an empty folder left
    // behind would fail here.
    EXPECT_EQ(c.startMenu, HostExists(programs + "\\Vendor Prog"));
    // An empty entry in the table means that no desktop link was saved, so the path must still be
    // empty as Fresh left it.
    EXPECT_EQ(*c.desktopShortcutPath == '\0' ? "" : profile + "\\" + c.desktopShortcutPath,
              desktopShortcutPath);
    EXPECT_EQ(c.linkObjects, faults->Calls(FaultKind::ShellLinkCreate) - created);
    // A link that was not chosen is no error, so even the rows without any file show no message.
    EXPECT_EQ("", Lines(messages));
  }
}

TEST_F(ShortcutsTest, IconRuleNeedsANameAndItsFileInBin) {
  struct Case {
    const char* iconName;
    std::string icon;
  };
  const Case cases[] = {
      {"prog.ico", std::string(kInstallDir) + "\\bin\\prog.ico,0"},
      {"missing.ico", ",0"},
      {"", ",0"},
  };
  // The rows share one machine, without Fresh. The first run leaves links with an icon, so the
  // later rows also show that a rewritten link does not keep the old one.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("icon name \"") + c.iconName + "\"");
    RunSteps(c.iconName);
    // The uninstall link is left out because its step takes no icon name.
    for (const std::string& link : {desktop + "\\Prog.lnk", desktop + "\\Prog Tools.lnk",
                                    programs + "\\Vendor Prog\\Prog.lnk"}) {
      const std::string fields = LinkFields(link);
      // The icon is the last field, so the rest of the text from " icon=" is compared whole. For a
      // link that does not exist find gives npos and substr throws, which also fails the test.
      EXPECT_EQ(" icon=" + c.icon, fields.substr(fields.find(" icon="))) << link;
    }
  }
}

TEST_F(ShortcutsTest, EmptyMenuFolderUsesTheNameAndPutsUninstallIntoPrograms) {
  std::string ini = kStandardIni;
  // The key stays with an empty value here, while the next line removes PeDir altogether.
  ini.replace(ini.find("MenuFolder=Vendor Prog\n"), 23, "MenuFolder=\n");
  ini.replace(ini.find("PeDir=bin\n"), 10, "");
  WriteSetupIni(ini);
  RunSteps();
  // With no menu folder the main link goes into a folder named after Descript2, here "Prog". The
  // uninstall link does not follow it there but lands directly in Programs.
  EXPECT_NE("missing", LinkFields(programs + "\\Prog\\Prog.lnk"));
  EXPECT_FALSE(HostExists(programs + "\\Prog\\Uninstall.lnk"));
  // Without PeDir the folder part of the target is empty; the shell reads the two backslashes
  // as one, the description keeps them.
  const std::string dir = kInstallDir;
  // The working directory ends in a backslash for the same reason: install folder, backslash,
  // empty PeDir.
  EXPECT_EQ("target=" + dir + "\\Uninstall.exe workdir=" + dir +
                "\\ description=Locate at: " + dir + "\\\\Uninstall.exe icon=,0",
            LinkFields(programs + "\\Uninstall.lnk"));
  EXPECT_EQ("", Lines(messages));
}

TEST_F(ShortcutsTest, TextsAreCutAtTheirCapacities) {
  // Each text is longer than its limit: 300 and 190 against 179, and 45 against 39. The cut name
  // with ".lnk" must still fit into a path, or the message about long paths would appear.
  const std::string description(300, 'd');
  const std::string exec(45, 'e');
  const std::string name(190, 'n');
  WriteSetupIni("[Shortcut]\nDescript1=" + description + "\nDescript2=" + name +
                "\nMenuFolder=Vendor Prog\n[Shortcut2]\nCreate=1\nDescript1=" + description +
                "\nDescript2=Prog Tools\n[Exec]\nExecFile=" + exec +
                "\nExecFile2=bin\\tools.exe\nPeDir=bin\n");
  RunSteps();
  const std::string bin = std::string(kInstallDir) + "\\bin";
  EXPECT_EQ("target=" + std::string(kInstallDir) + "\\" + exec.substr(0, 39) + " workdir=" + bin +
                " description=" + description.substr(0, 179) + " icon=" + bin + "\\prog.ico,0",
            LinkFields(desktop + "\\" + name.substr(0, 179) + ".lnk"))
      << "ExecFile holds 39 characters, Descript1 and Descript2 179";
  const std::string second = LinkFields(desktop + "\\Prog Tools.lnk");
  // The space after the 179 characters matters: without it a description that was cut too late
  // would match as well.
  EXPECT_NE(second.find(" description=" + description.substr(0, 179) + " "), std::string::npos)
      << second;

  // A folder deep enough that the uninstall description passes its 255 characters.
  State().installDir = "C:\\" + std::string(235, 'i');
  const std::string locate = "Locate at: " + State().installDir + "\\bin\\Uninstall.exe";
  ASSERT_GT(locate.size(), 255u);
  shortcuts::CreateUninstallShortcut(outputs);
  const std::string uninstall = LinkFields(programs + "\\Vendor Prog\\Uninstall.lnk");
  EXPECT_NE(uninstall.find(" description=" + locate.substr(0, 255) + " icon="), std::string::npos)
      << uninstall;
  EXPECT_EQ("", Lines(messages));
}

TEST_F(ShortcutsTest, ComFailuresShowTheirMessagesAndTheRestGoesOn) {
  struct Case {
    FaultKind kind;
    // Counts calls of the given kind within the run. Creation and the two interface requests
    // happen once per step: 1 main, 2 second shortcut, 3 uninstall. Saves happen once per file: 1
    // start menu, 2 desktop, 3 second shortcut, 4 uninstall. Call 3 therefore means the uninstall
    // link for PersistFileInterface but "Prog Tools" for ShellLinkSave.
    int nth;
    std::vector<std::string> messages;
    std::vector<std::string> missing;  // links of the standard run that are not made
    // Only the bare name; the check below adds the desktop folder and ".lnk".
    const char* desktopShortcutPath;
  };
  const std::string menu = programs + "\\Vendor Prog\\";
  const Case cases[] = {
      {FaultKind::ShellLinkCreate,
       1,
       {"CoCreateInstance error"},
       {menu + "Prog.lnk", desktop + "\\Prog.lnk"},
       "Prog Tools"},
      {FaultKind::ShellLinkInterface,
       2,
       {"CoCreateInstance error"},
       {desktop + "\\Prog Tools.lnk"},
       "Prog"},
      {FaultKind::PersistFileInterface,
       3,
       {"IPersistFile error"},
       {menu + "Uninstall.lnk"},
       "Prog Tools"},
      // The main desktop link is still attempted after the start menu's Save failed.
      {FaultKind::ShellLinkSave,
       1,
       {"IPersistFile->Save error"},
       {menu + "Prog.lnk"},
       "Prog Tools"},
      // A desktop link that was not saved is not kept for the shortcut icon.
      {FaultKind::ShellLinkSave,
       3,
       {"IPersistFile->Save error"},
       {desktop + "\\Prog Tools.lnk"},
       "Prog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fault " + std::to_string(static_cast<int>(c.kind)) + " at call " +
                 std::to_string(c.nth));
    Fresh();
    // Has to follow Fresh, which replaces the fault platform.
    faults->FailCall(c.kind, c.nth);
    RunSteps();
    EXPECT_EQ(Lines(c.messages), Lines(messages));
    for (const std::string& link : {menu + "Prog.lnk", desktop + "\\Prog.lnk",
                                    desktop + "\\Prog Tools.lnk", menu + "Uninstall.lnk"}) {
      const bool missing = std::find(c.missing.begin(), c.missing.end(), link) != c.missing.end();
      // Checks both directions: the listed links must be absent and all others of the standard run
      // present, so one failed step must not stop the next.
      EXPECT_EQ(missing, LinkFields(link) == "missing") << link;
    }
    EXPECT_EQ(desktop + "\\" + c.desktopShortcutPath + ".lnk", desktopShortcutPath);
    EXPECT_TRUE(ComReleased()) << "every CoInitialize is matched";
  }
}

TEST_F(ShortcutsTest, ShellFoldersThatCannotBeUsedMakeNoLinkAndSaySo) {
  // Shared by the main and the second shortcut, so a Desktop folder that stays unusable gives this
  // message twice in one run.
  const std::string noDesktop =
      "The Desktop folder could not be found; the desktop shortcut was not created.";
  const std::string noPrograms =
      "The Programs folder could not be found; the start menu shortcut was not created.";
  const std::string noUninstall =
      "The Programs folder could not be found; the uninstall shortcut was not created.";
  struct Case {
    const char* name;
    // Run only after Fresh. The lambdas reach faults through the fixture, so they act on the new
    // platform and not on the one present when the table was built.
    std::function<void()> arrange;
    std::vector<std::string> messages;
  };
  // Each step reads the folders anew: a single failed query gives one message, and the second
  // shortcut then finds the Desktop. That first query is the main step's Desktop, although its
  // Programs message comes first when both are missing. The last two cases store 3 + 253 = 256
  // characters, once with a terminator (257 bytes) and once without.
  const Case cases[] = {
      {"no Shell Folders key",
       [&] { faults->FailCall(FaultKind::RegOpen, 1, true); },
       {noPrograms, noDesktop, noDesktop, noUninstall}},
      {"Desktop not readable", [&] { faults->FailCall(FaultKind::RegQuery, 1); }, {noDesktop}},
      {"Programs not a string",
       [&] { SetShellFolder("Programs", win::kRegDword, std::string("\1\0\0\0", 4)); },
       {noPrograms, noUninstall}},
      {"Desktop empty",
       [&] { SetShellFolder("Desktop", win::kRegSz, std::string(1, '\0')); },
       {noDesktop, noDesktop}},
      {"Desktop longer than its buffer",
       [&] { SetShellFolder("Desktop", win::kRegSz, "C:\\" + std::string(253, 'x') + '\0'); },
       {noDesktop, noDesktop}},
      {"Desktop filling its buffer without a terminator",
       [&] { SetShellFolder("Desktop", win::kRegSz, "C:\\" + std::string(253, 'x')); },
       {noDesktop, noDesktop}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.arrange();
    RunSteps();
    EXPECT_EQ(Lines(c.messages), Lines(messages));
  }
}

TEST_F(ShortcutsTest, PathsThatDoNotFitMakeNoLinkAndSaySo) {
  // Programs + folder + name + ".lnk" over 255 characters; the desktop link still fits.
  const std::string longFolder(150, 'f');
  const std::string longName(60, 'n');
  std::string ini = kStandardIni;
  // 22 characters leave the line break in place; the next replacement takes 15 including the line
  // break and puts it back.
  ini.replace(ini.find("MenuFolder=Vendor Prog"), 22, "MenuFolder=" + longFolder);
  ini.replace(ini.find("Descript2=Prog\n"), 15, "Descript2=" + longName + "\n");
  WriteSetupIni(ini);
  const std::string tooLong = programs + "\\" + longFolder + "\\" + longName + ".lnk";
  // Folder, name, separators and ".lnk" make 216 characters, so this relies on a Programs path of
  // at least 40. The assertion stops the test if the machine's profile folder becomes shorter.
  ASSERT_GT(tooLong.size(), 255u);
  RunSteps();
  EXPECT_EQ(Lines({"The path is too long for a shortcut; it was not created:\n" + tooLong}),
            Lines(messages));
  EXPECT_EQ("missing", LinkFields(tooLong));
  EXPECT_NE("missing", LinkFields(desktop + "\\" + longName + ".lnk"));
  // The uninstall link shares the long folder but has a short file name, so it still fits.
  EXPECT_NE("missing", LinkFields(programs + "\\" + longFolder + "\\Uninstall.lnk"));

  // A target longer than a path may be: that operation uses no link object at all.
  messages.clear();
  // 263 characters before the file name is even added. Both the start menu and the desktop are
  // chosen, yet a single message is expected, because the target is common to both links.
  State().installDir = "C:\\" + std::string(260, 'i');
  const int created = faults->Calls(FaultKind::ShellLinkCreate);
  shortcuts::CreateProgramShortcuts("", outputs, &desktopShortcutPath);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(0u, messages[0].find("The path is too long for a shortcut")) << messages[0];
  EXPECT_EQ(created, faults->Calls(FaultKind::ShellLinkCreate));
}

TEST_F(ShortcutsTest, AnExistingLinkIsReplaced) {
  // The old content is no link at all, so a text starting with "target=" can only come from a file
  // written anew.
  WriteHostFile(desktop + "\\Prog.lnk", "an older file of that name");
  RunSteps();
  const std::string fields = LinkFields(desktop + "\\Prog.lnk");
  EXPECT_EQ(0u, fields.find("target=")) << fields;
}

TEST_F(ShortcutsTest, PageKeepsTheLastDesktopLink) {
  // The page has its own desktopShortcutPath, separate from the fixture's member of that name. It
  // is checked after the first step and again after the uninstall step, which must leave it alone.
  CInstallingPage page;
  EXPECT_EQ("", page.desktopShortcutPath);
  page.CreateProgramShortcuts("prog.ico");
  EXPECT_EQ(desktop + "\\Prog.lnk", page.desktopShortcutPath);
  page.CreateSecondShortcut("prog.ico");
  page.CreateUninstallShortcut();
  EXPECT_EQ(desktop + "\\Prog Tools.lnk", page.desktopShortcutPath);
  EXPECT_NE("missing", LinkFields(programs + "\\Vendor Prog\\Uninstall.lnk"));
}

}  // namespace
}  // namespace setup::testing
