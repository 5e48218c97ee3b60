// Runs another program with an argument vector, never through a shell, so that no path or
// value given to it can become a command of its own.
#pragma once

#include <string>
#include <vector>

namespace mkmedium {

struct ChildRun {
  bool started = false;  // false when the program could not be run at all
  int status = -1;       // its exit status, -1 when it did not exit normally
  std::string output;    // what it wrote to standard output and standard error, interleaved
};

struct ChildOptions {
  // Bytes the program can read from file descriptor 3 (as /dev/fd/3), through a pipe: a secret
  // given this way appears neither in the program's arguments nor in its environment.
  std::string secretOnFd3;
  // Environment variables the program does not inherit.
  std::vector<std::string> withoutEnvironment;
};

// Whether this build can run programs (the Windows build of the tool cannot).
bool CanRunPrograms();

// Runs argv[0], found through PATH, with argv as its arguments and standard input from
// /dev/null, and waits for it.
ChildRun RunProgram(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace mkmedium
