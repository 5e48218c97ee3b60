// The safe start-up against a planted DLL: a probe program lies beside a DLL named like a
// system one, and loads that name with and without the restriction of the search path.
#include <gtest/gtest.h>

#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// The build puts the probe and the planted DLL in this folder beside the test program.
std::string PlantedBuildFolder() {
  return FolderOf(RunningProgram()) + "\\planted";
}

class DllSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"dll_search_probe.exe", "version.dll"}) {
      const std::string from = PlantedBuildFolder() + "\\" + name;
      ASSERT_TRUE(CopyFileA(from.c_str(), (scratch / name).c_str(), TRUE))
          << from << " error " << GetLastError();
    }
    // Wine prefers its own built-in system DLLs; an override for the probe alone lets a
    // native one found on the search path win, as it would on Windows. Wine gap: the
    // WINEDLLOVERRIDES variable only counts as the Unix environment passes it on; set here with
    // SetEnvironmentVariableA it does not reach the probe, so the override goes through the
    // registry. Windows ignores the key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProbeOverrides, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &overrides, nullptr),
              ERROR_SUCCESS);
    const char order[] = "native,builtin";
    ASSERT_EQ(RegSetValueExA(overrides, "version", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                             sizeof(order)),
              ERROR_SUCCESS);
  }

  void TearDown() override {
    if (overrides != nullptr) {
      RegDeleteValueA(overrides, "version");
      RegCloseKey(overrides);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kProbeDefaults);
  }

  // Runs the probe in the scratch folder and returns its exit code.
  DWORD RunProbe(const std::string& mode) {
    std::string commandLine = "\"";
    commandLine += scratch / "dll_search_probe.exe";
    commandLine += "\" " + mode;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        scratch.Path().c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start the probe, error " << GetLastError();
      return 0xFFFFFFFF;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
  }

  bool PlantedDllRan() {
    return GetFileAttributesA((scratch / "planted-dll-ran").c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  static constexpr const char* kProbeDefaults = "Software\\Wine\\AppDefaults\\dll_search_probe.exe";
  static constexpr const char* kProbeOverrides =
      "Software\\Wine\\AppDefaults\\dll_search_probe.exe\\DllOverrides";
  CScratchFolder scratch;
  HKEY overrides = nullptr;
};

TEST_F(DllSearchTest, WithoutTheRestrictionThePlantedDllIsLoaded) {
  // Shows that the trap works, so that the test below means something.
  EXPECT_EQ(RunProbe("plain"), 10u) << "10: loaded from beside the probe";
  EXPECT_TRUE(PlantedDllRan());
}

TEST_F(DllSearchTest, WithTheRestrictionOnlyTheSystemCopyIsLoaded) {
  EXPECT_EQ(RunProbe("restrict"), 11u)
      << "10: the planted copy was loaded; 2: the restriction is not available";
  EXPECT_FALSE(PlantedDllRan()) << "the planted DLL's entry point ran";
}

}  // namespace
}  // namespace setup::test
