// A fresh folder in the temporary folder for one test, removed with everything in it after.
#pragma once

#include <string>

#include "platform/win32/WinApi.h"

namespace setup::test {

class CScratchFolder {
 public:
  CScratchFolder();
  ~CScratchFolder();
  CScratchFolder(const CScratchFolder&) = delete;
  CScratchFolder& operator=(const CScratchFolder&) = delete;

  // The folder, without a trailing backslash.
  const std::string& Path() const { return path; }
  std::string operator/(const std::string& name) const { return path + "\\" + name; }

 private:
  std::string path;
};

// Test-side helpers on the raw API, so that effects are checked without the code under test.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);
std::string FolderOf(const std::string& path);
std::string RunningProgram();
void RemoveTree(const std::string& path);
// Whether the program runs on Wine, for the checks that mark a known gap of Wine.
bool OnWine();

// A last-error value no call sets by itself.
constexpr DWORD kSentinelError = 0x0BADF00D;

}  // namespace setup::test
