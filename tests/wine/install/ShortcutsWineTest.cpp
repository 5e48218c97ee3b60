// The shortcut steps on the real shell link object: the links the steps leave in the user's
// Programs folder and on the desktop, read back with IShellLinkA itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "install/InstallingPage.h"
#include "install/ProgramIcons.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"
#include "setup/SetupState.h"
#include "wine/common/ScratchFolder.h"
// windows.h first: the shell link interfaces need its types.
#include <objbase.h>
#include <shlobj.h>

namespace setup::test {
namespace {

// Lets the installing page create its shortcuts in the user's real Programs and Desktop folders,
// then loads each link through the shell and compares its fields as one string. SetUp starts COM,
// looks the two folders up in the registry and builds a small install folder with the ini file
// that names the links. The page's steps read that ini file and the choices in State(), so both
// must be ready before a step is called. TearDown deletes the links, because they lie outside the
// scratch folder and would be found by the next test.
const char kName[] = "SetupShortcutsWineTest";
const char kMenuFolder[] = "SetupShortcutsWineTest Folder";

// Gives an empty string when the key or the value is missing or is not a REG_SZ; SetUp turns that
// into a failure.
std::string ShellFolder(const char* name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return "";
  char buffer[MAX_PATH] = {};
  // One byte less than the zeroed buffer, 259 of 260, so the text is terminated even if the
  // registry holds it without a NUL.
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  const LONG result =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::string(buffer) : std::string();
}

// A link's fields as IShellLinkA reads them from the file; "missing" or "load failed" when
// there is no link to read.
std::string ReadLink(const std::string& path) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "missing";
  IShellLinkA* link = nullptr;
  // Needs COM initialized on this thread, which SetUp does.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return "no link object";
  IPersistFile* file = nullptr;
  // Stays as the result if either the interface query or Load fails.
  std::string fields = "load failed";
  // Widens byte by byte, which is right only for ASCII paths.
  std::wstring wide(path.begin(), path.end());
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
    // Zeroed, so a getter that fails leaves an empty field and not stray bytes.
    char target[MAX_PATH] = {}, folder[MAX_PATH] = {}, description[MAX_PATH] = {},
         icon[MAX_PATH] = {};
    // Starts at -1 so that an index of 0 in the result is known to come from the link.
    int index = -1;
    // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded.
    link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    link->GetWorkingDirectory(folder, MAX_PATH);
    link->GetDescription(description, MAX_PATH);
    link->GetIconLocation(icon, MAX_PATH, &index);
    fields = std::string("target=") + target + " workdir=" + folder +
             " description=" + description + " icon=" + icon + "," + std::to_string(index);
  }
  if (file != nullptr) file->Release();
  link->Release();
  return fields;
}

class ShortcutsWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    SetOs(platform.get());
    CoInitialize(nullptr);
    programs = ShellFolder("Programs");
    desktop = ShellFolder("Desktop");
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_FALSE(programs.empty()) << "the prefix has no Programs folder value";
    ASSERT_FALSE(desktop.empty()) << "the prefix has no Desktop folder value";
    SetupState& state = State();
    state.installDir = scratch / "Prog";
    state.iniPath = scratch / "Setup.ini";
    state.startMenuIcon = true;
    state.desktopIcon = true;
    // CreateDirectoryA makes one level at a time, so the install folder must come before its bin
    // folder.
    ASSERT_TRUE(CreateDirectoryA(state.installDir.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((state.installDir + "\\bin").c_str(), nullptr));
    WriteWholeFile(state.installDir + "\\prog.exe", "MZ");
    WriteWholeFile(state.installDir + "\\bin\\prog.ico", "icon");
    // Descript1 becomes a link's description and Descript2 its file name; MenuFolder is the folder
    // made under Programs. ExecFile and ExecFile2 are relative to the install folder. The file
    // bin\tools.exe is not created, yet its link is expected.
    WriteWholeFile(state.iniPath, std::string("[Shortcut]\r\nDescript1=Prog programmer\r\n") +
                                      "Descript2=" + kName + "\r\nMenuFolder=" + kMenuFolder +
                                      "\r\n[Shortcut2]\r\nCreate=1\r\nDescript1=Prog tools\r\n" +
                                      "Descript2=" + kName + " Tools\r\n[Exec]\r\n" +
                                      "ExecFile=prog.exe\r\nExecFile2=bin\\tools.exe\r\n" +
                                      "PeDir=bin\r\n");
  }
  void TearDown() override {
    // Links come first, because RemoveDirectoryA removes only an empty folder. Results are
    // ignored: not every test makes all four links.
    for (const std::string& link : {MenuLink(kName), MenuLink("Uninstall"), DesktopLink(kName),
                                    DesktopLink(std::string(kName) + " Tools")})
      DeleteFileA(link.c_str());
    RemoveDirectoryA((programs + "\\" + kMenuFolder).c_str());
    CoUninitialize();
    SetOs(nullptr);
  }

  std::string MenuLink(const std::string& name) const {
    return programs + "\\" + kMenuFolder + "\\" + name + ".lnk";
  }
  std::string DesktopLink(const std::string& name) const { return desktop + "\\" + name + ".lnk"; }

  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  CScratchFolder scratch;
  std::string programs, desktop;
};

TEST_F(ShortcutsWineTest, TheStepsLeaveLinksTheShellReads) {
  CInstallingPage page;
  page.CreateProgramShortcuts("prog.ico");
  page.CreateSecondShortcut("prog.ico");
  page.CreateUninstallShortcut();

  const std::string dir = State().installDir;
  const std::string bin = dir + "\\bin";
  // The menu and desktop links must agree in every field, so one expected string serves both.
  const std::string mainLink = "target=" + dir + "\\prog.exe workdir=" + bin +
                               " description=Prog programmer icon=" + bin + "\\prog.ico,0";
  EXPECT_EQ(mainLink, ReadLink(MenuLink(kName)));
  EXPECT_EQ(mainLink, ReadLink(DesktopLink(kName)));
  EXPECT_EQ("target=" + bin + "\\tools.exe workdir=" + bin + " description=Prog tools icon=" + bin +
                "\\prog.ico,0",
            ReadLink(DesktopLink(std::string(kName) + " Tools")));
  // This link is given no icon, so the location is empty with index 0, and its description repeats
  // the target path.
  EXPECT_EQ("target=" + bin + "\\Uninstall.exe workdir=" + bin + " description=Locate at: " + bin +
                "\\Uninstall.exe icon=,0",
            ReadLink(MenuLink("Uninstall")));
  // After both steps the page holds the path of the second shortcut, not that of the main one.
  EXPECT_EQ(DesktopLink(std::string(kName) + " Tools"), page.desktopShortcutPath);
}

TEST_F(ShortcutsWineTest, WithBothChoicesClearNoLinkAndNoFolderAreMade) {
  State().startMenuIcon = false;
  State().desktopIcon = false;
  CInstallingPage page;
  page.CreateProgramShortcuts("prog.ico");
  page.CreateSecondShortcut("prog.ico");
  page.CreateUninstallShortcut();
  EXPECT_EQ("missing", ReadLink(DesktopLink(kName)));
  EXPECT_EQ("missing", ReadLink(DesktopLink(std::string(kName) + " Tools")));
  // The menu folder itself must be absent, which also relies on earlier tests having removed
  // theirs.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((programs + "\\" + kMenuFolder).c_str()));
  EXPECT_EQ("", page.desktopShortcutPath);
}

// The shortcut-icon step of branded editions on the real link object: Load, Resolve, GetPath,
// GetDescription, SetIconLocation and Save leave the desktop link with the new icon and its
// other fields; a link that is not there is not made.
TEST_F(ShortcutsWineTest, TheShortcutIconStepRepointsTheDesktopLinkOnly) {
  CInstallingPage page;
  page.CreateProgramShortcuts("prog.ico");
  const std::string dir = State().installDir;
  const std::string bin = dir + "\\bin";
  const std::string icon = scratch / "brand.ico";
  WriteWholeFile(icon, "icon");
  std::string target;
  // Compared with S_OK itself, so another success code such as S_FALSE would fail too.
  EXPECT_EQ(S_OK, programicons::SetShortcutIcon(DesktopLink(kName), icon, &target));
  EXPECT_EQ(dir + "\\prog.exe", target);
  // Only the icon differs from the link as first made.
  EXPECT_EQ("target=" + dir + "\\prog.exe workdir=" + bin +
                " description=Prog programmer icon=" + icon + ",0",
            ReadLink(DesktopLink(kName)));
  EXPECT_EQ("target=" + dir + "\\prog.exe workdir=" + bin +
                " description=Prog programmer icon=" + bin + "\\prog.ico,0",
            ReadLink(MenuLink(kName)))
      << "the start-menu link keeps its icon";

  // Two failing cases: an empty path, and the second shortcut's link, which this test never
  // creates.
  for (const std::string& missing : {std::string(), DesktopLink(std::string(kName) + " Tools")}) {
    // A leftover value shows that a failing call clears the output and does not merely leave it
    // alone.
    target = "old";
    EXPECT_TRUE(FAILED(programicons::SetShortcutIcon(missing, icon, &target))) << missing;
    EXPECT_EQ("", target) << missing;
    EXPECT_EQ("missing", ReadLink(DesktopLink(std::string(kName) + " Tools")));
  }
}

}  // namespace
}  // namespace setup::test
