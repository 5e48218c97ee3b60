// The driver steps on emulated NT machines of both widths: the package's variants chosen,
// its INF registered and the old copy removed, the driver and library copied into the native
// system folders with redirection switched off on 64-bit machines, and the legacy service's
// file and key (its copy left to the redirection). Names that would make the step delete or
// rename the wrong file, and the failures of the services, have their own cases.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "install/DriverSteps.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "platform/emulated/RegistryStore.h"
#include "setup/SetupState.h"
#include "unit/common/MachineFixture.h"

namespace setup::testing {
namespace {

constexpr bool k64 = true;
constexpr bool k32 = false;

const char kInstallDir[] = "C:\\Tools\\TP7";
const char kBin[] = "C:\\Tools\\TP7\\bin\\";
const char kSys32[] = "C:\\Windows\\System32\\";
const char kWow64[] = "C:\\Windows\\SysWOW64\\";

class CRecordingDisplay final : public drivers::IStepDisplay {
 public:
  void SetDetailText(const std::string& text) override { details.push_back(text); }
  void ShowStepMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> details;
  std::vector<std::string> messages;
};

std::string Ini(int number, const std::string& extra = "") {
  return "[SystemFile]\nNumber=" + std::to_string(number) +
         "\nFile1=drv.inf\nFile2=drv.sys\nFile3=drv.dll\n" + extra;
}

class DriverStepsTest : public MachineTest {
 protected:
  // A machine of the width asked, with the state as the start-up leaves it there.
  void Prepare(bool is64, int programmerType, const std::string& setupIni) {
    emulated::MachineFacts facts;
    facts.architecture = is64 ? win::kProcessorArchitectureAmd64 : win::kProcessorArchitectureIntel;
    MakeMachine(facts);
    State().iniPath = "D:\\Setup.ini";
    State().installDir = kInstallDir;
    State().platformId = win::kVerPlatformWin32Nt;
    State().is64BitOs = is64;
    State().programmerType = programmerType;
    WriteHostFile("D:\\Setup.ini", setupIni);
  }
  // The package as the packs leave it: both variants, the catalog and the INF.
  void WritePackage() {
    for (const char* name : {"drv.inf", "drv.sys", "drv64.sys", "drv.cat", "drv.dll", "drv64.dll"})
      WriteHostFile(std::string(kBin) + name, name);
  }
  std::string Package(const std::string& name) const {
    const std::string path = std::string(kBin) + name;
    return HostExists(path) ? ReadHostFile(path) : "<missing>";
  }
  std::string System(const std::string& name) const {
    const std::string path = kSys32 + name;
    return HostExists(path) ? ReadHostFile(path) : "<missing>";
  }
  std::string Wow64(const std::string& name) const {
    const std::string path = kWow64 + name;
    return HostExists(path) ? ReadHostFile(path) : "<missing>";
  }
  std::string RunPackage() { return drivers::InstallDriverPackage(display); }

  std::optional<std::string> ServiceValue(const std::string& name, uint32_t* type = nullptr) {
    const emulated::RegistryKey* key =
        emulated::CRegistryStore::Find(machine->RegistryData().Root(win::kHkeyLocalMachine),
                                       "SYSTEM\\CurrentControlSet\\Services\\ZARVO");
    if (key == nullptr || key->Value(name) == nullptr) return std::nullopt;
    if (type != nullptr) *type = key->Value(name)->type;
    return key->Value(name)->data;
  }

  CRecordingDisplay display;
};

TEST_F(DriverStepsTest, PackageByWidthTypeAndNumber) {
  const struct {
    bool is64;
    int type;
    int number;
    // The package folder afterwards: drv.sys, drv64.sys, drv.cat, drv.dll, drv64.dll.
    std::vector<std::string> package;
    // The native system folder afterwards: drivers\drv.sys, drv.dll.
    std::vector<std::string> system;
    std::vector<std::string> details;
  } cases[] = {
      {k32,
       2,
       3,
       {"drv.sys", "<missing>", "<missing>", "drv.dll", "<missing>"},
       {"drv.sys", "drv.dll"},
       {"C:\\Windows\\INF\\oem0.inf", "C:\\Windows\\System32\\drivers\\drv.sys",
        "C:\\Windows\\System32\\drv.dll"}},
      {k64,
       3,
       3,
       {"drv64.sys", "<missing>", "drv.cat", "drv64.dll", "<missing>"},
       {"drv64.sys", "drv64.dll"},
       {"C:\\Windows\\INF\\oem0.inf", "C:\\Windows\\System32\\drivers\\drv.sys",
        "C:\\Windows\\System32\\drv.dll"}},
      // Only 3 copies the library; other types keep the package as the packs left it.
      {k64,
       1,
       1,
       {"drv.sys", "drv64.sys", "drv.cat", "drv.dll", "drv64.dll"},
       {"drv.sys", "<missing>"},
       {"C:\\Windows\\INF\\oem0.inf", "C:\\Windows\\System32\\drivers\\drv.sys"}},
      {k32,
       5,
       2,
       {"drv.sys", "drv64.sys", "drv.cat", "drv.dll", "drv64.dll"},
       {"drv.sys", "<missing>"},
       {"C:\\Windows\\INF\\oem0.inf", "C:\\Windows\\System32\\drivers\\drv.sys"}},
      // Number 0: nothing at all, not even the choice of variants.
      {k64,
       2,
       0,
       {"drv.sys", "drv64.sys", "drv.cat", "drv.dll", "drv64.dll"},
       {"<missing>", "<missing>"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.is64 ? "64" : "32") + "-bit, type " + std::to_string(c.type) +
                 ", Number " + std::to_string(c.number));
    Prepare(c.is64, c.type, Ini(c.number));
    WritePackage();
    display = {};
    const std::string oemInf = RunPackage();

    const std::vector<std::string> package = {Package("drv.sys"), Package("drv64.sys"),
                                              Package("drv.cat"), Package("drv.dll"),
                                              Package("drv64.dll")};
    EXPECT_EQ(package, c.package);
    EXPECT_EQ((std::vector<std::string>{System("drivers\\drv.sys"), System("drv.dll")}), c.system);
    EXPECT_EQ(display.details, c.details);
    EXPECT_EQ(oemInf, c.number == 0 ? "" : "C:\\Windows\\INF\\oem0.inf");
    EXPECT_TRUE(display.messages.empty()) << display.messages.front();
    // The 32-bit view of the system folder gets nothing, and the worker is redirected again.
    EXPECT_EQ(Wow64("drivers\\drv.sys"), "<missing>");
    EXPECT_EQ(Wow64("drv.dll"), "<missing>");
    EXPECT_EQ(machine->FileSystem().Redirecting(), c.is64);
  }
}

TEST_F(DriverStepsTest, TheOldInfAndItsPrecompiledCopyGoBeforeTheRegistration) {
  Prepare(k32, 1, Ini(1));
  WritePackage();
  WriteHostFile("C:\\Windows\\INF\\drv.inf", "old");
  WriteHostFile("C:\\Windows\\INF\\drv.PNF", "old precompiled");
  WriteHostFile("C:\\Windows\\INF\\oem0.inf", "someone else's");
  EXPECT_EQ(RunPackage(), "C:\\Windows\\INF\\oem1.inf");
  EXPECT_FALSE(HostExists("C:\\Windows\\INF\\drv.inf"));
  EXPECT_FALSE(HostExists("C:\\Windows\\INF\\drv.PNF"));
  EXPECT_EQ(ReadHostFile("C:\\Windows\\INF\\oem0.inf"), "someone else's");
  EXPECT_EQ(ReadHostFile("C:\\Windows\\INF\\oem1.inf"), "drv.inf");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"SetupCopyOEMInf source=\"C:\\Tools\\TP7\\bin\\drv.inf\" "
                                      "destination=\"C:\\Windows\\INF\\oem1.inf\" result=copied"}));
}

// Names from Setup.ini that the step's derivations would turn against the files they name.
TEST_F(DriverStepsTest, NamesThatWouldHitTheWrongFileAreLeftAlone) {
  // An INF without an extension has no precompiled copy; a bare "PNF" in the current folder
  // is not it.
  Prepare(k32, 1, "[SystemFile]\nNumber=1\nFile1=drvinf\nFile2=drv.sys\n");
  WriteHostFile(std::string(kBin) + "drvinf", "inf");
  WriteHostFile("C:\\Windows\\INF\\drvinf", "old");
  WriteHostFile("D:\\PNF", "keep");
  RunPackage();
  EXPECT_FALSE(HostExists("C:\\Windows\\INF\\drvinf"));
  EXPECT_EQ(ReadHostFile("D:\\PNF"), "keep");

  // A path in File1 reaches no file outside the INF folder.
  Prepare(k32, 1, "[SystemFile]\nNumber=1\nFile1=..\\win.ini\nFile2=drv.sys\n");
  WriteHostFile("C:\\Windows\\win.ini", "keep");
  RunPackage();
  EXPECT_EQ(ReadHostFile("C:\\Windows\\win.ini"), "keep");

  // Names in capitals are the same files; a driver named without ".sys" has no variants, so
  // it is not deleted as its own 64-bit variant on a 32-bit machine.
  Prepare(k32, 2, "[SystemFile]\nNumber=3\nFile1=DRV.INF\nFile2=DRV.SYS\nFile3=drv.bin\n");
  WriteHostFile(std::string(kBin) + "DRV.SYS", "32");
  WriteHostFile(std::string(kBin) + "DRV64.SYS", "64");
  WriteHostFile(std::string(kBin) + "drv.bin", "library");
  RunPackage();
  EXPECT_EQ(Package("DRV.SYS"), "32");
  EXPECT_EQ(Package("DRV64.SYS"), "<missing>");
  EXPECT_EQ(Package("drv.bin"), "library");
  EXPECT_EQ(System("drivers\\DRV.SYS"), "32");
}

TEST_F(DriverStepsTest, AMissingSixtyFourBitVariantKeepsThePlainFile) {
  // No drv64.sys on the medium, and no library at all (File3 empty) while Number is 1.
  Prepare(k64, 2, "[SystemFile]\nNumber=1\nFile1=drv.inf\nFile2=drv.sys\n");
  WriteHostFile(std::string(kBin) + "drv.inf", "inf");
  WriteHostFile(std::string(kBin) + "drv.sys", "plain");
  RunPackage();
  EXPECT_EQ(Package("drv.sys"), "plain") << "deleted for a rename that could not happen";
  EXPECT_EQ(System("drivers\\drv.sys"), "plain");
  EXPECT_EQ(display.details, (std::vector<std::string>{"C:\\Windows\\INF\\oem0.inf",
                                                       "C:\\Windows\\System32\\drivers\\drv.sys"}));
}

TEST_F(DriverStepsTest, FailuresOfTheServices) {
  const struct {
    const char* what;
    FaultKind fault;
    bool is64;
    const char* oemInf;
    const char* driver;  // in the native drivers folder
    int reverts;
  } cases[] = {
      // A failed registration leaves the name and the first detail empty; the copies run.
      {"copy of the INF", FaultKind::CopyOemInf, k32, "", "drv.sys", 0},
      {"copy of the INF", FaultKind::CopyOemInf, k64, "", "drv64.sys", 1},
      // Without either switch, or when switching off fails, nothing is copied: the copies
      // would land in SysWOW64. Only a successful switch-off is reverted.
      {"no switch-off", FaultKind::FindDisableRedirection, k64, "C:\\Windows\\INF\\oem0.inf",
       "<missing>", 0},
      {"no revert", FaultKind::FindRevertRedirection, k64, "C:\\Windows\\INF\\oem0.inf",
       "<missing>", 0},
      {"failed switch-off", FaultKind::DisableRedirection, k64, "C:\\Windows\\INF\\oem0.inf",
       "<missing>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.is64 ? " on 64-bit" : " on 32-bit"));
    Prepare(c.is64, 3, Ini(1));
    WritePackage();
    display = {};
    CFaultPlatform faults(*machine);
    SetOs(&faults);
    faults.FailCall(c.fault, 1, true);
    EXPECT_EQ(RunPackage(), c.oemInf);
    ASSERT_FALSE(display.details.empty());
    EXPECT_EQ(display.details.front(), c.oemInf);
    EXPECT_EQ(System("drivers\\drv.sys"), c.driver);
    EXPECT_EQ(Wow64("drivers\\drv.sys"), "<missing>");
    EXPECT_EQ(faults.Calls(FaultKind::RevertRedirection), c.reverts);
    EXPECT_TRUE(machine->FileSystem().Redirecting() || !c.is64);
    SetOs(machine.get());
  }
}

TEST_F(DriverStepsTest, LegacyServiceFileFollowsTheRedirectionAndTheKeyHoldsFiveValues) {
  for (const bool is64 : {k32, k64}) {
    SCOPED_TRACE(is64 ? "64-bit" : "32-bit");
    Prepare(is64, 0, "");
    WriteHostFile(std::string(kBin) + "Zarvo.sys", "zarvo");
    // An existing key keeps its other values.
    RegKey key = 0;
    ASSERT_EQ(machine->Registry().CreateKey(win::kHkeyLocalMachine,
                                            "SYSTEM\\CurrentControlSet\\Services\\ZARVO",
                                            win::kKeyWrite, &key, nullptr),
              0);
    machine->Registry().SetValue(key, "Start", win::kRegDword, std::string("\3\0\0\0", 4));
    machine->Registry().SetValue(key, "Group", win::kRegSz, std::string("Extended\0", 9));
    machine->Registry().CloseKey(key);

    drivers::InstallLegacyDriverService(display);
    EXPECT_EQ(System("drivers\\Zarvo.sys"), is64 ? "<missing>" : "zarvo");
    EXPECT_EQ(Wow64("drivers\\Zarvo.sys"), is64 ? "zarvo" : "<missing>");
    const struct {
      const char* name;
      uint32_t type;
      std::string data;
    } values[] = {
        {"DisplayName", win::kRegSz, std::string("ZARVO\0", 6)},
        {"ErrorControl", win::kRegDword, std::string("\1\0\0\0", 4)},
        {"ImagePath", win::kRegSz, std::string("System32\\DRIVERS\\Zarvo.sys\0", 27)},
        {"Start", win::kRegDword, std::string("\2\0\0\0", 4)},
        {"Type", win::kRegDword, std::string("\1\0\0\0", 4)},
        {"Group", win::kRegSz, std::string("Extended\0", 9)},
    };
    for (const auto& v : values) {
      uint32_t type = 0;
      EXPECT_EQ(ServiceValue(v.name, &type), v.data) << v.name;
      EXPECT_EQ(type, v.type) << v.name;
    }
    EXPECT_TRUE(display.messages.empty());
    EXPECT_TRUE(display.details.empty()) << "the legacy step shows no file";
  }
}

TEST_F(DriverStepsTest, LegacyServiceWithoutItsFileOrItsKey) {
  // No driver file in the package: the key is still written.
  Prepare(k32, 0, "");
  drivers::InstallLegacyDriverService(display);
  EXPECT_EQ(System("drivers\\Zarvo.sys"), "<missing>");
  EXPECT_EQ(ServiceValue("Type"), std::string("\1\0\0\0", 4));

  // A key that cannot be made: the message, and no value.
  Prepare(k32, 0, "");
  WriteHostFile(std::string(kBin) + "Zarvo.sys", "zarvo");
  CFaultPlatform faults(*machine);
  SetOs(&faults);
  faults.FailCall(FaultKind::RegCreate, 1);
  drivers::InstallLegacyDriverService(display);
  SetOs(machine.get());
  EXPECT_EQ(display.messages, (std::vector<std::string>{"Register error!"}));
  EXPECT_EQ(faults.Calls(FaultKind::RegSet), 0) << "no value after the failed key";
  EXPECT_EQ(ServiceValue("DisplayName"), std::nullopt);
  EXPECT_EQ(System("drivers\\Zarvo.sys"), "zarvo") << "the copy comes before the key";
}

}  // namespace
}  // namespace setup::testing
