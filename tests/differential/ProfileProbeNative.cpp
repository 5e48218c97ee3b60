// Prints the results of the profile cases as the emulated platform computes them.
#include <cstdio>
#include <set>
#include <string>

#include "ProfileCases.h"
#include "ProfileProbeFormat.h"
#include "platform/emulated/ProfileText.h"

using namespace setup::differential;

// Runs each case on a file held only in memory, an optional string that GetString and GetInt read
// and WriteString changes in place. Names are checked before anything runs, so a repeated one ends
// the program with 1 and nothing on standard output. Otherwise the text of all cases is collected
// and written at the end.
int main() {
  // Outputs are compared case by case: a repeated name would hide a case.
  std::set<std::string> names;
  for (const ProfileCase& testCase : ProfileCases()) {
    if (!names.insert(testCase.name).second) {
      std::fprintf(stderr, "case name used twice: %s\n", testCase.name);
      return 1;
    }
  }

  std::string out;
  for (const ProfileCase& testCase : ProfileCases()) {
    out += FormatCase(testCase);
    // A copy, because the table is constant and writes must not reach it.
    std::optional<std::string> file = testCase.file;
    for (const ProfileOp& op : testCase.ops) {
      out += FormatOp(op);
      switch (op.kind) {
        case ProfileOp::Kind::Read: {
          std::string value = setup::profile::GetString(file, op.section, op.key, op.text,
                                                        static_cast<size_t>(op.number));
          out += FormatRead(value.size(), value);
          break;
        }
        case ProfileOp::Kind::ReadInt:
          out += FormatInt(
              setup::profile::GetInt(file, op.section, op.key, static_cast<int32_t>(op.number)));
          break;
        case ProfileOp::Kind::Write:
          setup::profile::WriteString(&file, op.section, op.key, op.text);
          // Always reported as ok, since no disk is involved here.
          out += FormatWrite(true, file);
          break;
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
