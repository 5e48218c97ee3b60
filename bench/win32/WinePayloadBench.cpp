// The payload code on the real Win32 API, one measurement per process, for the benchmark
// driver (setup_bench --wine) to run under Wine on the data it measured natively:
//
//   setup_bench_win32 unpack MEDIUM TEMP          MeasureVolumes and UnpackVolumes into TEMP
//   setup_bench_win32 expand MEDIUM TEMP INSTALL  ExpandPack of the packs in TEMP into INSTALL
//   setup_bench_win32 bare MEDIUM TEMP INSTALL    the same files made by a bare Win32 loop
//
// Paths are Windows paths; TEMP ends with a backslash and becomes the temporary path. Prints
// one line: the seconds of the operation, the peak working set in bytes, the number of volumes,
// and the working set before the operation began (what the process and Wine's libraries hold
// by themselves).
#include "../QuietSinks.h"
#include "platform/win32/WinApi.h"
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "payload/ExpandPack.h"
#include "payload/PackFormat.h"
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

// Wine's floor for the expansion: the same packs read in large blocks and the same files made
// with nothing but the calls every installer makes for a file (create, write, set its time,
// close), each distinct date-time word converted once, and the pack deleted at the end. No
// checks of names or paths and no progress: what is left is the cost of the file system.
class CBareExpansion {
 public:
  bool Pack(const std::string& packPath, const std::string& targetDir) {
    HANDLE pack = CreateFileA(packPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pack == INVALID_HANDLE_VALUE) return false;
    input = pack;
    begin = end = 0;
    unsigned char header[4];
    bool ok = Take(header, sizeof header) == sizeof header;
    while (ok) {
      std::string name;
      int c;
      while ((c = Byte()) > 0) name.push_back(static_cast<char>(c));
      if (c < 0) break;  // the end of the pack
      unsigned char words[8];
      if (Take(words, sizeof words) != sizeof words) {
        ok = false;
        break;
      }
      uint32_t size, dateTime;
      std::memcpy(&size, words, 4);
      std::memcpy(&dateTime, words + 4, 4);
      ok = File(targetDir + name, size, dateTime);
    }
    CloseHandle(pack);
    DeleteFileA(packPath.c_str());
    return ok;
  }

 private:
  bool File(const std::string& path, uint32_t size, uint32_t dateTime) {
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && size > 0) {
      if (begin == end && !Fill()) {
        ok = false;
        break;
      }
      DWORD n = static_cast<DWORD>(std::min<size_t>(size, end - begin));
      DWORD put = 0;
      ok = WriteFile(out, buffer.data() + begin, n, &put, nullptr) && put == n;
      begin += n;
      size -= n;
    }
    FILETIME write;
    if (ok && Time(dateTime, &write)) SetFileTime(out, nullptr, nullptr, &write);
    CloseHandle(out);
    return ok;
  }

  bool Time(uint32_t word, FILETIME* result) {
    if (!haveTime || word != lastWord) {
      FileTime value = 0;
      haveTime = Os().System().LocalFieldsToFileTime(pack::DecodeDateTime(word), &value);
      lastWord = word;
      lastTime.dwLowDateTime = static_cast<DWORD>(value);
      lastTime.dwHighDateTime = static_cast<DWORD>(value >> 32);
    }
    *result = lastTime;
    return haveTime;
  }

  bool Fill() {
    DWORD got = 0;
    if (!ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      return false;
    }
    begin = 0;
    end = got;
    return got > 0;
  }
  int Byte() {
    if (begin == end && !Fill()) return -1;
    return buffer[begin++];
  }
  size_t Take(unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
      int c = Byte();
      if (c < 0) break;
      out[done++] = static_cast<unsigned char>(c);
    }
    return done;
  }

  HANDLE input = INVALID_HANDLE_VALUE;
  std::vector<unsigned char> buffer = std::vector<unsigned char>(64 * 1024);
  size_t begin = 0;
  size_t end = 0;
  bool haveTime = false;
  uint32_t lastWord = 0;
  FILETIME lastTime = {};
};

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
  if (mode == "bare") {
    CBareExpansion bare;
    const double start = Now();
    for (size_t i = 0; i < State().packNames.size(); ++i) {
      if (!bare.Pack(State().tempDir + State().packNames[i], State().packTargets[i])) {
        std::fprintf(stderr, "the bare loop could not write %s\n", State().packNames[i].c_str());
        return 1;
      }
    }
    return Report(Now() - start, State().packNames.size());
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
  if (!((mode == "unpack" && argc == 4) || ((mode == "expand" || mode == "bare") && argc == 5))) {
    std::fprintf(stderr,
                 "usage: setup_bench_win32 unpack MEDIUM TEMP\n"
                 "       setup_bench_win32 expand MEDIUM TEMP INSTALL\n"
                 "       setup_bench_win32 bare MEDIUM TEMP INSTALL\n");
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
