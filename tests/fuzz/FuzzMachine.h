// The emulated machine of the fuzz targets that read through the platform's files: made once
// per process in a fresh temporary folder, installed as the platform, and removed at exit.
// Each input is written to a file of drive C: and the folders an input may fill are emptied
// again before the next one, so the machine stays small however long the run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/emulated/EmulatedMachine.h"
#include "setup/SetupState.h"

namespace setup::fuzz {

class CFuzzMachine {
 public:
  static CFuzzMachine& Get() {
    static CFuzzMachine machine;
    return machine;
  }

  // The host path of a path on drive C: ("C:\\a\\b" is drives/C/a/b).
  std::filesystem::path Host(const std::string& windowsPath) const {
    std::string rest = windowsPath.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return std::filesystem::path(folder) / "drives/C" / rest;
  }

  // Writes bytes to the file at a path of drive C:, creating its host folders.
  void WriteFile(const std::string& windowsPath, const uint8_t* data, size_t size) {
    const std::filesystem::path path = Host(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // Makes the folder at a path of drive C: exist and hold no file. The files go through the
  // machine, which then forgets their times and attributes.
  void EmptyFolder(const std::string& windowsPath) {
    const std::filesystem::path path = Host(windowsPath);
    std::filesystem::create_directories(path);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored)) {
      if (!Os().Files().DeleteFile(windowsPath + "\\" + entry.path().filename().string()))
        std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  emulated::CEmulatedMachine& Machine() { return *machine; }

 private:
  CFuzzMachine() {
    // A memory file system when there is one: the long runs write a file per input.
    const char* base = getenv("SETUP_FUZZ_TMPDIR");
    std::string pattern =
        (base != nullptr && *base != '\0')
            ? std::string(base) + "/setup-fuzz-XXXXXX"
            : (std::filesystem::temp_directory_path() / "setup-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      perror("mkdtemp");
      abort();
    }
    root = pattern;
    folder = root + "/machine";
    std::string error;
    machine = emulated::CEmulatedMachine::Create(folder, emulated::MachineFacts(), &error);
    if (!machine) {
      fprintf(stderr, "no emulated machine: %s\n", error.c_str());
      abort();
    }
    SetOs(machine.get());
    ResetState();
    // libFuzzer leaves through exit(); the static's destructor then removes the folder.
  }

  ~CFuzzMachine() {
    SetOs(nullptr);
    machine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string root;
  std::string folder;
  std::unique_ptr<emulated::CEmulatedMachine> machine;
};

}  // namespace setup::fuzz
