// The whole install of a benchmark medium, start to completion page, beside the peers a user
// would compare it with, measured in the same run:
//   - setup-sim run on an emulated machine, driven by a scenario (native; the setup's pauses
//     pass in the machine's virtual time, so its figures hold none of them);
//   - Setup.exe under Wine, driven by the same scenario through wizard-driver.exe, with the
//     three 1000 ms pauses of the install sequence subtracted from its real time;
//   - an NSIS 3 installer (zlib, not solid) of the same tree, run silently (/S) on the same
//     Wine prefix and the same server.
// Under Wine both run on the prefix's default virtual desktop (bench/run.sh sets it), as the
// scenario runs do: Wine then places and hides windows itself. On a bare X display without a
// window manager, each top-level window that goes away makes Wine wait up to 2 s for a
// manager that never answers, which would be measured as the setup's time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// The Setup.ini template of the benchmark's media: the files only, no driver and no
// registration (programmer type 4), the shortcuts of every medium.
std::string BenchIniTemplate();

struct WholeInstallTools {
  std::string setupSim;   // native setup-sim
  std::string setupExe;   // Windows Setup.exe; empty: no Wine walk
  std::string driverExe;  // wizard-driver.exe
  std::string makensis;   // empty: no NSIS peer
};

// Native references of the same payload measured in the same run.
struct NativeReference {
  double unzipSeconds = 0;  // unzip -p of every volume
  double tarSeconds = 0;    // tar -xf of the tree
};

// Runs the walks of shape's medium (root/medium, built from root/src) runs times each and
// prints the best of each with ratios.
void MeasureWholeInstall(const std::filesystem::path& root, char shape, uint64_t bytes, int runs,
                         const WholeInstallTools& tools, const NativeReference& native);

}  // namespace bench
