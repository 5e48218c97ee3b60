/*
 * Keeps the event lines in memory and mirrors them to a host file, reading the old lines once at
 * the start and appending each new one under the mutex.
 */
#include "platform/emulated/EventLog.h"

#include <fstream>

#include "platform/EventText.h"

namespace setup::emulated {

CEventLog::CEventLog(std::string path) : hostPath(std::move(path)) {
  std::ifstream in(hostPath, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
}

void CEventLog::Record(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex);
  lines.push_back(line);
  // Opened anew for each event, so the line is handed to the host when the stream closes at the
  // end of this call.
  std::ofstream out(hostPath, std::ios::binary | std::ios::app);
  out << line << '\n';
}

std::vector<std::string> CEventLog::Lines() const {
  std::lock_guard<std::mutex> lock(mutex);
  return lines;
}

std::string CEventLog::Quote(const std::string& text) {
  return QuoteEventText(text);
}

}  // namespace setup::emulated
