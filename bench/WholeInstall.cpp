/*
 * Times complete installs of one payload tree and prints the figures beside reference times. Each
 * round prepares a clean target, runs the simulator and, where Wine is usable, Setup.exe and an
 * NSIS installer, then compares the number of installed files with the source tree. RunWalk starts
 * each installer as a child process and turns its transcript into a Walk; BestWalk and Min reduce
 * the rounds to the printed values. The source tree and the medium must already exist under root,
 * and a failed step ends the whole program.
 */
#include "WholeInstall.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The three pauses of the install sequence, one second each, which the setup always makes.
constexpr double kSequencePauses = 3.0;
// Used for the destination in the ini template, for the folder whose files are counted and for the
// prefix that RemoveWalkLeftovers looks for. The template's shortcut and menu names repeat the
// word as literals, so a rename must change them as well.
const char kInstallFolder[] = "Benchmark";
const char kNsisFolder[] = "Benchmark NSIS";

// The walk: English, every page with its defaults, the install, and Finish without starting
// a program.
const char kWalk[] =
    "# The benchmark's walk: the defaults of every page, the install, Finish.\n"
    "window 131\nclick 1\n"
    "window 135\nclick 12324\n"
    "window 136\nclick 12324\n"
    "window 137\nclick 12324\n"
    "window 139\nclick 12324\n"
    "window 140\nclick 12324\n"
    "window 141\n"
    "window 130\ncheck 1025 off\nclick 12324\n"
    "end\n";

// Moments of a walk, from the transcript lines that announce them.
enum Mark { kPreparing, kWizard, kInstalling, kCompletion, kMarks };

// Returns an index into Walk::marks, or -1 for a line that announces nothing: a line ending in
// "page 141" gives kInstalling, which is 2.
int MarkOf(const std::string& line) {
  auto endsWith = [&line](const std::string& tail) {
    return line.size() >= tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (line.rfind("window 133", 0) == 0) return kPreparing;
  if (endsWith("page 135")) return kWizard;
  if (endsWith("page 141")) return kInstalling;
  if (endsWith("page 130")) return kCompletion;
  return -1;
}

struct Walk {
  double seconds = 0;                       // the whole child process
  double marks[kMarks] = {-1, -1, -1, -1};  // when each moment was announced, from the start
  long maxrssKb = 0;                        // the child's own peak resident set
  long watchedPeakKb = 0;                   // the watched process's peak resident set (VmHWM)
  bool passed = false;                      // the transcript ended with "passed"
  // Gives -1 when either moment was not announced, which Min skips. Marks at 2.5 s and 9.0 s give
  // 6.5 s.
  double Between(Mark from, Mark to) const {
    return marks[from] >= 0 && marks[to] >= 0 ? marks[to] - marks[from] : -1;
  }
};

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, so bytes above 127 must pass through unsigned
  // char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads to the end of the stream instead of asking for a size, because files in /proc report a
// size of 0. A file that cannot be opened gives an empty string, so a process that ends during a
// scan does no harm.
std::string ReadSmall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process whose program is the one at path, or 0. A Windows process under Wine shows its
// own program as its first argument; the first argument alone, since the driver names the
// same program among its arguments.
pid_t FindProcess(const std::string& program) {
  const std::string wanted = Lower(program);
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only directories with numeric names in /proc stand for processes.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const std::string line = ReadSmall(entry.path().string() + "/cmdline");
    // The arguments in cmdline are separated by NUL bytes, so cutting at the first one leaves the
    // program alone. Both sides are lowercased, which makes the comparison ignore case as Windows
    // paths do.
    if (Lower(line.substr(0, line.find('\0'))) == wanted) return std::stoi(name);
  }
  return 0;
}

long PeakResidentKb(pid_t pid) {
  std::istringstream status(ReadSmall("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    // The 6 skips the label "VmHWM:"; atol then passes over the blanks and stops at the unit, so
    // "VmHWM:   5124 kB" gives 5124. A process that is gone has no such line and yields 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Runs argv, notes when the lines of its transcript announce the walk's moments, and follows
// the peak resident set of the process of program watch (when not empty).
Walk RunWalk(const std::vector<std::string>& argv, const std::string& watch, bool byLastLine) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(3);
  // Taken before the fork, so the marks and the total include the start of the child process.
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when the program could not be started. _exit leaves the parent's copied output
    // buffers unflushed, and 127 reaches the parent as a failure.
    _exit(127);
  }
  // The parent must give up its own write end, or read would never report the end of the
  // transcript and the loop below would not finish.
  close(fds[1]);
  Walk walk;
  // pending holds text whose line end has not arrived yet, transcript is kept for the failure
  // message, and last is the latest complete line.
  std::string pending, transcript, last;
  pid_t watched = 0;
  // Set one second back so that the first pass already looks for the watched process.
  auto lastLook = Clock::now() - std::chrono::seconds(1);
  for (;;) {
    pollfd p = {fds[0], POLLIN, 0};
    // The 20 ms limit keeps the memory looks going while the child prints nothing.
    const int ready = poll(&p, 1, 20);
    // One time serves all lines that arrive in the same read, so marks are only as fine as the
    // child's flushing of its output.
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (ready > 0) {
      char buffer[4096];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      // The way out of the loop: read gives 0 once no process holds the write end any more,
      // including processes that the child itself started.
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      size_t stop;
      // A read may stop in the middle of a line: "window 1" followed by "33" and a line end is
      // joined in pending and seen as "window 133".
      while ((stop = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, stop);
        pending.erase(0, stop + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        transcript += line + "\n";
        last = line;
        const int mark = MarkOf(line);
        // Only the first announcement counts; a page that shows up again does not move its mark.
        if (mark >= 0 && walk.marks[mark] < 0) walk.marks[mark] = now;
      }
    }
    // The scan of every process is dear; look for the watched one now and then, and follow
    // it once found (its peak only grows, so the last look before it ends is its peak).
    if (!watch.empty() && Clock::now() - lastLook > std::chrono::milliseconds(50)) {
      lastLook = Clock::now();
      if (watched == 0) watched = FindProcess(watch);
      if (watched != 0) {
        const long peak = PeakResidentKb(watched);
        // A peak of 0 means that the process has gone, so the next look searches again. The
        // highest peak seen so far stays in walk.
        if (peak == 0) watched = 0;
        walk.watchedPeakKb = std::max(walk.watchedPeakKb, peak);
      }
    }
  }
  close(fds[0]);
  int status = 0;
  rusage usage = {};
  // wait4 both reaps the child and returns its resource usage. Under Wine that is the usage of the
  // started program, so the peak of Setup.exe comes from the looks above.
  wait4(pid, &status, 0, &usage);
  walk.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  walk.maxrssKb = usage.ru_maxrss;
  // A program started by a Wine desktop does not pass its status on; the transcript's last
  // line does.
  walk.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!byLastLine || last == "passed");
  if (!walk.passed) {
    std::cerr << "setup_bench: " << argv[0] << " " << (argv.size() > 1 ? argv[1] : "")
              << " failed (status " << status << "; last line: " << last << ")\n"
              << transcript;
  }
  return walk;
}

// Runs an untimed preparation step with its output discarded. Unlike RunWalk, which reports a
// failure in its result, this ends the benchmark when the step fails.
void Run(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::FILE* out = std::fopen("/dev/null", "wb")) dup2(fileno(out), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "setup_bench: " << argv[0] << " " << (argv.size() > 1 ? argv[1] : "")
              << " failed (status " << status << ")\n";
    std::exit(1);
  }
}

// Turns /tmp/a into Z:\tmp\a. FindProcess compares against this same form, so the started path and
// the watched path must both come from here.
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Counts regular files but not folders. A root that cannot be opened counts as 0, so a missing
// installation fails the caller's check.
size_t CountFiles(const fs::path& root) {
  size_t count = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::end(it);
       it.increment(error)) {
    if (it->is_regular_file()) ++count;
  }
  return count;
}

// What a walk leaves in the prefix besides the files: the links on the desktop and the
// folder in the start menu, all named after the product.
void RemoveWalkLeftovers(const fs::path& driveC) {
  fs::remove_all(driveC / "Program Files" / kInstallFolder);
  std::vector<fs::path> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(driveC / "users", error); it != fs::end(it);
       it.increment(error)) {
    if (it->path().filename().string().rfind(kInstallFolder, 0) == 0) {
      found.push_back(it->path());
      // The whole folder will be removed, so its contents need not be searched or listed.
      it.disable_recursion_pending();
    }
  }
  // Deleting waits until the walk is over, because removing entries under a running directory
  // iterator could upset it.
  for (const fs::path& p : found) fs::remove_all(p);
}

// Best by time, peaks the highest of all runs.
Walk BestWalk(const std::vector<Walk>& walks, double (*time)(const Walk&)) {
  // Needs at least one walk. The time and marks come from the fastest run, but the peaks may come
  // from others: 12 s with 50,000 kB and 11 s with 40,000 kB give 11 s with 50,000 kB.
  Walk best = *std::min_element(walks.begin(), walks.end(),
                                [&](const Walk& a, const Walk& b) { return time(a) < time(b); });
  for (const Walk& w : walks) {
    best.maxrssKb = std::max(best.maxrssKb, w.maxrssKb);
    best.watchedPeakKb = std::max(best.watchedPeakKb, w.watchedPeakKb);
  }
  return best;
}

// Passes over negative times, which stand for moments that were not seen, and returns -1 when no
// walk has a usable one.
double Min(const std::vector<Walk>& walks, double (*time)(const Walk&)) {
  double best = -1;
  for (const Walk& w : walks) {
    const double t = time(w);
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%7.3f s", s);
  return text;
}

std::string Ratio(double a, double b) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", a / b);
  return text;
}

std::string MiB(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%6.1f MiB", kb / 1024.0);
  return text;
}

}  // namespace

// The settings from which the benchmark's medium is built. The destination must end in
// kInstallFolder, because the installed files are counted there.
std::string BenchIniTemplate() {
  return "[Software]\r\nVersion=Benchmark 1.0 Setup\r\n\r\n"
         "[OEM]\r\nType=0\r\nUpdate=0\r\n\r\n"
         "[Dir]\r\nDest=C:\\Program Files\\" +
         std::string(kInstallFolder) +
         "\r\n\r\n"
         "[Exec]\r\nExecFile=Bench.exe\r\n\r\n"
         "[Shortcut]\r\nDescript1=Benchmark payload\r\nDescript2=Benchmark\r\n"
         "MenuFolder=Benchmark\r\n\r\n"
         "[Shortcut2]\r\nCreate=0\r\n\r\n"
         "[Language]\r\nNumber=2\r\nDescrip1=English\r\nDescrip2=Chinese (Simplified)\r\n"
         "File1=Default\r\nFile2=Chs\r\nDestFile=BenchRes\r\n\r\n"
         "[Programmer]\r\nType=4\r\n\r\n"
         "[DelFile]\r\nNumber=0\r\n\r\n"
         "[Icon]\r\nNumber=0\r\n";
}

void MeasureWholeInstall(const fs::path& root, char shape, uint64_t bytes, int runs,
                         const WholeInstallTools& tools, const NativeReference& native) {
  const fs::path medium = root / "medium";
  const fs::path walkScript = root / "walk.scn";
  // The temporary stream closes at the end of this statement, so the script is complete before a
  // child process opens it.
  std::ofstream(walkScript, std::ios::binary) << kWalk;
  const size_t files = CountFiles(root / "src");

  const char* prefix = std::getenv("WINEPREFIX");
  const char* display = std::getenv("DISPLAY");
  // A Wine walk needs the setup program, a prefix and a display; without any one of them only the
  // simulator is measured.
  const bool wine = !tools.setupExe.empty() && prefix != nullptr && *prefix != '\0' &&
                    display != nullptr && *display != '\0';
  const fs::path driveC = wine ? fs::path(prefix) / "drive_c" : fs::path();
  fs::path nsisExe;
  if (wine) {
    // Setup.exe is started from the medium, so it has to lie beside the volumes.
    fs::copy_file(tools.setupExe, medium / "Setup.exe", fs::copy_options::overwrite_existing);
    if (!tools.makensis.empty()) {
      nsisExe = root / "nsis-setup.exe";
      const fs::path script = root / "nsis.nsi";
      // Packs the same source tree into an installer at nsisExe, the path started in each round.
      // The folder of its own keeps its files out of the count for Setup.exe.
      std::ofstream(script, std::ios::binary)
          << "Unicode false\nSetCompressor zlib\nName \"Benchmark\"\n"
          << "OutFile \"" << nsisExe.string() << "\"\n"
          << "InstallDir \"C:\\Program Files\\" << kNsisFolder << "\"\n"
          << "RequestExecutionLevel user\nSilentInstall silent\n"
          << "Section\n  SetOutPath \"$INSTDIR\"\n  File /r \"" << (root / "src").string()
          << "/*\"\nSectionEnd\n";
      std::cout << "shape " << shape << ": making the NSIS installer...\n" << std::flush;
      Run({tools.makensis, "-V1", script.string()});
    }
  }

  const fs::path machine = root / "walk-machine";
  std::vector<Walk> sim, setup, nsis;
  for (int run = 0; run < runs; ++run) {
    // Every round starts from a new machine, so files of an earlier round cannot satisfy the
    // count. Creating it is outside the timed walk.
    fs::remove_all(machine);
    Run({tools.setupSim, "new", machine.string(), "--medium", medium.string()});
    // Writes out what the preparation left in memory, so that this work does not fall into the
    // timed walk.
    sync();
    sim.push_back(RunWalk(
        {tools.setupSim, "run", machine.string(), "--script", walkScript.string()}, "", true));
    if (!sim.back().passed) std::exit(1);
    const size_t simFiles = CountFiles(machine / "drives" / "C" / "Program Files" / kInstallFolder);
    // Additional files are accepted here, but with 3,000 source files an installation of 2,999
    // stops the benchmark.
    if (simFiles < files) {
      std::cerr << "setup_bench: setup-sim installed " << simFiles << " of " << files << " files\n";
      std::exit(1);
    }
    if (!wine) continue;

    // Clears what an interrupted earlier run may have left; old files would otherwise count as
    // installed by this one.
    RemoveWalkLeftovers(driveC);
    sync();
    // The child is the driver, which gets Setup.exe and the script as arguments; the memory watch
    // is set on Setup.exe instead.
    setup.push_back(RunWalk(
        {"wine", WinePath(tools.driverExe), WinePath(medium / "Setup.exe"), WinePath(walkScript)},
        WinePath(medium / "Setup.exe"), true));
    if (!setup.back().passed) std::exit(1);
    const size_t wineFiles = CountFiles(driveC / "Program Files" / kInstallFolder);
    if (wineFiles < files) {
      std::cerr << "setup_bench: Setup.exe installed " << wineFiles << " of " << files
                << " files\n";
      std::exit(1);
    }
    RemoveWalkLeftovers(driveC);

    if (nsisExe.empty()) continue;
    fs::remove_all(driveC / "Program Files" / kNsisFolder);
    sync();
    // NSIS accepts /D only as the last parameter, so new options belong before it. The silent
    // installer is judged by its exit status, not by a last line "passed".
    nsis.push_back(RunWalk(
        {"wine", WinePath(nsisExe), "/S", std::string("/D=C:\\Program Files\\") + kNsisFolder},
        WinePath(nsisExe), false));
    const size_t nsisFiles = CountFiles(driveC / "Program Files" / kNsisFolder);
    // This installer must produce exactly the source files, neither fewer nor more.
    if (!nsis.back().passed || nsisFiles != files) {
      std::cerr << "setup_bench: the NSIS installer installed " << nsisFiles << " of " << files
                << " files\n";
      std::exit(1);
    }
    fs::remove_all(driveC / "Program Files" / kNsisFolder);
  }

  auto whole = [](const Walk& w) { return w.seconds; };
  auto installing = [](const Walk& w) { return w.Between(kInstalling, kCompletion); };
  auto preparing = [](const Walk& w) { return w.Between(kPreparing, kWizard); };
  const Walk s = BestWalk(sim, whole);
  // An install both unpacks and expands, so it is set against the sum of the two tools: 1.2 s and
  // 0.8 s make 2.0 s, and an install of 3.0 s prints 1.50x.
  const double reference = native.unzipSeconds + native.tarSeconds;
  std::cout << "  whole install: the scenario's walk from the start of the setup to its end "
               "(best of "
            << runs << "; " << files << " files, " << bytes / 1e6 << " MB)\n";
  // Headless, the worker runs between two of the runner's looks, so the transcript cannot
  // time the installing page; the whole process it is.
  std::cout << "    setup-sim run (native) " << Seconds(s.seconds) << " whole process, "
            << MiB(s.maxrssKb) << " peak (its pauses pass in virtual time)\n";
  std::cout << "          ratio to unzip -p and tar -xf of the same payload "
            << Ratio(s.seconds, reference) << " (whole process)\n";
  if (!wine) {
    std::cout << "    (no Wine walk: needs --setup, WINEPREFIX and DISPLAY)\n" << std::flush;
    return;
  }
  const Walk w = BestWalk(setup, whole);
  // Each minimum is taken over all rounds by itself, so the two parts may come from different
  // rounds and from another one than w. An installing page of 7.5 s counts as 4.5 s without the
  // pauses.
  const double wineInstalling = Min(setup, installing) - kSequencePauses;
  const double winePreparing = Min(setup, preparing);
  const double walkNet = w.seconds - kSequencePauses;
  std::cout << "    Setup.exe under Wine   " << Seconds(walkNet) << " walk less the 3 s of pauses ("
            << Seconds(w.seconds) << " in all), " << MiB(w.watchedPeakKb)
            << " peak resident set of Setup.exe\n";
  std::cout << "          of which preparing dialog " << Seconds(winePreparing)
            << ", installing page to completion page less 3 s " << Seconds(wineInstalling)
            << " (transcript seen every 50 ms)\n";
  if (nsis.empty()) {
    std::cout << "    (no NSIS peer: makensis not found)\n" << std::flush;
    return;
  }
  const Walk n = BestWalk(nsis, whole);
  // Takes the larger of the two peaks, so a figure remains even when the installer ends before a
  // look has found it.
  std::cout << "    NSIS 3 zlib, /S        " << Seconds(n.seconds) << " whole process, "
            << MiB(std::max(n.watchedPeakKb, n.maxrssKb)) << " peak resident set\n";
  // The second ratio leaves out the time spent between the two measured stretches: 1.5 s preparing
  // and 4.5 s installing against 4.0 s give 1.50x.
  std::cout << "          ratio whole install / NSIS " << Ratio(walkNet, n.seconds)
            << " (walk less pauses; the setup's own work, preparing and installing, "
            << Ratio(winePreparing + wineInstalling, n.seconds) << ")\n"
            << std::flush;
}

}  // namespace bench
