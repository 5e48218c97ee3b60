// A fresh emulated machine in a temporary host folder, removed after the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/emulated/EmulatedMachine.h"

namespace setup::emulated::test {

// Owns a uniquely named host folder for as long as the object lives.
class CTempFolder {
 public:
  CTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emulated.XXXXXX").string();
    // mkdtemp replaces the X's inside pattern's own buffer, so pattern then holds the real name.
    // On failure the path stays empty.
    path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~CTempFolder() {
    std::error_code error;
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::filesystem::remove_all(path, error);
  }
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

// A file that can't be opened reads as an empty string, the same as an empty file.
inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteHost(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream is closed at the end of this statement, so the content is on the host
  // when the function returns.
  std::ofstream(path, std::ios::binary) << content;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(MachineFacts{}); }

  void Make(const MachineFacts& facts) {
    // The old machine goes first, while its folder still exists; assigning the new folder deletes
    // the old one.
    machine.reset();
    folder = std::make_unique<CTempFolder>();
    std::string error;
    machine = CEmulatedMachine::Create(folder->Path() + "/pc", facts, &error);
    ASSERT_NE(machine, nullptr) << error;
  }

  // Saves and opens the machine again, as a second run would.
  void Reopen() {
    ASSERT_TRUE(machine->Save());
    machine.reset();
    std::string error;
    machine = CEmulatedMachine::Open(MachineFolder(), &error);
    ASSERT_NE(machine, nullptr) << error;
  }

  std::string MachineFolder() const { return folder->Path() + "/pc"; }
  std::string HostC(const std::string& relative) const {
    return MachineFolder() + "/drives/C/" + relative;
  }

  // The file object is destroyed on return. A short write counts as failure.
  bool WriteFile(const std::string& path, const std::string& content) {
    uint32_t error = 0;
    auto file = machine->Files().Open(path, FileAccess::Write, &error);
    if (file == nullptr) return false;
    return file->Write(content.data(), content.size()) == content.size();
  }

  // Returns nullopt if the file can't be opened, which keeps that apart from an empty file. The
  // buffer is cut to the bytes really read.
  std::optional<std::string> ReadFile(const std::string& path) {
    uint32_t error = 0;
    auto file = machine->Files().Open(path, FileAccess::Read, &error);
    if (file == nullptr) return std::nullopt;
    std::string content(static_cast<size_t>(file->Size()), '\0');
    content.resize(file->Read(content.data(), content.size()));
    return content;
  }

  // Declared before machine, so that it is destroyed after it and the folder outlives its user.
  std::unique_ptr<CTempFolder> folder;
  std::unique_ptr<CEmulatedMachine> machine;
};

}  // namespace setup::emulated::test
