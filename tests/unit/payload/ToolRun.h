// What the tests of the medium tool share: host files by path, and a command run through the
// shell with its exit status and its output (standard error included).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace setup::testing {

inline std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteHost(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

struct ToolRun {
  int status;
  std::string output;
};

inline ToolRun RunCommand(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The medium tool of the native build with these arguments.
inline ToolRun Mkmedium(const std::string& arguments) {
  return RunCommand(std::string(SETUP_BINARY_DIR) + "/tools/mkmedium/mkmedium " + arguments);
}

}  // namespace setup::testing
