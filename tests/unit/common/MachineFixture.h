// A fresh emulated machine per test, installed as the platform, with the setup state reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/emulated/EmulatedMachine.h"
#include "platform/emulated/ShellLinkFormat.h"
#include "setup/SetupState.h"

namespace setup::testing {

// The machine is reached through the global SetOs pointer, while this fixture owns it. A test that
// needs other facts calls MakeMachine again, which discards the earlier machine with its files.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeMachine(emulated::MachineFacts()); }

  void TearDown() override {
    // The global pointer is cleared before the machine it points to is destroyed, and the folder
    // goes last, when nothing works in it any more.
    SetOs(nullptr);
    machine.reset();
    std::filesystem::remove_all(folder);
  }

  void MakeMachine(const emulated::MachineFacts& facts) {
    SetOs(nullptr);
    machine.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    // mkdtemp replaces the X's in place, hence the writable string. The folder it makes is removed
    // again, so Create gets a fresh path that does not exist yet.
    std::string pattern = (std::filesystem::temp_directory_path() / "setup-app-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::filesystem::remove(folder);
    std::string error;
    machine = emulated::CEmulatedMachine::Create(folder, facts, &error);
    ASSERT_NE(machine, nullptr) << error;
    SetOs(machine.get());
    ResetState();
  }

  // Host path of a Windows path on drive C: or D: (the medium).
  std::filesystem::path Host(const std::string& windowsPath) const {
    // Drops the drive, colon and backslash, so the path must be absolute: "D:\\Medium\\Setup.ini"
    // becomes medium/Medium/Setup.ini under the folder, "C:\\a" becomes drives/C/a. A string
    // shorter than three characters throws.
    std::string rest = windowsPath.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(windowsPath[0])));
    return std::filesystem::path(folder) / (drive == 'C' ? "drives/C" : "medium") / rest;
  }

  void WriteHostFile(const std::string& windowsPath, const std::string& content) {
    const auto path = Host(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    // Replaces an existing file; binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << content;
  }

  // A missing file reads as empty text, so HostExists is needed to tell the two apart.
  std::string ReadHostFile(const std::string& windowsPath) const {
    std::ifstream in(Host(windowsPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  bool HostExists(const std::string& windowsPath) const {
    return std::filesystem::exists(Host(windowsPath));
  }

  // The fields of the link at a Windows path as one line; "missing" or "unreadable: ..." when
  // there is none to read.
  std::string LinkFields(const std::string& windowsPath) const {
    // Asked first, since the empty text of a missing file would otherwise be reported as an
    // unreadable link.
    if (!HostExists(windowsPath)) return "missing";
    emulated::ShellLinkData link;
    std::string error;
    if (!emulated::ReadShellLink(ReadHostFile(windowsPath), machine->Facts().codePage, &link,
                                 &error))
      return "unreadable: " + error;
    return "target=" + link.target + " workdir=" + link.workingDirectory +
           " description=" + link.description + " icon=" + link.iconLocation + "," +
           std::to_string(link.iconIndex);
  }

  std::vector<std::string> Events() const { return machine->Events().Lines(); }

  std::string folder;
  std::unique_ptr<emulated::CEmulatedMachine> machine;
};

}  // namespace setup::testing
