#include "platform/emulated/EmulatedSystem.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "platform/CivilTime.h"
#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

using namespace civil;

// The C library keeps one time zone per process, taken from TZ. A conversion puts the
// machine's zone in force and leaves it there while the machine lives: bringing the host's
// back after each one would make the library load a zone again for every file's time.
std::mutex zoneMutex;
// The host's TZ (unset: nullopt) while a machine's zone is in force.
std::optional<std::optional<std::string>> hostZone;

class CScopedZone {
 public:
  explicit CScopedZone(const std::string& zone) : lock(zoneMutex) {
    const char* current = std::getenv("TZ");
    if (current != nullptr && zone == current) return;
    if (!hostZone) hostZone = current ? std::optional<std::string>(current) : std::nullopt;
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
  }
  CScopedZone(const CScopedZone&) = delete;
  CScopedZone& operator=(const CScopedZone&) = delete;

 private:
  std::lock_guard<std::mutex> lock;
};

void RestoreHostZone() {
  std::lock_guard<std::mutex> lock(zoneMutex);
  if (!hostZone) return;
  if (*hostZone) {
    ::setenv("TZ", (*hostZone)->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  hostZone.reset();
}

bool ToFileTime(int64_t unixSeconds, FileTime* result) {
  if (unixSeconds < 0 || unixSeconds > kLastTimeValue) return false;
  *result = static_cast<FileTime>(unixSeconds + kEpochSeconds) * kTicksPerSecond;
  return true;
}

}  // namespace

CEmulatedSystem::~CEmulatedSystem() {
  RestoreHostZone();
}

uint16_t CEmulatedSystem::ProcessorArchitecture() {
  // Without the native query a 32-bit process sees the x86 it is emulated as.
  return facts.nativeSystemInfo ? facts.architecture : win::kProcessorArchitectureIntel;
}

bool CEmulatedSystem::SetThreadLocale(uint32_t lcid) {
  locale.store(lcid);
  return true;
}

void CEmulatedSystem::Sleep(uint32_t milliseconds) {
  clock.Advance(static_cast<FileTime>(milliseconds) * 10000);
  if (sleepHook) sleepHook(milliseconds);
}

bool CEmulatedSystem::LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) {
  std::tm local = {};
  local.tm_year = fields.year - 1900;
  local.tm_mon = fields.month - 1;
  local.tm_mday = fields.day;
  local.tm_hour = fields.hour;
  local.tm_min = fields.minute;
  local.tm_sec = fields.second;
  local.tm_isdst = -1;
  time_t value;
  {
    CScopedZone zone(facts.timeZone);
    value = std::mktime(&local);
    // -1 is also one second before 1970, which is refused below anyway.
    if (value == static_cast<time_t>(-1)) return false;
  }
  return ToFileTime(static_cast<int64_t>(value), result);
}

bool CEmulatedSystem::DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) {
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Fields that name no real date or time fail, as the system's conversion refuses them.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  if (day > kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0)) return false;
  const int64_t localSeconds =
      DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;

  const time_t now =
      static_cast<time_t>(static_cast<int64_t>(clock.Now() / kTicksPerSecond) - kEpochSeconds);
  long bias = 0;
  {
    CScopedZone zone(facts.timeZone);
    std::tm parts = {};
    if (::localtime_r(&now, &parts) == nullptr) return false;
    bias = parts.tm_gmtoff;
  }
  const int64_t utc = localSeconds - bias;
  if (utc + kEpochSeconds < 0) return false;
  *result = static_cast<FileTime>(utc + kEpochSeconds) * kTicksPerSecond;
  return true;
}

}  // namespace setup::emulated
