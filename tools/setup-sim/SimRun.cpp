/*
 * Plays a scenario against the setup on an emulated machine and reports the outcome through its
 * output and exit code. The script, the machine and the resources are loaded first, so that errors
 * in them show before the setup starts. Then the headless desktop and its user are put in place,
 * the application runs, the rest of the script is played and the machine is saved. The
 * process-wide hooks are taken back before the objects they point to are gone.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "EmbeddedResources.h"
#include "HeadlessWorld.h"
#include "SimCommands.h"
#include "app/StartupUi.h"
#include "framework/WindowSystem.h"
#include "framework/headless/CompiledResources.h"
#include "platform/emulated/EmulatedMachine.h"
#include "scenario/Scenario.h"

namespace setup::sim {

namespace {

// Virtual time a window, message box or the end may take to appear: long enough for the
// preparing and installing steps' timers and pauses.
constexpr uint64_t kWaitMs = 120000;

// Opened as binary, so line ends arrive unchanged. An empty file counts as read: the stream's
// failure flag after copying nothing is not looked at.
bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return true;
}

}  // namespace

int RunRun(const Arguments& arguments) {
  std::string folder;
  std::string scriptPath;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--script" && i + 1 < arguments.size()) {
      scriptPath = arguments[++i];
    } else if (arguments[i].compare(0, 2, "--") != 0 && folder.empty()) {
      folder = arguments[i];
    } else {
      return UsageOf("run");
    }
  }
  if (folder.empty()) return UsageOf("run");
  if (scriptPath.empty()) {
    std::fprintf(stderr,
                 "setup-sim run: a scenario is needed (--script FILE); the language is described "
                 "in docs/scenarios.md\n");
    return UsageOf("run");
  }

  std::string text;
  if (!ReadFile(scriptPath, &text)) {
    std::fprintf(stderr, "setup-sim run: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  scenario::Scenario script;
  std::string error;
  if (!scenario::ParseScenario(text, &script, &error)) {
    std::fprintf(stderr, "setup-sim run: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 1;
  }

  auto machine = emulated::CEmulatedMachine::Open(folder, &error);
  if (machine == nullptr) {
    std::fprintf(stderr, "setup-sim run: %s\n", error.c_str());
    return 1;
  }
  headless::CCompiledResources resources(EmbeddedResources());
  if (!resources.IsLoaded()) {
    std::fprintf(stderr, "setup-sim run: the embedded resources are damaged\n");
    return 1;
  }

  // Flushed line by line, so the output reaches up to the current step even if the run breaks off.
  scenario::CScenarioRunner runner(std::move(script), {kWaitMs, 0}, [](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  {
    headless::CHeadlessWindowSystem desktop(resources);
    CHeadlessWorld world(desktop, runner, machine->Events());
    desktop.SetUser(&world);
    // The machine and the desktop have to be in place before the application object below is
    // built.
    SetOs(machine.get());
    SetWindowSystem(&desktop);
    machine->SetSleepHook([&desktop](uint32_t ms) { desktop.Sleep(ms); });
    {
      // The inner block destroys the application while the machine and the desktop are still
      // installed.
      CSetupWinApp app;
      app.Run();
    }
    world.SetupEnded();
    // The hook refers to desktop, which ends with this block, while the machine lives on and is
    // still used for saving.
    machine->SetSleepHook(nullptr);
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }
  // Saved even when the scenario has failed, so the dump command can show the state it ended in.
  if (!machine->Save(&error)) {
    std::fprintf(stderr, "setup-sim run: %s\n", error.c_str());
    return 1;
  }
  if (runner.HasFailed()) return 1;
  std::printf("passed\n");
  return 0;
}

}  // namespace setup::sim
