/*
 * Builds emulated machines from chosen facts and checks what their system interface answers about
 * processor, platform, clock, thread locale and time conversion. A test that needs special facts
 * fills a MachineFacts and hands it to Make before asking machine->System(); the sleep test takes
 * the machine the fixture provides. Times are written as UTC text, which Utc parses on the way in
 * and FormatUtc produces on the way out.
 */
#include "MachineFixture.h"
#include "platform/WinConstants.h"
#include "platform/emulated/MachineFacts.h"

namespace setup::emulated::test {
namespace {

using SystemTest = MachineTest;

FileTime Utc(const char* text) {
  FileTime time = 0;
  EXPECT_TRUE(ParseClock(text, &time)) << text;
  return time;
}

// Returns a copy, because the buffer behind getenv may change with the environment and the value
// has to last until the machine is gone. An unset zone stays distinct from an empty one.
std::string HostZone() {
  const char* zone = std::getenv("TZ");
  return zone == nullptr ? "(unset)" : zone;
}

TEST_F(SystemTest, ReportsTheArchitectureAsTheQueryAvailableSeesIt) {
  const struct {
    uint16_t architecture;
    bool nativeInfo;
    uint16_t expected;
  } cases[] = {
      {win::kProcessorArchitectureAmd64, true, win::kProcessorArchitectureAmd64},
      {win::kProcessorArchitectureAmd64, false, win::kProcessorArchitectureIntel},
      {win::kProcessorArchitectureIa64, true, win::kProcessorArchitectureIa64},
      {win::kProcessorArchitectureIntel, true, win::kProcessorArchitectureIntel},
  };
  for (const auto& c : cases) {
    MachineFacts facts;
    facts.architecture = c.architecture;
    facts.nativeSystemInfo = c.nativeInfo;
    facts.platformId = win::kVerPlatformWin32Windows;
    Make(facts);
    EXPECT_EQ(machine->System().ProcessorArchitecture(), c.expected)
        << "architecture " << c.architecture << " native query " << c.nativeInfo;
    EXPECT_EQ(machine->System().PlatformId(), win::kVerPlatformWin32Windows);
  }
}

TEST_F(SystemTest, SleepMovesTheVirtualClockAndCallsTheHook) {
  uint32_t slept = 0;
  machine->SetSleepHook([&](uint32_t ms) { slept += ms; });
  const FileTime start = machine->System().CurrentTime();
  EXPECT_EQ(start, Utc("2024-01-01T00:00:00Z"));
  machine->System().Sleep(1000);
  machine->System().Sleep(10);
  // File times count units of 100 ns, so 1010 ms are 1010 * 10000 = 10100000.
  EXPECT_EQ(machine->System().CurrentTime() - start, 10100000u);
  EXPECT_EQ(slept, 1010u);
  EXPECT_EQ(machine->System().ThreadLocale(), win::kLangEnglishUs);
  EXPECT_TRUE(machine->System().SetThreadLocale(win::kLangChineseTaiwan));
  EXPECT_EQ(machine->System().ThreadLocale(), win::kLangChineseTaiwan);
}

TEST_F(SystemTest, ConvertsLocalFieldsUnderTheMachinesTimeZone) {
  MachineFacts facts;
  // A POSIX zone rule, whose sign is reversed: CET-1 lies one hour east of UTC. Summer time runs
  // from the last Sunday of March to the last Sunday of October.
  facts.timeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
  Make(facts);
  const std::string hostZone = HostZone();
  const struct {
    LocalTimeFields fields;
    const char* utc;  // null: refused
  } cases[] = {
      {{2024, 1, 15, 12, 0, 0}, "2024-01-15T11:00:00Z"},
      {{2024, 7, 15, 12, 0, 0}, "2024-07-15T10:00:00Z"},  // daylight saving on that date
      {{2024, 0, 1, 0, 0, 0}, "2023-11-30T23:00:00Z"},    // month 0: December before
      {{2024, 3, 0, 12, 0, 0}, "2024-02-29T11:00:00Z"},   // day 0: the last of February
      {{2024, 1, 1, 24, 0, 0}, "2024-01-01T23:00:00Z"},   // hour 24: the next midnight
      {{2024, 1, 1, 0, 0, 61}, "2023-12-31T23:01:01Z"},
      {{1969, 12, 31, 0, 0, 0}, nullptr},
      {{3001, 1, 2, 0, 0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    FileTime result = 0;
    const bool ok = machine->System().LocalFieldsToFileTime(c.fields, &result);
    const std::string fields = std::to_string(c.fields.year) + "-" +
                               std::to_string(c.fields.month) + "-" + std::to_string(c.fields.day) +
                               " " + std::to_string(c.fields.hour);
    if (c.utc == nullptr) {
      EXPECT_FALSE(ok) << fields;
      continue;
    }
    ASSERT_TRUE(ok) << fields;
    // Fields out of range carry over before the zone is applied: second 61 makes 00:01:01 local,
    // which is 23:01:01 UTC on the day before.
    EXPECT_EQ(FormatUtc(result), c.utc) << fields;
  }
  machine.reset();
  EXPECT_EQ(HostZone(), hostZone) << "the host's own zone is back with the machine gone";
}

// Packs the year since 1980 from bit 9, the month from bit 5 and the day from bit 0. Nothing is
// range-checked, so month 13 still fits its four bits and reaches the conversion.
uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved: 58 becomes 29, and an odd second loses one.
uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

TEST_F(SystemTest, ConvertsDosTimesWithTheBiasInForceNow) {
  MachineFacts facts;
  facts.timeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
  facts.clockStart = Utc("2024-01-10T08:00:00Z");  // winter: one hour east of UTC
  Make(facts);
  FileTime result = 0;
  ASSERT_TRUE(
      machine->System().DosDateTimeToFileTime(DosDate(2023, 7, 1), DosTime(12, 30, 58), &result));
  // 12:30:58 less one hour; the summer bias of the July date would give 10:30:58.
  EXPECT_EQ(FormatUtc(result), "2023-07-01T11:30:58Z") << "the winter bias, not the summer one";
  // Unlike local fields, DOS values out of range are refused and not carried over. The raw shifts
  // stand for hour 24 and minute 60.
  const struct {
    uint16_t date, time;
  } invalid[] = {
      {DosDate(2023, 13, 1), 0}, {DosDate(2023, 0, 1), 0},        {DosDate(2023, 2, 29), 0},
      {DosDate(2023, 1, 0), 0},  {DosDate(2023, 1, 1), 24 << 11}, {DosDate(2023, 1, 1), 60 << 5},
      {DosDate(2023, 1, 1), 30},  // 60 seconds
  };
  for (const auto& c : invalid)
    EXPECT_FALSE(machine->System().DosDateTimeToFileTime(c.date, c.time, &result))
        << "date " << c.date << " time " << c.time;
  EXPECT_TRUE(machine->System().DosDateTimeToFileTime(DosDate(2024, 2, 29), 0, &result))
      << "a leap day";
}

}  // namespace
}  // namespace setup::emulated::test
