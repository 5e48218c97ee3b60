// Expansion of one pack file into its target folder, on the install worker thread.
#pragma once

#include <string>

namespace setup {

// What the expansion shows and calls; the installing page implements it with synchronous calls
// into its window thread, tests with a recorder.
class IPackOutput {
 public:
  virtual ~IPackOutput() = default;
  virtual void SetStepText(const std::string& text) = 0;
  virtual void SetFileText(const std::string& text) = 0;
  virtual void SetProgress(int position) = 0;
  // Runs the rest of the installation; called once, when every byte of the payload has been
  // consumed.
  virtual void RunPostInstall() = 0;
  // True once the installation is being abandoned: the expansion ends before the next record.
  virtual bool StopRequested() const { return false; }
};

// Writes every file of the pack at packPath into targetDir (which ends with a backslash),
// restores each file's modification time, moves the progress towards 400 and deletes the pack.
// Keeps State().packDataBytes and State().packOverheadBytes. A pack that cannot be read to a
// sound end, or whose file cannot be written, stops at that point with the counters short, so
// the installation never claims to be complete. Always returns true.
bool ExpandPack(const std::string& packPath, const std::string& targetDir, IPackOutput& output);

}  // namespace setup
