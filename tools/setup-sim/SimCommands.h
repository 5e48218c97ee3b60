// The subcommands of setup-sim. Each takes the arguments after its name and returns the
// process exit code: 0 done, 1 failed (reason on stderr), 2 wrong usage.
#pragma once

#include <string>
#include <vector>

namespace setup::sim {

using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;  // the arguments after the name
  const char* summary;
  int (*run)(const Arguments& arguments);
};

// setup-sim new DIR [options]: makes a new machine.
int RunNew(const Arguments& arguments);
// setup-sim dump DIR [--drives LETTERS]: prints a machine's state.
int RunDump(const Arguments& arguments);
// setup-sim run DIR --script FILE: runs the setup on the machine, driven by a scenario.
int RunRun(const Arguments& arguments);

// Prints the usage of one command to stderr and returns 2.
int UsageOf(const char* name);

}  // namespace setup::sim
