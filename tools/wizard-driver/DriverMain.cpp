// wizard-driver.exe: plays a scenario against the real Setup.exe.
//
//   wizard-driver.exe [--shots FOLDER] [--events FILE] SETUP.EXE SCENARIO
//
// Starts the setup, plays the scenario with the same runner as setup-sim, prints the
// transcript and exits 0 when every line held, 1 when one failed, 2 on wrong usage. A setup
// still running when the script is played out is ended, and so is every program it started
// that still runs. With --shots, a screenshot is asked for each time a window line holds,
// and once more when a line fails (Win32World.h). With --events, the setup's shell, INF,
// privilege and restart calls are watched and written to FILE as event lines, and the
// restart is not performed (CallWatcher.h).
#include <windows.h>
// After windows.h: the process list.
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "CallWatcher.h"
#include "SetupWindows.h"
#include "Win32World.h"
#include "scenario/Scenario.h"
#include "scenario/ScenarioRunner.h"

namespace {

using namespace setup;

// Real time a window, message box or the end may take to appear, and the time any other line
// may take to hold after the input before it.
constexpr scenario::RunnerLimits kLimits{20000, 5000};
constexpr DWORD kPollMs = 50;

int Usage() {
  std::fprintf(stderr,
               "usage: wizard-driver.exe [--shots FOLDER] [--events FILE] SETUP.EXE SCENARIO\n");
  return 2;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Ends the programs the setup started that still run (a folder it opened, say), so that
// nothing of the run is left behind.
void EndChildren(DWORD parent) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
    if (HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(child, 0);
      WaitForSingleObject(child, 5000);
      CloseHandle(child);
    }
  }
  CloseHandle(snapshot);
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  std::string events;
  std::string program;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--shots" && i + 1 < argc) {
      shots = argv[++i];
    } else if (argument == "--events" && i + 1 < argc) {
      events = argv[++i];
    } else if (argument.compare(0, 2, "--") == 0) {
      return Usage();
    } else if (program.empty()) {
      program = argument;
    } else if (scriptPath.empty()) {
      scriptPath = argument;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();

  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "wizard-driver: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  scenario::Scenario script;
  std::string error;
  if (!scenario::ParseScenario(text.str(), &script, &error)) {
    std::fprintf(stderr, "wizard-driver: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 1;
  }

  const std::wstring programPath = driver::Widen(program);
  driver::CSetupWindows windows;
  if (!windows.LoadTemplates(programPath, &error)) {
    std::fprintf(stderr, "wizard-driver: %s\n", error.c_str());
    return 1;
  }
  // Through the shell, which also starts a program whose manifest asks for elevation.
  std::wstring folder = programPath.substr(0, programPath.find_last_of(L"\\/") + 1);
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  start.lpVerb = L"open";
  start.lpFile = programPath.c_str();
  start.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  start.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&start) || start.hProcess == nullptr) {
    std::fprintf(stderr, "wizard-driver: cannot start %s (error %lu)\n", program.c_str(),
                 GetLastError());
    return 1;
  }
  const DWORD setupId = GetProcessId(start.hProcess);
  windows.SetProcess(setupId);
  driver::CCallWatcher watcher;
  // The watch begins once the setup waits for input, well before any call it watches:
  // attaching while the process was still starting up stalled both on a loaded machine.
  if (!events.empty()) WaitForInputIdle(start.hProcess, kLimits.waitMs);
  if (!events.empty() && !watcher.Start(setupId, driver::Widen(events), kLimits.waitMs, &error)) {
    std::fprintf(stderr, "wizard-driver: %s\n", error.c_str());
    TerminateProcess(start.hProcess, 1);
    CloseHandle(start.hProcess);
    return 1;
  }

  driver::CWin32World world(windows, start.hProcess, driver::Widen(shots));
  scenario::CScenarioRunner runner(std::move(script), kLimits, &Print);
  for (;;) {
    const scenario::StepResult result = runner.Step(world);
    if (runner.IsOver()) break;
    if (result == scenario::StepResult::Waiting) Sleep(kPollMs);
  }
  if (runner.HasFailed()) world.RequestShot("failed");
  if (!world.HasEnded()) {
    Print("the script is played out; ending the setup");
    TerminateProcess(start.hProcess, 1);
    WaitForSingleObject(start.hProcess, 5000);
  }
  EndChildren(setupId);
  watcher.Stop();
  CloseHandle(start.hProcess);
  if (runner.HasFailed()) return 1;
  Print("passed");
  return 0;
}
