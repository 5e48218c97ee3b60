/*
 * Builds times through the platform's conversion and clock; when the conversion fails, the member
 * keeps its zero default.
 */
#include "framework/Time.h"

namespace setup {

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  const LocalTimeFields fields{year, month, day, hour, minute, second};
  FileTime result = 0;
  if (Os().System().LocalFieldsToFileTime(fields, &result)) time = result;
}

CTime CTime::GetCurrentTime() {
  return CTime(Os().System().CurrentTime());
}

}  // namespace setup
