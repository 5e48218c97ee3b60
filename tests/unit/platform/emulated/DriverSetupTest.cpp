// The setup services' INF copy on an emulated machine: the lowest free oem<n>.inf in the INF
// folder, an identical copy reported instead of a second one, precompiled files left alone,
// a failure with no destination, and one event per registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/WinConstants.h"
#include "unit/platform/emulated/MachineFixture.h"

namespace setup::emulated::test {
namespace {

class DriverSetupTest : public MachineTest {
 protected:
  // Asked of the current machine on each call, so that after Make() the services are those of the
  // machine built from the new facts.
  IDriverSetup& Services() { return machine->DriverSetup(); }
};

TEST_F(DriverSetupTest, CopiesIntoTheLowestFreeOemName) {
  WriteHost(HostC("Windows/INF/oem0.inf"), "[Version]\nother\n");
  // With 0 and 2 taken the answer has to be 1: a gap is filled, instead of 3 following the highest
  // number.
  WriteHost(HostC("Windows/INF/OEM2.INF"), "[Version]\nthird\n");
  // A precompiled file by itself does not occupy its number, so oem1 still counts as free.
  WriteHost(HostC("Windows/INF/oem1.PNF"), "precompiled");
  WriteHost(HostC("Tools/bin/drv.inf"), "[Version]\nmine\n");

  std::string destination = "junk";
  ASSERT_TRUE(Services().CopyOemInf("C:\\Tools\\bin\\drv.inf", &destination));
  EXPECT_EQ(destination, "C:\\Windows\\INF\\oem1.inf");
  EXPECT_EQ(ReadHost(HostC("Windows/INF/oem1.inf")), "[Version]\nmine\n");
  EXPECT_EQ(ReadHost(HostC("Windows/INF/oem1.PNF")), "precompiled") << "a .PNF is left alone";
  EXPECT_FALSE(std::filesystem::exists(HostC("Windows/INF/drv.inf")))
      << "the system names the copy, not the package";
  const auto events = machine->Events().Lines();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0],
            "SetupCopyOEMInf source=\"C:\\Tools\\bin\\drv.inf\" "
            "destination=\"C:\\Windows\\INF\\oem1.inf\" result=copied");
}

TEST_F(DriverSetupTest, AnIdenticalInfAlreadyThereIsReported) {
  // The twin sits at number 4 while 0 to 3 are free, so it has to be found by its content before a
  // free number is chosen.
  WriteHost(HostC("Windows/INF/oem4.inf"), "[Version]\nmine\n");
  WriteHost(HostC("Tools/bin/drv.inf"), "[Version]\nmine\n");
  std::string destination;
  ASSERT_TRUE(Services().CopyOemInf("C:\\Tools\\bin\\drv.inf", &destination));
  EXPECT_EQ(destination, "C:\\Windows\\INF\\oem4.inf");
  EXPECT_FALSE(std::filesystem::exists(HostC("Windows/INF/oem0.inf")));
  ASSERT_EQ(machine->Events().Lines().size(), 1u);
  EXPECT_NE(machine->Events().Lines()[0].find("result=present"), std::string::npos)
      << machine->Events().Lines()[0];
}

TEST_F(DriverSetupTest, AMissingInfFailsWithoutADestination) {
  std::filesystem::create_directories(HostC("Tools/bin"));
  std::string destination = "junk";
  EXPECT_FALSE(Services().CopyOemInf("C:\\Tools\\bin\\none.inf", &destination));
  EXPECT_EQ(destination, "");
  EXPECT_EQ(machine->Files().LastError(), win::kErrorFileNotFound);
  // A source that cannot be found leaves no event at all, whereas a missing catalog is recorded as
  // a refusal.
  EXPECT_TRUE(machine->Events().Lines().empty());
}

TEST_F(DriverSetupTest, APackageWhoseCatalogIsMissingIsRefused) {
  // The [Version] section's catalog, in any of its platform forms, goes along with the INF.
  const std::string inf =
      "[Version]\nSignature=\"$Windows NT$\"\nCatalogFile.NTx86 = drv.cat ; signed\n"
      "[Strings]\nCatalogFile=ignored.cat\n";
  // Only drv.cat is demanded: the NTx86 form counts, the text after the semicolon is dropped, and
  // the entry under [Strings] has no effect because it is outside [Version].
  WriteHost(HostC("Tools/bin/drv.inf"), inf);
  std::string destination = "junk";
  EXPECT_FALSE(Services().CopyOemInf("C:\\Tools\\bin\\drv.inf", &destination));
  EXPECT_EQ(destination, "");
  EXPECT_EQ(machine->Files().LastError(), win::kErrorFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(HostC("Windows/INF/oem0.inf")));
  ASSERT_EQ(machine->Events().Lines().size(), 1u);
  EXPECT_EQ(machine->Events().Lines()[0],
            "SetupCopyOEMInf source=\"C:\\Tools\\bin\\drv.inf\" result=catalog \"drv.cat\" "
            "missing");

  // The catalog is found although its name is in capitals. ignored.cat is still absent, and the
  // copy goes through without it.
  WriteHost(HostC("Tools/bin/DRV.CAT"), "catalog");
  ASSERT_TRUE(Services().CopyOemInf("C:\\Tools\\bin\\drv.inf", &destination));
  EXPECT_EQ(destination, "C:\\Windows\\INF\\oem0.inf");
}

TEST_F(DriverSetupTest, TheRedirectionSwitchesAreThoseOfTheFileSystem) {
  IDriverSetup& services = Services();
  ASSERT_TRUE(services.HasDisableRedirection());
  ASSERT_TRUE(services.HasRevertRedirection());
  RedirectionState saved = 7;
  ASSERT_TRUE(services.DisableRedirection(&saved));
  EXPECT_FALSE(machine->FileSystem().Redirecting());
  // The refusal does not use up the saved state, since the next call still switches redirection
  // back with it.
  EXPECT_FALSE(services.RevertRedirection(saved + 2)) << "a state no switch-off saved";
  ASSERT_TRUE(services.RevertRedirection(saved));
  EXPECT_TRUE(machine->FileSystem().Redirecting());

  // Whether the functions exist depends on the machine's facts, so the check needs a machine built
  // with the 9x platform id.
  MachineFacts nineX;
  nineX.platformId = win::kVerPlatformWin32Windows;
  nineX.architecture = win::kProcessorArchitectureIntel;
  Make(nineX);
  EXPECT_FALSE(Services().HasDisableRedirection()) << "the 9x family has no such function";
}

}  // namespace
}  // namespace setup::emulated::test
