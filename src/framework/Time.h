// CTime: a point in time built from local calendar fields through the platform's conversion,
// kept as a UTC file time.
#pragma once

#include "platform/Platform.h"

namespace setup {

class CTime {
 public:
  CTime() = default;
  explicit CTime(FileTime time) : time(time) {}
  // Local year, month (1-12), day, hour, minute and second; fields out of range are normalised
  // by the system's conversion. A time the system cannot represent gives the null time.
  CTime(int year, int month, int day, int hour, int minute, int second);

  static CTime GetCurrentTime();

  // Zero for the null time.
  FileTime GetFileTime() const { return time; }
  bool IsNull() const { return time == 0; }
  friend bool operator==(const CTime&, const CTime&) = default;

 private:
  FileTime time = 0;
};

}  // namespace setup
