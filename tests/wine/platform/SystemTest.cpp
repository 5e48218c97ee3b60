// System facts, time conversions, the restart privilege and the shell of the Win32 platform.
#include <gtest/gtest.h>

#include <ctime>

#include "wine/common/ScratchFolder.h"
#include "platform/WinConstants.h"
#include "platform/win32/Win32Platform.h"

namespace setup::test {
namespace {

constexpr FileTime kTicksPerSecond = 10000000;
constexpr FileTime kUnixEpoch = 116444736000000000ull;

class SystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  ISystem& system = platform->System();
};

TEST_F(SystemTest, ArchitectureIsTheNativeOne) {
  // Under WOW64 the native machine is a 64-bit one; otherwise the process sees it directly.
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  const uint16_t seen = system.ProcessorArchitecture();
  if (wow64) {
    EXPECT_TRUE(seen == win::kProcessorArchitectureAmd64 ||
                seen == win::kProcessorArchitectureArm64)
        << "seen " << seen;
  } else {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(seen, info.wProcessorArchitecture);
  }
}

TEST_F(SystemTest, PlatformIsTheNtFamily) {
  EXPECT_EQ(system.PlatformId(), win::kVerPlatformWin32Nt);
}

TEST_F(SystemTest, ThreadLocaleIsSetForThisThread) {
  const uint32_t before = system.ThreadLocale();
  ASSERT_TRUE(system.SetThreadLocale(win::kLangChineseTaiwan));
  EXPECT_EQ(GetThreadLocale(), win::kLangChineseTaiwan);
  EXPECT_EQ(system.ThreadLocale(), win::kLangChineseTaiwan);
  ASSERT_TRUE(system.SetThreadLocale(before));
}

TEST_F(SystemTest, CurrentTimeAgreesWithTheCRuntimeClock) {
  const FileTime expected =
      kUnixEpoch + static_cast<FileTime>(std::time(nullptr)) * kTicksPerSecond;
  const FileTime seen = system.CurrentTime();
  // Generous: the two clocks are read a moment apart, with different resolutions.
  EXPECT_LT(seen > expected ? seen - expected : expected - seen, 60 * kTicksPerSecond);
}

// The C runtime's conversion of the same fields, daylight saving left to the runtime.
bool RuntimeTime(const LocalTimeFields& f, FileTime* result) {
  std::tm tm = {};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_isdst = -1;
  // The 64-bit variant, whose range (to the year 3000) is the one the platform promises.
  const __time64_t t = _mktime64(&tm);
  if (t == -1) return false;
  *result = kUnixEpoch + static_cast<FileTime>(t) * kTicksPerSecond;
  return true;
}

TEST_F(SystemTest, LocalFieldsAreNormalisedAsTheCRuntimeDoes) {
  // Wine passes the Unix TZ variable into the Windows environment, where the C runtime reads a
  // name like Europe/Berlin as a POSIX zone string and gets it wrong. Without the variable the
  // runtime uses the system's zone, as it does on Windows.
  _putenv("TZ=");
  _tzset();
  const struct {
    LocalTimeFields fields;
    LocalTimeFields same;
  } cases[] = {
      {{2000, 0, 15, 8, 0, 0}, {1999, 12, 15, 8, 0, 0}},     // month 0: December before
      {{2001, 3, 1, 24, 0, 0}, {2001, 3, 2, 0, 0, 0}},       // hour 24: next midnight
      {{2001, 3, 0, 10, 0, 0}, {2001, 2, 28, 10, 0, 0}},     // day 0: last day of the month before
      {{2004, 3, 0, 10, 0, 0}, {2004, 2, 29, 10, 0, 0}},     // ... of a leap year
      {{2001, 13, 1, 0, 0, 0}, {2002, 1, 1, 0, 0, 0}},       // month 13
      {{2001, 1, 31, 23, 59, 61}, {2001, 2, 1, 0, 0, 1}},    // seconds carry over
      {{2107, 15, 31, 31, 63, 31}, {2108, 4, 1, 8, 3, 31}},  // the largest MS-DOS fields
  };
  for (const auto& c : cases) {
    FileTime seen = 0, same = 0, runtime = 0;
    const auto& f = c.fields;
    const std::string label = std::to_string(f.year) + "-" + std::to_string(f.month) + "-" +
                              std::to_string(f.day) + " " + std::to_string(f.hour) + ":" +
                              std::to_string(f.minute) + ":" + std::to_string(f.second);
    ASSERT_TRUE(system.LocalFieldsToFileTime(f, &seen)) << label;
    ASSERT_TRUE(system.LocalFieldsToFileTime(c.same, &same)) << label;
    EXPECT_EQ(seen, same) << label;
    ASSERT_TRUE(RuntimeTime(f, &runtime)) << label;
    EXPECT_EQ(seen, runtime) << label << ": the C runtime says otherwise";
  }
}

TEST_F(SystemTest, LocalFieldsGiveTheUtcTimeOfThatLocalTime) {
  // Away from any change of daylight saving, the system's own local-to-UTC conversion of the
  // zone's rules for that date must agree.
  const LocalTimeFields fields = {2001, 6, 15, 12, 30, 45};
  SYSTEMTIME local = {2001, 6, 0, 15, 12, 30, 45, 0};
  SYSTEMTIME utc;
  ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
  FILETIME expected;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &expected));
  FileTime seen = 0;
  ASSERT_TRUE(system.LocalFieldsToFileTime(fields, &seen));
  EXPECT_EQ(seen, (static_cast<FileTime>(expected.dwHighDateTime) << 32) | expected.dwLowDateTime);
}

TEST_F(SystemTest, LocalFieldsOutsideTheRuntimeRangeAreRefused) {
  for (const LocalTimeFields& f :
       {LocalTimeFields{1960, 1, 1, 0, 0, 0}, LocalTimeFields{3001, 1, 2, 0, 0, 0},
        LocalTimeFields{1601, -24000, 1, 0, 0, 0}}) {
    FileTime seen = 12345;
    EXPECT_FALSE(system.LocalFieldsToFileTime(f, &seen)) << f.year << "-" << f.month;
    EXPECT_EQ(seen, 12345u);
  }
}

TEST_F(SystemTest, DaylightSavingIsDecidedForTheDate) {
  TIME_ZONE_INFORMATION zone;
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_UNKNOWN || zone.DaylightDate.wMonth == 0)
    GTEST_SKIP() << "the zone of this machine has no daylight saving";
  // One date in each half of the year: one of them is in daylight saving, the other not, and
  // their offsets from UTC differ by the daylight bias.
  FileTime january = 0, july = 0;
  ASSERT_TRUE(system.LocalFieldsToFileTime({2001, 1, 15, 12, 0, 0}, &january));
  ASSERT_TRUE(system.LocalFieldsToFileTime({2001, 7, 15, 12, 0, 0}, &july));
  FileTime januaryLocal = 0, julyLocal = 0;
  SYSTEMTIME a = {2001, 1, 0, 15, 12, 0, 0, 0}, b = {2001, 7, 0, 15, 12, 0, 0, 0};
  FILETIME fa, fb;
  SystemTimeToFileTime(&a, &fa);
  SystemTimeToFileTime(&b, &fb);
  januaryLocal = (static_cast<FileTime>(fa.dwHighDateTime) << 32) | fa.dwLowDateTime;
  julyLocal = (static_cast<FileTime>(fb.dwHighDateTime) << 32) | fb.dwLowDateTime;
  const int64_t januaryBias = static_cast<int64_t>(january - januaryLocal) / 600000000;
  const int64_t julyBias = static_cast<int64_t>(july - julyLocal) / 600000000;
  EXPECT_EQ(std::abs(januaryBias - julyBias), std::abs(zone.DaylightBias - zone.StandardBias))
      << "bias in January " << januaryBias << " min, in July " << julyBias << " min";
}

TEST_F(SystemTest, DosDateTimeIsLocalTimeTurnedIntoUtc) {
  // 2001-06-15 12:30:44: the seconds are stored halved.
  const uint16_t date = ((2001 - 1980) << 9) | (6 << 5) | 15;
  const uint16_t time = (12 << 11) | (30 << 5) | 22;
  FileTime seen = 0;
  ASSERT_TRUE(system.DosDateTimeToFileTime(date, time, &seen));

  FILETIME utc = {static_cast<DWORD>(seen), static_cast<DWORD>(seen >> 32)}, local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME fields;
  ASSERT_TRUE(FileTimeToSystemTime(&local, &fields));
  EXPECT_EQ(fields.wYear, 2001);
  EXPECT_EQ(fields.wMonth, 6);
  EXPECT_EQ(fields.wDay, 15);
  EXPECT_EQ(fields.wHour, 12);
  EXPECT_EQ(fields.wMinute, 30);
  EXPECT_EQ(fields.wSecond, 44);

  // Month 0 names no date.
  seen = 12345;
  EXPECT_FALSE(system.DosDateTimeToFileTime(((2001 - 1980) << 9) | 15, time, &seen));
  EXPECT_EQ(seen, 12345u);
}

TEST(PowerTest, ShutdownPrivilegeEndsUpEnabledInTheToken) {
  auto platform = win32::CreatePlatform();
  SetLastError(kSentinelError);
  uint32_t lastError = kSentinelError;
  ASSERT_TRUE(platform->Power().EnableShutdownPrivilege(&lastError));
  EXPECT_EQ(lastError, win::kErrorSuccess);

  HANDLE token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  LUID shutdown;
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown));
  PRIVILEGE_SET check = {1, PRIVILEGE_SET_ALL_NECESSARY, {{shutdown, 0}}};
  BOOL enabled = FALSE;
  ASSERT_TRUE(PrivilegeCheck(token, &check, &enabled));
  CloseHandle(token);
  EXPECT_TRUE(enabled);
}

TEST(ShellTest, AMissingFileGivesTheShellsErrorResult) {
  auto platform = win32::CreatePlatform();
  CScratchFolder scratch;
  // Empty parameters and folder stand for none; the verb too.
  for (const std::string verb : {"open", ""}) {
    const intptr_t result =
        platform->Shell().Execute(verb, scratch / "missing.exe", "", "", win::kSwShowNormal);
    EXPECT_EQ(result, SE_ERR_FNF) << "verb '" << verb << "'";
  }
}

}  // namespace
}  // namespace setup::test
