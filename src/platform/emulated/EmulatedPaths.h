// The folders of an emulated machine as the path queries report them.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/emulated/EmulatedFileSystem.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated {

class CEmulatedPaths : public IPaths {
 public:
  CEmulatedPaths(const MachineFacts& facts, CEmulatedFileSystem& files)
      : facts(facts), files(files) {}

  std::string ModuleFileName(size_t capacity) override;
  // Empty when the path and its zero do not fit, as the buffer then holds nothing usable.
  std::string TempPath(size_t capacity) override;
  std::string SystemDirectory() override { return facts.SystemDir(); }
  std::string WindowsDirectory() override { return facts.windowsDir; }
  std::string CurrentDirectory() override { return files.CurrentDirectory(); }
  bool SetCurrentDirectory(const std::string& path) override {
    return files.SetCurrentDirectory(path);
  }

 private:
  const MachineFacts& facts;
  CEmulatedFileSystem& files;
};

}  // namespace setup::emulated
