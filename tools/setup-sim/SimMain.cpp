/*
 * Picks the subcommand named by the first argument, runs it and returns its exit code. The table
 * kCommands serves both the lookup in main and the usage texts, so a new subcommand is added by
 * one entry there.
 */
#include <cstdio>
#include <cstring>

#include "SimCommands.h"

namespace setup::sim {

namespace {

const Command kCommands[] = {
    {"new",
     "DIR [--arch x86|x64|ia64|N] [--no-native-info] [--platform nt|9x|win32s|N] "
     "[--codepage N] [--user NAME] [--drive E]... [--free C=BYTES]... [--medium HOSTDIR] "
     "[--setup-exe PATH] [--tz TZ] [--clock ISO-UTC] [--shutdown granted|denied|no-token]",
     "make a new emulated machine in DIR", RunNew},
    {"dump", "DIR [--drives LETTERS]", "print the machine's files, registry and events", RunDump},
    {"run", "DIR --script FILE",
     "run the setup on the machine, playing the user from a scenario (docs/scenarios.md)", RunRun},
};

void PrintUsage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& command : kCommands)
    std::fprintf(stderr, "  setup-sim %s %s\n      %s\n", command.name, command.usage,
                 command.summary);
}

}  // namespace

int UsageOf(const char* name) {
  for (const Command& command : kCommands) {
    if (std::strcmp(command.name, name) == 0) {
      std::fprintf(stderr, "usage: setup-sim %s %s\n", command.name, command.usage);
      return 2;
    }
  }
  // A name that is not in the table gets the usage of all commands.
  PrintUsage();
  return 2;
}

}  // namespace setup::sim

int main(int argc, char** argv) {
  using namespace setup::sim;
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  for (const Command& command : kCommands) {
    // The command sees only what follows its name. With nothing behind it, both ends of the range
    // are equal and the list is empty.
    if (std::strcmp(command.name, argv[1]) == 0)
      return command.run(Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "setup-sim: unknown command \"%s\"\n", argv[1]);
  PrintUsage();
  return 2;
}
