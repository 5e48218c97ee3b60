// wizard-driver.exe: plays a scenario against the real Setup.exe.
//
//   wizard-driver.exe [--shots FOLDER] SETUP.EXE SCENARIO
//
// Starts the setup, plays the scenario with the same runner as setup-sim, prints the
// transcript and exits 0 when every line held, 1 when one failed, 2 on wrong usage. A setup
// still running when the script is played out is ended. With --shots, a screenshot is asked
// for each time a window line holds, and once more when a line fails (Win32World.h).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
  std::fprintf(stderr, "usage: wizard-driver.exe [--shots FOLDER] SETUP.EXE SCENARIO\n");
  return 2;
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  std::string program;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--shots" && i + 1 < argc) {
      shots = argv[++i];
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
  windows.SetProcess(GetProcessId(start.hProcess));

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
  CloseHandle(start.hProcess);
  if (runner.HasFailed()) return 1;
  Print("passed");
  return 0;
}
