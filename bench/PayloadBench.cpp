// Throughput of the payload code against the tools a user would compare it with, on the same
// data in the same run: UnpackVolumes against unzip -p of the same deflate streams, ExpandPack
// against tar -xf of an uncompressed tar and cp -r of the tree. Every measurement runs in a
// child process of its own so that its peak memory (maxrss) is its alone.
//
// With --wine, the same run also measures the Windows build's setup_bench_win32.exe on the real
// Win32 API under Wine (WINEPREFIX must be set), on the same medium and against the same
// references and against a bare Win32 loop that makes the same files; its peak memory is the
// one the Windows process reports for itself.
//
// Then the whole install of each shape (WholeInstall.h): setup-sim natively, and with --setup
// Setup.exe under Wine beside an NSIS installer of the same tree (--makensis).
//
//   setup_bench [--work DIR] [--shapes AB] [--runs N] [--seed N] [--wine EXE]
//               [--setup SETUP.EXE --driver WIZARD-DRIVER.EXE] [--makensis PATH]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "HostPlatform.h"
#include "QuietSinks.h"
#include "WholeInstall.h"
#include "payload/ExpandPack.h"
#include "payload/PayloadVolumes.h"
#include "platform/Platform.h"
#include "platform/emulated/EmulatedMachine.h"
#include "setup/SetupState.h"

namespace fs = std::filesystem;
using namespace setup;

namespace {

using Clock = std::chrono::steady_clock;

// ---- data -------------------------------------------------------------------------------

// Text that compresses as program sources and documents do (about 3:1 with deflate).
class CTextGenerator {
 public:
  explicit CTextGenerator(uint64_t seed) : random(seed) {
    const char* words[] = {"the",     "device",   "programmer", "setup",  "file",   "buffer",
                           "return",  "int",      "value",      "static", "void",   "const",
                           "address", "sector",   "verify",     "erase",  "chip",   "if",
                           "else",    "for",      "while",      "struct", "error",  "data",
                           "length",  "pointer",  "write",      "read",   "flash",  "memory",
                           "config",  "register", "timeout",    "status", "packet", "command"};
    for (const char* w : words) vocabulary.push_back(w);
  }
  void Fill(std::string* out, size_t size) {
    out->clear();
    std::uniform_int_distribution<size_t> pick(0, vocabulary.size() - 1);
    std::uniform_int_distribution<int> digit(0, 9999);
    while (out->size() < size) {
      int r = static_cast<int>(random() % 16);
      if (r == 0) {
        *out += "\r\n";
      } else if (r == 1) {
        *out += std::to_string(digit(random));
        out->push_back(' ');
      } else {
        *out += vocabulary[pick(random)];
        out->push_back(r == 2 ? ';' : ' ');
      }
    }
    out->resize(size);
  }

 private:
  std::mt19937_64 random;
  std::vector<std::string> vocabulary;
};

void FillRandom(std::mt19937_64& random, std::string* out, size_t size) {
  out->resize(size);
  for (size_t i = 0; i < size; i += 8) {
    uint64_t v = random();
    std::memcpy(out->data() + i, &v, std::min<size_t>(8, size - i));
  }
}

void WriteFile(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// (A) 3,000 files of 1 to 16 KB of text in 30 folders; (B) 6 files of 40 MB, half text, half
// random. Returns the payload bytes.
uint64_t MakeShape(char shape, const fs::path& root, uint64_t seed) {
  fs::create_directories(root);
  std::mt19937_64 random(seed);
  CTextGenerator text(seed + 1);
  std::string data;
  uint64_t total = 0;
  if (shape == 'A') {
    std::uniform_int_distribution<size_t> size(1024, 16 * 1024);
    for (int folder = 0; folder < 30; ++folder) {
      fs::path dir = root / ("dir" + std::to_string(folder));
      fs::create_directories(dir);
      for (int file = 0; file < 100; ++file) {
        text.Fill(&data, size(random));
        WriteFile(dir / ("file" + std::to_string(file) + ".txt"), data);
        total += data.size();
      }
    }
  } else {
    for (int file = 0; file < 6; ++file) {
      if (file % 2 == 0) {
        text.Fill(&data, 40u << 20);
      } else {
        FillRandom(random, &data, 40u << 20);
      }
      WriteFile(root / ("big" + std::to_string(file) + ".bin"), data);
      total += data.size();
    }
  }
  return total;
}

// ---- measuring --------------------------------------------------------------------------

struct Sample {
  double seconds = 0;        // wall time of the whole child process
  double innerSeconds = -1;  // the operation alone, as the child reports it
  long maxrssKb = 0;
  // What the Windows program reports besides its time: its own peak working set and the
  // number of volumes or packs it went through.
  unsigned long long peakWorkingSet = 0;
  unsigned volumes = 0;
  unsigned long long startWorkingSet = 0;
};

// Runs argv as a child; its stdout goes to outputFile (or /dev/null), and a first line holding
// a number is taken as the child's own timing when captureInner is set.
Sample RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                bool captureInner) {
  int pipeFds[2] = {-1, -1};
  if (captureInner && pipe(pipeFds) != 0) std::exit(3);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (captureInner) {
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      close(pipeFds[1]);
    } else {
      std::FILE* out = std::fopen(outputFile.empty() ? "/dev/null" : outputFile.c_str(), "wb");
      dup2(fileno(out), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  std::string reported;
  if (captureInner) {
    close(pipeFds[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) reported.append(buffer, n);
    close(pipeFds[0]);
  }
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  Sample s;
  s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  s.maxrssKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "setup_bench: " << argv[0] << " " << (argv.size() > 1 ? argv[1] : "")
              << " failed (status " << status << ")\n"
              << reported;
    std::exit(1);
  }
  if (captureInner) {
    std::sscanf(reported.c_str(), "%lf %llu %u %llu", &s.innerSeconds, &s.peakWorkingSet,
                &s.volumes, &s.startWorkingSet);
  }
  return s;
}

// The fastest run, which the load of other processes disturbs least, with the highest peak
// memory of all runs.
Sample Best(std::vector<Sample> samples) {
  auto time = [](const Sample& s) { return s.innerSeconds >= 0 ? s.innerSeconds : s.seconds; };
  Sample best =
      *std::min_element(samples.begin(), samples.end(),
                        [&](const Sample& a, const Sample& b) { return time(a) < time(b); });
  for (const Sample& s : samples) {
    best.maxrssKb = std::max(best.maxrssKb, s.maxrssKb);
    best.peakWorkingSet = std::max(best.peakWorkingSet, s.peakWorkingSet);
  }
  return best;
}

// ---- the children that run the setup's code --------------------------------------------

using ::bench::CQuietOutput;
using ::bench::CQuietProgress;

std::unique_ptr<emulated::CEmulatedMachine> OpenMachine(const std::string& folder) {
  std::string error;
  auto machine = emulated::CEmulatedMachine::Open(folder, &error);
  if (!machine) {
    std::cerr << "setup_bench: " << error << "\n";
    std::exit(2);
  }
  SetOs(machine.get());
  State().setupDir = "D:";
  State().iniPath = "D:\\Setup.ini";
  return machine;
}

int UnpackChild(const std::string& folder) {
  auto machine = OpenMachine(folder);
  CQuietProgress progress;
  CPayloadVolumes volumes(State(), progress);
  auto start = Clock::now();
  try {
    volumes.MeasureVolumes();
    volumes.UnpackVolumes();
  } catch (const CException& e) {
    std::cerr << e.GetErrorMessage() << "\n";
    return 1;
  }
  std::printf("%.6f\n", std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

// Expands each pack into its target on the current platform and prints the seconds it took;
// fails when the payload was not consumed to its end.
int TimeExpansion(const std::vector<std::string>& packs, const std::vector<std::string>& targets) {
  CQuietOutput output;
  auto start = Clock::now();
  for (size_t i = 0; i < packs.size(); ++i) ExpandPack(packs[i], targets[i], output);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (output.posts != 1) {
    std::cerr << "the expansion did not reach the payload's size\n";
    return 1;
  }
  std::printf("%.6f\n", seconds);
  return 0;
}

int ExpandChild(const std::string& folder) {
  auto machine = OpenMachine(folder);
  CQuietProgress progress;
  CPayloadVolumes volumes(State(), progress);
  volumes.MeasureVolumes();
  // What the destination page does: the installation folder and one target per volume.
  State().installDir = "C:\\Bench";
  Os().Files().CreateDirectory(State().installDir);
  uint32_t count = Os().Profile().ReadInt("Disk1", "Number", 0, State().iniPath);
  for (uint32_t n = 1; n <= count; ++n) {
    std::string dir =
        Os().Profile().ReadString("Disk1", "Dir" + std::to_string(n), "", 20, State().iniPath);
    std::string target = State().installDir + "\\" + dir + "\\";
    if (!Os().Files().Exists(target)) Os().Files().CreateDirectory(target);
    State().packTargets.push_back(target);
  }
  std::vector<std::string> packs;
  for (const std::string& name : State().packNames) packs.push_back(State().tempDir + name);
  return TimeExpansion(packs, State().packTargets);
}

// The same expansion with the host's files straight underneath: the packs the emulated machine
// holds, written into hostRoot.
int ExpandHostChild(const std::string& folder, const std::string& hostRoot) {
  std::vector<std::string> packs, targets;
  {
    auto machine = OpenMachine(folder);
    CQuietProgress progress;
    CPayloadVolumes volumes(State(), progress);
    volumes.MeasureVolumes();
    uint32_t count = Os().Profile().ReadInt("Disk1", "Number", 0, State().iniPath);
    for (uint32_t n = 1; n <= count; ++n) {
      std::string dir =
          Os().Profile().ReadString("Disk1", "Dir" + std::to_string(n), "", 20, State().iniPath);
      std::replace(dir.begin(), dir.end(), '\\', '/');
      fs::create_directories(fs::path(hostRoot) / dir);
      targets.push_back((fs::path(hostRoot) / dir).string() + "/");
    }
    for (const std::string& name : State().packNames) {
      emulated::ResolvedPath resolved;
      machine->FileSystem().Resolve(State().tempDir + name, &resolved);
      packs.push_back(resolved.host);
    }
    SetOs(nullptr);
  }
  auto host = bench::CreateHostPlatform();
  SetOs(host.get());
  return TimeExpansion(packs, targets);
}

// ---- the driver -------------------------------------------------------------------------

std::string Ratio(double setup, double reference) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", setup / reference);
  return text;
}

std::string Figure(const Sample& s, uint64_t bytes, bool inner) {
  double seconds = inner && s.innerSeconds >= 0 ? s.innerSeconds : s.seconds;
  char text[96];
  std::snprintf(text, sizeof text, "%8.3f s %8.1f MB/s %7.1f MiB", seconds,
                static_cast<double>(bytes) / seconds / 1e6, s.maxrssKb / 1024.0);
  return text;
}

// Wine's drive Z: is the host's root.
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::string WineFigure(const Sample& s, uint64_t bytes) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%8.3f s %8.1f MB/s %7.1f MiB peak working set (%.1f MiB before)", s.innerSeconds,
                static_cast<double>(bytes) / s.innerSeconds / 1e6, s.peakWorkingSet / 1048576.0,
                s.startWorkingSet / 1048576.0);
  return text;
}

int Drive(const fs::path& work, const std::string& shapes, int runs, uint64_t seed,
          const std::string& self, const std::string& wineProgram,
          const bench::WholeInstallTools& tools) {
  for (char shape : shapes) {
    fs::path root = work / (std::string("shape") + shape);
    fs::remove_all(root);
    std::cout << "shape " << shape << ": generating...\n" << std::flush;
    uint64_t bytes = MakeShape(shape, root / "src", seed);
    fs::create_directories(root / "medium");
    WriteFile(root / "template.ini", bench::BenchIniTemplate());
    RunChild({MKMEDIUM_PATH, "build", (root / "src").string(), (root / "medium").string(), "--ini",
              (root / "template.ini").string()},
             "", false);
    RunChild({"tar", "-cf", (root / "src.tar").string(), "-C", (root / "src").string(), "."}, "",
             false);

    emulated::MachineFacts facts;
    facts.drives['D'] = (root / "medium").string();
    std::string error;
    std::string machineDir = (root / "machine").string();
    if (!emulated::CEmulatedMachine::Create(machineDir, facts, &error)) {
      std::cerr << "setup_bench: " << error << "\n";
      return 1;
    }
    std::string temp;
    std::string bench;
    {
      auto machine = OpenMachine(machineDir);
      emulated::ResolvedPath resolved;
      machine->FileSystem().Resolve(Os().Paths().TempPath(260), &resolved);
      temp = resolved.host;
      machine->FileSystem().Resolve("C:\\Bench", &resolved);
      bench = resolved.host;
      SetOs(nullptr);
    }
    std::vector<fs::path> volumes;
    for (const auto& e : fs::directory_iterator(root / "medium")) {
      if (e.path().extension() == ".zip") volumes.push_back(e.path());
    }
    std::sort(volumes.begin(), volumes.end());
    std::string unzipScript = "cd '" + (root / "medium").string() +
                              "' && for v in *.zip; do unzip -p \"$v\" > '" +
                              (root / "ref-unzip").string() + "'/\"$v\".pak; done";

    const fs::path wineTemp = root / "wine-temp", wineInstall = root / "wine-install";
    const std::string wineMedium = WinePath(root / "medium");
    const std::string wineTempPath = WinePath(wineTemp) + "\\";

    std::vector<Sample> unpack, unzip, expand, hostExpand, tar, tarRm, copy, wineUnpack, wineExpand,
        wineBare;
    for (int run = 0; run < runs; ++run) {
      for (const auto& e : fs::directory_iterator(temp)) fs::remove_all(e.path());
      fs::remove_all(bench);
      for (const char* d : {"ref-unzip", "ref-tar", "ref-cp", "host"}) {
        fs::remove_all(root / d);
        fs::create_directories(root / d);
      }
      fs::remove(root / "ref-cp");
      sync();
      unpack.push_back(RunChild({self, "--unpack-child", machineDir}, "", true));
      sync();
      unzip.push_back(RunChild({"sh", "-c", unzipScript}, "", false));
      sync();
      expand.push_back(RunChild({self, "--expand-child", machineDir}, "", true));
      sync();
      unpack.push_back(RunChild({self, "--unpack-child", machineDir}, "", true));
      sync();
      hostExpand.push_back(
          RunChild({self, "--expand-host-child", machineDir, (root / "host").string()}, "", true));
      sync();
      tar.push_back(
          RunChild({"tar", "-xf", (root / "src.tar").string(), "-C", (root / "ref-tar").string()},
                   "", false));
      // ExpandPack deletes its pack at the end, which tar does not do to its archive; the
      // same work for tar is an extraction followed by the deletion of a copy of the archive.
      fs::remove_all(root / "ref-tar");
      fs::create_directories(root / "ref-tar");
      fs::copy_file(root / "src.tar", root / "copy.tar", fs::copy_options::overwrite_existing);
      sync();
      tarRm.push_back(RunChild(
          {"sh", "-c",
           "tar -xf '" + (root / "copy.tar").string() + "' -C '" + (root / "ref-tar").string() +
               "' && rm '" + (root / "copy.tar").string() + "'"},
          "", false));
      sync();
      copy.push_back(
          RunChild({"cp", "-r", (root / "src").string(), (root / "ref-cp").string()}, "", false));
      if (!wineProgram.empty()) {
        fs::remove_all(wineTemp);
        fs::remove_all(wineInstall);
        fs::create_directories(wineTemp);
        sync();
        wineUnpack.push_back(
            RunChild({"wine", wineProgram, "unpack", wineMedium, wineTempPath}, "", true));
        sync();
        wineExpand.push_back(RunChild(
            {"wine", wineProgram, "expand", wineMedium, wineTempPath, WinePath(wineInstall)}, "",
            true));
        // The floor: the same packs again, made into the same files by the bare loop.
        fs::remove_all(wineInstall);
        wineUnpack.push_back(
            RunChild({"wine", wineProgram, "unpack", wineMedium, wineTempPath}, "", true));
        sync();
        wineBare.push_back(
            RunChild({"wine", wineProgram, "bare", wineMedium, wineTempPath, WinePath(wineInstall)},
                     "", true));
      }
    }
    Sample u = Best(unpack), z = Best(unzip), x = Best(expand), h = Best(hostExpand), t = Best(tar),
           tr = Best(tarRm), c = Best(copy);
    std::cout << "shape " << shape << ": " << bytes / 1e6 << " MB payload, " << volumes.size()
              << " volumes, best of " << runs << " runs (time, throughput, peak memory)\n";
    std::cout << "  unpack  UnpackVolumes  " << Figure(u, bytes, true) << "   process "
              << Figure(u, bytes, false) << "\n";
    std::cout << "          unzip -p       " << Figure(z, bytes, false) << "\n";
    std::cout << "          ratio " << Ratio(u.innerSeconds, z.seconds) << " (process "
              << Ratio(u.seconds, z.seconds) << ", target 1.15x)\n";
    std::cout << "  expand  ExpandPack     " << Figure(x, bytes, true) << "   process "
              << Figure(x, bytes, false) << "\n";
    std::cout << "          on host files  " << Figure(h, bytes, true) << "   process "
              << Figure(h, bytes, false) << "\n";
    std::cout << "          tar -xf        " << Figure(t, bytes, false) << "\n";
    std::cout << "          tar -xf, rm    " << Figure(tr, bytes, false) << "\n";
    std::cout << "          cp -r          " << Figure(c, bytes, false) << "\n";
    std::cout << "          ratio to tar " << Ratio(x.innerSeconds, t.seconds) << " (process "
              << Ratio(x.seconds, t.seconds) << ", target 1.25x), to cp "
              << Ratio(x.innerSeconds, c.seconds) << "\n";
    std::cout << "          on host files: ratio to tar " << Ratio(h.innerSeconds, t.seconds)
              << ", to cp " << Ratio(h.innerSeconds, c.seconds) << "\n";
    std::cout << "          with the archive deleted as the pack is: ratio to tar -xf, rm "
              << Ratio(x.seconds, tr.seconds) << " (host files " << Ratio(h.seconds, tr.seconds)
              << "; whole processes)\n"
              << std::flush;
    const bench::NativeReference native{z.seconds, t.seconds};
    if (wineProgram.empty()) {
      bench::MeasureWholeInstall(root, shape, bytes, runs, tools, native);
      continue;
    }
    Sample wu = Best(wineUnpack), wx = Best(wineExpand), wb = Best(wineBare);
    // UnpackVolumes pauses 10 ms after each volume, which the emulated machine only counts.
    const double pauses = wu.volumes * 0.010;
    std::cout << "  under Wine, on the real Win32 API (informational: Wine's file layer is slower "
                 "than the host's, and the targets are for the native figures)\n";
    std::cout << "  unpack  UnpackVolumes  " << WineFigure(wu, bytes) << "\n";
    std::cout << "          ratio to unzip -p " << Ratio(wu.innerSeconds, z.seconds)
              << ", less the 10 ms pause after each of " << wu.volumes << " volumes "
              << Ratio(wu.innerSeconds - pauses, z.seconds) << "\n";
    std::cout << "  expand  ExpandPack     " << WineFigure(wx, bytes) << "\n";
    std::cout << "          ratio to tar -xf " << Ratio(wx.innerSeconds, t.seconds)
              << ", to tar -xf, rm " << Ratio(wx.innerSeconds, tr.seconds) << ", to cp -r "
              << Ratio(wx.innerSeconds, c.seconds) << "\n";
    std::cout << "          bare Win32 loop" << WineFigure(wb, bytes) << "\n";
    std::cout << "          ratio to the bare loop " << Ratio(wx.innerSeconds, wb.innerSeconds)
              << " (target 1.05x)\n"
              << std::flush;
    bench::MeasureWholeInstall(root, shape, bytes, runs, tools, native);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = fs::canonical("/proc/self/exe").string();
  if (argc == 3 && std::string(argv[1]) == "--unpack-child") return UnpackChild(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--expand-child") return ExpandChild(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--expand-host-child") {
    return ExpandHostChild(argv[2], argv[3]);
  }
  fs::path work = fs::temp_directory_path() / "setup-bench";
  std::string shapes = "AB";
  int runs = 3;
  uint64_t seed = 20240101;
  std::string wineProgram;
  bench::WholeInstallTools tools;
  tools.setupSim = SETUP_SIM_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--work")
      work = argv[i + 1];
    else if (option == "--shapes")
      shapes = argv[i + 1];
    else if (option == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--seed")
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--wine")
      wineProgram = fs::absolute(argv[i + 1]).string();
    else if (option == "--setup")
      tools.setupExe = fs::absolute(argv[i + 1]).string();
    else if (option == "--driver")
      tools.driverExe = fs::absolute(argv[i + 1]).string();
    else if (option == "--makensis")
      tools.makensis = argv[i + 1];
    else {
      std::cerr << "usage: setup_bench [--work DIR] [--shapes AB] [--runs N] [--seed N] "
                   "[--wine EXE] [--setup EXE --driver EXE] [--makensis PATH]\n";
      return 2;
    }
  }
  const char* prefix = std::getenv("WINEPREFIX");
  if (!wineProgram.empty() && (prefix == nullptr || *prefix == '\0')) {
    std::cerr << "setup_bench: --wine needs WINEPREFIX (bench/run.sh --wine sets one)\n";
    return 2;
  }
  if (!tools.setupExe.empty() && tools.driverExe.empty()) {
    std::cerr << "setup_bench: --setup needs --driver\n";
    return 2;
  }
  return Drive(fs::absolute(work), shapes, runs, seed, self, wineProgram, tools);
}
