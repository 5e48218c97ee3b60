#include "platform/CivilTime.h"
#include "platform/win32/Win32Services.h"

namespace setup::win32 {

using namespace civil;

uint16_t CWin32System::ProcessorArchitecture() {
  using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
  SYSTEM_INFO info = {};
  // kernel32 is mapped into every process, so the handle needs no reference. The call exists
  // from Windows XP on; before that GetSystemInfo is the native view, there being no WOW64.
  const auto native = reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
  if (native != nullptr) {
    native(&info);
  } else {
    GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

uint32_t CWin32System::PlatformId() {
  OSVERSIONINFOA info = {};
  // The size field must be set; the platform id is right even where a compatibility layer
  // alters the version numbers.
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return 0;
  return info.dwPlatformId;
}

bool CWin32System::SetThreadLocale(uint32_t lcid) {
  // Affects the resources this thread loads without naming a language.
  return ::SetThreadLocale(lcid) != FALSE;
}

uint32_t CWin32System::ThreadLocale() {
  return GetThreadLocale();
}

void CWin32System::Sleep(uint32_t milliseconds) {
  ::Sleep(milliseconds);
}

FileTime CWin32System::CurrentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FromFiletime(now);
}

bool CWin32System::LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) {
  // The C runtime's normalisation: the month carries into the year (month 0 is December of the
  // year before), then day, hour, minute and second are plain offsets from the first of that
  // month, so day 0 is the last day of the month before and hour 24 the next midnight.
  int64_t year = fields.year;
  int64_t month = static_cast<int64_t>(fields.month) - 1;
  year += FloorDiv(month, 12);
  month -= FloorDiv(month, 12) * 12;
  const int64_t localSeconds = DaysFromCivil(year, month + 1, 1) * kSecondsPerDay +
                               (static_cast<int64_t>(fields.day) - 1) * kSecondsPerDay +
                               static_cast<int64_t>(fields.hour) * 3600 +
                               static_cast<int64_t>(fields.minute) * 60 + fields.second;
  // SYSTEMTIME holds years 1601 to 30827; anything outside is not a time of ours anyway.
  if (localSeconds < -kEpochSeconds || localSeconds > kLastTimeValue + 2 * kSecondsPerDay)
    return false;

  // The normalised local time as calendar fields, through a file time that stands for it.
  SYSTEMTIME local;
  const FILETIME localAsFile =
      ToFiletime(static_cast<FileTime>(localSeconds + kEpochSeconds) * kTicksPerSecond);
  if (!FileTimeToSystemTime(&localAsFile, &local)) return false;
  // With a null zone the current zone's rules decide whether daylight saving applies on that
  // date, as the C runtime decides it for a time value whose daylight flag is unknown.
  SYSTEMTIME utc;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) return false;
  FILETIME utcFile;
  if (!SystemTimeToFileTime(&utc, &utcFile)) return false;

  const FileTime value = FromFiletime(utcFile);
  const int64_t unixSeconds = static_cast<int64_t>(value / kTicksPerSecond) - kEpochSeconds;
  if (unixSeconds < 0 || unixSeconds > kLastTimeValue) return false;
  *result = value;
  return true;
}

bool CWin32System::DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) {
  FILETIME local, utc;
  // Fails for fields that name no real date or time; the seconds of an MS-DOS time are stored
  // halved.
  if (!::DosDateTimeToFileTime(date, time, &local)) return false;
  // Uses the bias in force now, not the one of that date.
  if (!LocalFileTimeToFileTime(&local, &utc)) return false;
  *result = FromFiletime(utc);
  return true;
}

}  // namespace setup::win32
