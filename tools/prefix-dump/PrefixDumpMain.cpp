// prefix-dump: a Wine prefix's state in the form of `setup-sim dump`, and what a run changed
// between two dumps of either world.
//
//   prefix-dump state PREFIX [--events FILE] [--codepage N]
//   prefix-dump changes BEFORE AFTER [--run FIRST LAST]
//   prefix-dump resources FILE PATH
//
// `state` prints the prefix (PrefixState.h); no program of the prefix may run, so that its
// registry files are up to date. `changes` prints the lines that a run added and removed
// (DumpChanges.h), with the last write times from FIRST to LAST (UTC, as setup-sim's --clock
// takes them) shown as <run>. `resources` prints the resources of the program FILE, one line
// each, named by its Windows PATH: `resource PATH TYPE/NAME/LANGUAGE size=N codepage=N
// sha256=HEX`, so that programs whose resources two worlds rewrote differently (each with the
// system's own writer) can be compared by what they hold. Exits 0, 1 on a failure, 2 on wrong
// usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DumpChanges.h"
#include "PrefixState.h"
#include "platform/emulated/MachineFacts.h"
#include "platform/emulated/PeFile.h"
#include "platform/emulated/Sha256.h"

namespace {

using namespace setup;

int Usage() {
  std::fprintf(stderr,
               "usage:\n  prefix-dump state PREFIX [--events FILE] [--codepage N]\n"
               "  prefix-dump changes BEFORE AFTER [--run FIRST LAST]\n"
               "  prefix-dump resources FILE PATH\n");
  return 2;
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *text = content.str();
  return true;
}

int State(const std::vector<std::string>& arguments) {
  prefixdump::PrefixDumpOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--events" && i + 1 < arguments.size()) {
      options.eventsFile = arguments[++i];
    } else if (arguments[i] == "--codepage" && i + 1 < arguments.size()) {
      options.codePage = static_cast<uint32_t>(std::strtoul(arguments[++i].c_str(), nullptr, 10));
    } else if (arguments[i].compare(0, 2, "--") != 0 && options.prefix.empty()) {
      options.prefix = arguments[i];
    } else {
      return Usage();
    }
  }
  if (options.prefix.empty()) return Usage();
  std::string out, error;
  if (!prefixdump::DumpPrefix(options, &out, &error)) {
    std::fprintf(stderr, "prefix-dump: %s\n", error.c_str());
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Changes(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  prefixdump::ChangeOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--run" && i + 2 < arguments.size()) {
      if (!emulated::ParseClock(arguments[i + 1], &options.runFirst) ||
          !emulated::ParseClock(arguments[i + 2], &options.runLast)) {
        std::fprintf(stderr, "prefix-dump: --run takes two UTC times\n");
        return 2;
      }
      i += 2;
    } else if (arguments[i].compare(0, 2, "--") != 0) {
      files.push_back(arguments[i]);
    } else {
      return Usage();
    }
  }
  if (files.size() != 2) return Usage();
  std::string before, after;
  for (auto [path, text] : {std::pair{files[0], &before}, std::pair{files[1], &after}}) {
    if (!ReadText(path, text)) {
      std::fprintf(stderr, "prefix-dump: cannot read %s\n", path.c_str());
      return 1;
    }
  }
  const std::string out = prefixdump::DumpChanges(before, after, options);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

std::string NameText(const emulated::ResourceName& name) {
  if (name.isNumber) return std::to_string(name.number);
  std::string text = "\"";
  for (char16_t c : name.text) {
    if (c >= 32 && c < 127 && c != '"') {
      text += static_cast<char>(c);
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      text += escape;
    }
  }
  return text + "\"";
}

int Resources(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return Usage();
  std::string bytes, error;
  if (!ReadText(arguments[0], &bytes)) {
    std::fprintf(stderr, "prefix-dump: cannot read %s\n", arguments[0].c_str());
    return 1;
  }
  emulated::ResourceTable table;
  if (!emulated::ReadPeResources(bytes, &table, &error)) {
    std::printf("resource %s unreadable: %s\n", arguments[1].c_str(), error.c_str());
    return 0;
  }
  for (const auto& [key, data] : table) {
    emulated::CSha256 hash;
    hash.Update(data.bytes.data(), data.bytes.size());
    std::printf("resource %s %s/%s/%s size=%zu codepage=%u sha256=%s\n", arguments[1].c_str(),
                NameText(key.type).c_str(), NameText(key.name).c_str(),
                NameText(key.language).c_str(), data.bytes.size(), data.codePage,
                hash.HexDigest().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "state") return State(arguments);
  if (command == "changes") return Changes(arguments);
  if (command == "resources") return Resources(arguments);
  return Usage();
}
