/*
 * Builds the description of a new machine from the command line and has the machine created in the
 * given folder. The options are read from left to right into one MachineFacts, starting from its
 * defaults, and each is checked as it is read. Creation comes after the whole line has been
 * accepted, so a bad option leaves no half-made machine behind.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "SimCommands.h"
#include "platform/emulated/EmulatedMachine.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::sim {

namespace {

bool ParseFree(const std::string& text, emulated::MachineFacts* facts) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  std::string letter = text.substr(0, equals);
  // The letter may be written with or without its colon: c:=1000 and C=1000 both store 1000 under
  // C.
  if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) return false;
  const std::string bytes = text.substr(equals + 1);
  // Checked here because strtoull would also take leading blanks and a sign, and would stop
  // silently at a letter.
  if (bytes.empty() || bytes.find_first_not_of("0123456789") != std::string::npos) return false;
  facts->freeBytes[static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))] =
      std::strtoull(bytes.c_str(), nullptr, 10);
  return true;
}

}  // namespace

int RunNew(const Arguments& arguments) {
  emulated::MachineFacts facts;
  std::string folder;
  bool freeGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    // Each call moves i on to the option's value, so a branch may call it only once. The message
    // for a bad value relies on i standing there afterwards.
    auto value = [&]() -> const std::string& { return arguments[++i]; };
    bool ok = true;
    // Tested before the check for a missing value, as this is the one option that takes none and
    // may stand last.
    if (option == "--no-native-info") {
      facts.nativeSystemInfo = false;
    } else if (option.size() > 2 && option.compare(0, 2, "--") == 0 && !hasValue) {
      std::fprintf(stderr, "setup-sim new: %s needs a value\n", option.c_str());
      return UsageOf("new");
    } else if (option == "--arch") {
      ok = emulated::ParseArchitecture(value(), &facts.architecture);
    } else if (option == "--platform") {
      ok = emulated::ParsePlatformId(value(), &facts.platformId);
    } else if (option == "--codepage") {
      const std::string& text = value();
      // The number is stored even when the check fails; that does no harm, as the command then
      // returns before the facts are used.
      ok = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      facts.codePage = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    } else if (option == "--user") {
      facts.userName = value();
      ok = !facts.userName.empty() &&
           facts.userName.find_first_of("\\/:*?\"<>|") == std::string::npos;
    } else if (option == "--free") {
      // The first --free replaces the default free space of C:.
      if (!freeGiven) facts.freeBytes.clear();
      freeGiven = true;
      ok = ParseFree(value(), &facts);
    } else if (option == "--drive") {
      // One more fixed disk, kept in the machine's folder beside C:.
      std::string letter = value();
      if (letter.size() == 2 && letter[1] == ':') letter.pop_back();
      // Anything but a single letter becomes 0, which the range test below refuses.
      const char drive =
          letter.size() == 1
              ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))
              : 0;
      // C is the machine's own disk and D is set by --medium, so further disks start at E: --drive
      // f: maps F to drives/F.
      ok = drive >= 'E' && drive <= 'Z';
      if (ok) facts.drives[drive] = std::string("drives/") + drive;
    } else if (option == "--medium") {
      std::error_code error;
      // Made absolute so that the path means the same folder whatever the current directory is
      // later.
      const auto path = std::filesystem::absolute(value(), error);
      ok = !error && std::filesystem::is_directory(path);
      facts.drives['D'] = path.lexically_normal().string();
    } else if (option == "--setup-exe") {
      facts.setupExe = value();
    } else if (option == "--tz") {
      facts.timeZone = value();
    } else if (option == "--clock") {
      ok = emulated::ParseClock(value(), &facts.clockStart);
    } else if (option == "--shutdown") {
      ok = emulated::ParseShutdownPrivilege(value(), &facts.shutdown);
    } else if (option.compare(0, 2, "--") == 0 || !folder.empty()) {
      std::fprintf(stderr, "setup-sim new: unexpected argument \"%s\"\n", option.c_str());
      return UsageOf("new");
    } else {
      folder = option;
    }
    if (!ok) {
      std::fprintf(stderr, "setup-sim new: bad value \"%s\" for %s\n", arguments[i].c_str(),
                   option.c_str());
      return 2;
    }
  }
  if (folder.empty()) return UsageOf("new");
  std::string error;
  // The returned machine is not needed here and is only tested for null.
  if (emulated::CEmulatedMachine::Create(folder, facts, &error) == nullptr) {
    std::fprintf(stderr, "setup-sim new: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace setup::sim
