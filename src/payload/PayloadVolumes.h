// Measuring and unpacking the payload volumes listed under [Disk1], apart from the preparing
// dialog that shows them: the dialog owns one of these and implements the progress sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Exceptions.h"
#include "setup/SetupState.h"

namespace setup {

class IUnpackProgress {
 public:
  virtual ~IUnpackProgress() = default;
  virtual void SetProgressPos(int position) = 0;  // 0 to 100
  virtual void SetStatusText(const std::string& text) = 0;
};

// A volume whose first entry the setup must not unpack: a name that is not a plain file name,
// or a size that the payload counters cannot hold. Raised as a file error naming the volume.
class CDamagedVolumeException : public CFileException {
 public:
  CDamagedVolumeException(std::string volumePath, std::string reason);
  std::string GetErrorMessage() const override;
  std::string reason;
};

// Why a volume's first entry cannot be unpacked into tempDir under its name, or null when it
// can: no folder parts, no drive, not empty, not a name of dots.
const char* PackNameProblem(const std::string& name);

// The last [Disk1] member that the measuring and the destination page visit: a count beyond
// the file's keys ends after a run of absent members (see IniMembersToVisit).
int32_t VolumeMembersToVisit();

class CPayloadVolumes {
 public:
  CPayloadVolumes(SetupState& state, IUnpackProgress& progress)
      : state(state), progress(progress) {}

  // Sets tempDir, lists every volume in volumePaths, and records the name and size of each
  // present volume's first entry in packNames and payloadTotal.
  void MeasureVolumes();
  // Writes each volume's first entry into tempDir. Runs once; later calls do nothing, so a
  // timer tick after a failed unpacking cannot start a second one.
  void UnpackVolumes();

  const std::vector<std::string>& VolumePaths() const { return volumePaths; }

 private:
  void UnpackVolume(const std::string& packName, const std::string& volumePath);

  SetupState& state;
  IUnpackProgress& progress;
  std::vector<std::string> volumePaths;
  bool unpackStarted = false;
  int shownPosition = 0;  // the dialog starts its bar at 0
};

}  // namespace setup
