/*
 * Compares two state dumps and returns what was added and removed between them. Split cuts each
 * text into sections. Difference treats files and registry as bags of lines: it strikes the new
 * lines off against the old ones and turns what is left into Change records, whose paths from
 * EntryOf serve to drop implied folders and keys and to sort the output. NormaliseTime has to run
 * on both sides before lines are matched, or times within the run would show as changes. Events
 * are compared by position instead, as a log that grows at its end.
 */
#include "DumpChanges.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/emulated/MachineFacts.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::prefixdump {

namespace {

struct Sections {
  std::vector<std::string> files, registry, events;
};

// Lines before the first section header belong to no section and are dropped. A last line without
// a newline still counts, since end then becomes the text's size.
Sections Split(const std::string& text) {
  Sections sections;
  std::vector<std::string>* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line == "[files]") {
      current = &sections.files;
    } else if (line == "[registry]") {
      current = &sections.registry;
    } else if (line == "[events]") {
      current = &sections.events;
    } else if (current != nullptr && !line.empty() && line.compare(0, 6, "drive ") != 0) {
      current->push_back(line);
    }
  }
  return sections;
}

// The path a line names, and whether it is a folder or key (which may be implied).
struct Entry {
  std::string path;
  bool container = false;
};

Entry EntryOf(const std::string& line) {
  const auto upTo = [&line](size_t from, std::initializer_list<const char*> ends) {
    // npos is the largest size_t, so a mark that is not found cannot win the minimum over one that
    // is.
    size_t cut = std::string::npos;
    for (const char* end : ends) cut = std::min(cut, line.find(end, from));
    return line.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
  };
  if (line.compare(0, 5, "dir  ") == 0) return {line.substr(5), true};
  if (line.compare(0, 5, "file ") == 0) return {upTo(5, {" size="}), false};
  if (line.compare(0, 5, "link ") == 0) return {upTo(5, {" target=", " unreadable:"}), false};
  if (line.compare(0, 6, "key   ") == 0) return {line.substr(6), true};
  if (line.compare(0, 6, "value ") == 0) return {upTo(6, {" \"", " @ "}), false};
  return {line, false};
}

// "time=..." of a file line within the run becomes "time=<run>".
std::string NormaliseTime(const std::string& line, const ChangeOptions& options) {
  if (options.runLast == 0 || line.compare(0, 5, "file ") != 0) return line;
  // Starting at the size field passes over a " time=" in the file name before it. Without a size
  // field the search starts at npos and finds nothing, so the line stays as it is.
  const size_t at = line.find(" time=", line.find(" size="));
  if (at == std::string::npos) return line;
  const size_t end = line.find(' ', at + 6);
  FileTime time = 0;
  if (!emulated::ParseClock(line.substr(at + 6, end - at - 6), &time) || time < options.runFirst ||
      time > options.runLast)
    return line;
  return line.substr(0, at) + " time=<run>" + (end == std::string::npos ? "" : line.substr(end));
}

struct Change {
  char sign;
  std::string line;
  Entry entry;
};

std::vector<std::string> Difference(const std::vector<std::string>& before,
                                    const std::vector<std::string>& after,
                                    const ChangeOptions& options) {
  // How many old lines of each text are still unmatched. Counting respects duplicates: a line
  // twice in before and once in after leaves one removal.
  std::map<std::string, int> counts;
  for (const std::string& line : before) ++counts[NormaliseTime(line, options)];
  std::vector<Change> changes;
  for (const std::string& line : after) {
    const std::string normal = NormaliseTime(line, options);
    auto found = counts.find(normal);
    if (found != counts.end() && found->second > 0) {
      --found->second;
      continue;
    }
    changes.push_back({'+', normal, EntryOf(normal)});
  }
  for (const auto& [line, left] : counts) {
    for (int i = 0; i < left; ++i) changes.push_back({'-', line, EntryOf(line)});
  }
  std::vector<Change> kept;
  for (const Change& change : changes) {
    if (change.entry.container) {
      const std::string folded = emulated::FoldCase(change.entry.path);
      // Searches changes rather than kept, so a folder implied through another dropped one goes
      // too: an added C:\A\B\c.txt removes the added C:\A and C:\A\B. C:\AB does not imply C:\A,
      // because a backslash must follow. A key is also implied by its own value, whose path is
      // equal.
      const bool implied = std::any_of(changes.begin(), changes.end(), [&](const Change& other) {
        if (&other == &change || other.sign != change.sign) return false;
        const std::string path = emulated::FoldCase(other.entry.path);
        return (!other.entry.container && path == folded) ||
               (path.size() > folded.size() && path.compare(0, folded.size(), folded) == 0 &&
                path[folded.size()] == '\\');
      });
      if (implied) continue;
    }
    kept.push_back(change);
  }
  // Names component by component without regard to case; a path's own line before its
  // link or values, the removed line before the added one.
  const auto key = [](const Change& change) {
    std::string path = emulated::FoldCase(change.entry.path);
    // A backslash sorts after spaces and digits, \x01 before them, so C:\A\x comes before C:\A b
    // and a folder stays together with its contents.
    std::replace(path.begin(), path.end(), '\\', '\x01');
    return std::make_tuple(path, !change.entry.container && change.line[0] == 'l',
                           emulated::FoldCase(change.line), change.sign == '+');
  };
  std::stable_sort(kept.begin(), kept.end(),
                   [&key](const Change& a, const Change& b) { return key(a) < key(b); });
  std::vector<std::string> out;
  for (const Change& change : kept) out.push_back(std::string(1, change.sign) + change.line);
  return out;
}

}  // namespace

std::string DumpChanges(const std::string& before, const std::string& after,
                        const ChangeOptions& options) {
  const Sections old = Split(before), now = Split(after);
  std::string out = "[files]\n";
  for (const std::string& line : Difference(old.files, now.files, options)) out += line + "\n";
  out += "[registry]\n";
  for (const std::string& line : Difference(old.registry, now.registry, options))
    out += line + "\n";
  out += "[events]\n";
  // The leading events common to both dumps are skipped: old a, b and new a, b, c give "+c".
  size_t same = 0;
  while (same < old.events.size() && same < now.events.size() &&
         old.events[same] == now.events[same])
    ++same;
  for (size_t i = same; i < now.events.size(); ++i) out += "+" + now.events[i] + "\n";
  return out;
}

}  // namespace setup::prefixdump
