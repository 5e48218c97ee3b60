// The payload code on the real Win32 API, one measurement per process, for the benchmark
// driver (setup_bench --wine) to run under Wine on the data it measured natively:
//
//   setup_bench_win32 unpack MEDIUM TEMP          MeasureVolumes and UnpackVolumes into TEMP
//   setup_bench_win32 expand MEDIUM TEMP INSTALL  ExpandPack of the packs in TEMP into INSTALL
//
// Paths are Windows paths; TEMP ends with a backslash and becomes the temporary path. Prints
// one line: the seconds of the operation, the peak working set in bytes, the number of volumes,
// and the working set before the operation began (what the process and Wine's libraries hold
// by themselves).
#include "../QuietSinks.h"
#include "platform/win32/WinApi.h"
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "payload/ExpandPack.h"
#include "payload/PayloadVolumes.h"
#include "platform/win32/Win32Platform.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

using namespace setup;

namespace {

using ::bench::CQuietOutput;
using ::bench::CQuietProgress;

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The process's own figures, as the system accounts them; the Wine process tree around it is
// not counted.
PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

unsigned long long startWorkingSet = 0;

int Report(double seconds, size_t volumes) {
  std::printf("%.6f %llu %u %llu\n", seconds,
              static_cast<unsigned long long>(Memory().PeakWorkingSetSize),
              static_cast<unsigned>(volumes), startWorkingSet);
  return 0;
}

int Run(const std::string& mode, const std::string& medium, const std::string& temp,
        const std::string& install) {
  // The system's temporary path comes from TMP first.
  SetEnvironmentVariableA("TMP", temp.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  State().setupDir = medium;
  State().iniPath = medium + "\\Setup.ini";
  CQuietProgress progress;
  CPayloadVolumes volumes(State(), progress);
  startWorkingSet = Memory().WorkingSetSize;
  if (mode == "unpack") {
    const double start = Now();
    volumes.MeasureVolumes();
    volumes.UnpackVolumes();
    return Report(Now() - start, volumes.VolumePaths().size());
  }

  volumes.MeasureVolumes();
  // What the destination page does: the installation folder and one target per volume.
  State().installDir = install;
  CreateDirectoryA(install.c_str(), nullptr);
  const uint32_t count = ReadIniNumber(ini::Disk1Number);
  for (uint32_t n = 1; n <= count; ++n) {
    const std::string target =
        install + "\\" + ReadIni(ini::Disk1DirTarget, static_cast<int>(n)) + "\\";
    CreateDirectoryA(target.c_str(), nullptr);
    State().packTargets.push_back(target);
  }
  CQuietOutput output;
  const double start = Now();
  for (size_t i = 0; i < State().packNames.size(); ++i) {
    ExpandPack(State().tempDir + State().packNames[i], State().packTargets[i], output);
  }
  const double seconds = Now() - start;
  if (output.posts != 1) {
    std::fprintf(stderr, "the expansion did not reach the payload's size\n");
    return 1;
  }
  return Report(seconds, State().packNames.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "unpack" && argc == 4) || (mode == "expand" && argc == 5))) {
    std::fprintf(stderr,
                 "usage: setup_bench_win32 unpack MEDIUM TEMP\n"
                 "       setup_bench_win32 expand MEDIUM TEMP INSTALL\n");
    return 2;
  }
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  SetOs(platform.get());
  try {
    return Run(mode, argv[2], argv[3], argc > 4 ? argv[4] : "");
  } catch (const CException& e) {
    std::fprintf(stderr, "%s\n", e.GetErrorMessage().c_str());
    return 1;
  }
}
