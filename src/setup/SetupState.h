// The one process-wide record through which the parts of the setup pass their results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

struct SetupState {
  std::string setupDir;
  std::string iniPath;
  std::string tempDir;
  std::string installDir;
  std::string company = "tarnel";
  bool is64BitOs = false;
  uint32_t platformId = 0;
  bool oemMode = false;
  int16_t languageIndex = 0;
  int32_t programmerType = 0;
  bool startMenuIcon = false;
  bool desktopIcon = false;
  int32_t launchProgram = 0;
  bool restartNow = false;
  int32_t payloadTotal = 0;
  std::vector<std::string> packNames;
  std::vector<std::string> packTargets;
  int32_t unpackedBytes = 0;
  int32_t packDataBytes = 0;
  int32_t packOverheadBytes = 0;
};

// The instance every part of the setup reads and writes in place.
SetupState& State();

// Tests start each run from the initial values.
void ResetState();

}  // namespace setup
