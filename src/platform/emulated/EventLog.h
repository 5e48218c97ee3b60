// events.log: what the setup asked of the system that leaves no file behind (a folder or a
// program opened, a restart, a driver registered), one line each, recorded and never done.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace setup::emulated {

class CEventLog {
 public:
  // Lines already in the file are kept; new ones are appended as they happen, so that the
  // log is complete even when a run ends abruptly.
  explicit CEventLog(std::string hostPath);

  void Record(const std::string& line);
  std::vector<std::string> Lines() const;

  // A text as an event line shows it: quoted, with quotes, backslashes kept as they are and
  // control characters written as \xNN so that one event stays one line.
  static std::string Quote(const std::string& text);

 private:
  const std::string hostPath;
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace setup::emulated
