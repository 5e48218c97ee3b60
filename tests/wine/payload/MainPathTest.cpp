// The payload's main path on the real API: two volumes measured and unpacked into the
// temporary folder, then both packs expanded into their target folders with their files, bytes
// and times, the counters reaching the payload's size and the installation going on once.
#include <cmath>
#include <string>
#include <vector>

#include "PayloadFixture.h"
#include "payload/ExpandPack.h"
#include "payload/PayloadVolumes.h"
#include "setup/SetupState.h"
#include "unit/payload/ZipVolume.h"

namespace setup::test {
namespace {

struct ExpectedFile {
  PackRecord record;
  SYSTEMTIME local;  // the record's fields after normalisation
};

struct Volume {
  std::string zipName;  // without ".zip"
  std::string packName;
  uint16_t dosDate;
  uint16_t dosTime;
  std::string target;  // with trailing backslash
  std::vector<ExpectedFile> files;
};

class CProgressRecorder : public IUnpackProgress {
 public:
  void SetProgressPos(int position) override { positions.push_back(position); }
  void SetStatusText(const std::string& text) override { texts.push_back(text); }
  std::vector<int> positions;
  std::vector<std::string> texts;
};

SYSTEMTIME Fields(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t = {};
  t.wYear = year, t.wMonth = month, t.wDay = day;
  t.wHour = hour, t.wMinute = minute, t.wSecond = second;
  return t;
}

std::string Show(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return text;
}

// What a local MS-DOS time means as UTC by the system's own conversions (today's bias, as the
// unpacking of a volume applies it).
uint64_t DosTimeAsUtc(uint16_t dosDate, uint16_t dosTime) {
  FILETIME local{}, utc{};
  DosDateTimeToFileTime(dosDate, dosTime, &local);
  LocalFileTimeToFileTime(&local, &utc);
  return ToU64(utc);
}

// Minutes that local time is ahead of UTC at that moment.
int64_t OffsetMinutes(const FILETIME& utc, const SYSTEMTIME& local) {
  FILETIME localAsFile;
  SystemTimeToFileTime(&local, &localAsFile);
  return (static_cast<int64_t>(ToU64(localAsFile)) - static_cast<int64_t>(ToU64(utc))) / 600000000;
}

TEST_F(CPayloadWineTest, TwoVolumesAreUnpackedAndTheirPacksExpandedWithTheirTimes) {
  const std::string binTarget = install + "\\bin\\";
  ASSERT_TRUE(CreateDirectoryA(binTarget.c_str(), nullptr));
  // Names are paths relative to the target; their folders come from the installation.
  ASSERT_TRUE(CreateDirectoryA((binTarget + "lib").c_str(), nullptr));

  std::vector<Volume> volumes = {
      {"Disk1",
       "main.pak",
       (41 << 9) | (6 << 5) | 15,
       (10 << 11) | (20 << 5) | 3,
       install + "\\",
       {
           // Summer and winter: daylight saving, where the zone has it, is that of the date.
           {{"readme.txt", VolumeData(3000, 'a'), PackTime(2021, 7, 15, 14, 30, 7)},
            Fields(2021, 7, 15, 14, 30, 7)},
           {{"empty.dat", "", PackTime(2020, 1, 10, 8, 5, 31)}, Fields(2020, 1, 10, 8, 5, 31)},
           // Larger than the reader's buffer; month 0 is December of the year before.
           {{"data.bin", BinaryData(70000, 1), PackTime(2011, 0, 15, 9, 10, 12)},
            Fields(2010, 12, 15, 9, 10, 12)},
       }},
      {"Disk2",
       "bin.pak",
       (19 << 9) | (12 << 5) | 31,
       (23 << 11) | (59 << 5) | 29,
       binTarget,
       {
           // Day 0 is the last day of the month before.
           {{"prog.exe", BinaryData(5000, 2), PackTime(2019, 3, 0, 10, 0, 0)},
            Fields(2019, 2, 28, 10, 0, 0)},
           // Hour 24 is the next midnight.
           {{"lib\\helper.dll", BinaryData(1234, 3), PackTime(2022, 8, 1, 24, 0, 0)},
            Fields(2022, 8, 2, 0, 0, 0)},
           {{"last.txt", "the end\r\n", PackTime(2023, 11, 20, 23, 59, 30)},
            Fields(2023, 11, 20, 23, 59, 30)},
       }},
  };

  std::vector<std::string> packs;
  std::string ini = "[Disk1]\r\nNumber=2\r\n";
  int64_t payload = 0;
  int64_t dataBytes = 0;
  for (size_t i = 0; i < volumes.size(); ++i) {
    const Volume& v = volumes[i];
    std::vector<PackRecord> records;
    for (const ExpectedFile& f : v.files) {
      records.push_back(f.record);
      dataBytes += static_cast<int64_t>(f.record.data.size());
    }
    packs.push_back(PackBytes(records));
    payload += static_cast<int64_t>(packs[i].size());
    // Only the first entry is the volume's pack.
    ASSERT_TRUE(
        WriteZipVolume(medium + "\\" + v.zipName + ".zip",
                       {{v.packName, packs[i], v.dosDate, v.dosTime, FILE_ATTRIBUTE_ARCHIVE},
                        {"notes.txt", "not part of the payload"}}));
    ini += "File" + std::to_string(i + 1) + "=" + v.zipName + "\r\n";
  }
  WriteWholeFile(State().iniPath, ini);

  // Measuring and unpacking.
  CProgressRecorder unpackProgress;
  CPayloadVolumes payloadVolumes(State(), unpackProgress);
  try {
    payloadVolumes.MeasureVolumes();
    payloadVolumes.UnpackVolumes();
  } catch (const CException& e) {
    FAIL() << e.GetErrorMessage();
  }
  EXPECT_EQ(State().tempDir, temp) << "the system's temporary path";
  EXPECT_EQ(State().payloadTotal, payload);
  EXPECT_EQ(State().unpackedBytes, payload);
  ASSERT_EQ(State().packNames, (std::vector<std::string>{"main.pak", "bin.pak"}));
  ASSERT_FALSE(unpackProgress.positions.empty());
  EXPECT_EQ(unpackProgress.positions.back(), 100);
  EXPECT_EQ(FolderEntries(root + "\\temp"), (std::vector<std::string>{"bin.pak", "main.pak"}));
  for (size_t i = 0; i < volumes.size(); ++i) {
    const Volume& v = volumes[i];
    const std::string path = temp + v.packName;
    SCOPED_TRACE(path);
    EXPECT_TRUE(ReadWholeFile(path) == packs[i]) << "the pack's bytes, decompressed";
    EXPECT_EQ(GetFileAttributesA(path.c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    FILETIME written;
    ASSERT_TRUE(FoundWriteTime(path, &written));
    EXPECT_EQ(ToU64(written), DosTimeAsUtc(v.dosDate, v.dosTime)) << "the entry's time";
  }

  // Expanding, as the install worker does: packs in packNames order, each into its target.
  CPackRecorder output;
  output.watchedPacks = {temp + "main.pak", temp + "bin.pak"};
  std::vector<std::string> expected;
  int64_t dataSoFar = 0;
  for (const Volume& v : volumes) {
    State().packTargets.push_back(v.target);
    expected.push_back("step Extracting files...");
    for (const ExpectedFile& f : v.files) {
      dataSoFar += static_cast<int64_t>(f.record.data.size());
      expected.push_back("file " + v.target + f.record.name);
      expected.push_back("progress " + std::to_string(static_cast<int>(
                                           static_cast<double>(dataSoFar) / payload * 400)));
    }
  }
  expected.push_back("post");  // right after the last file of the second pack
  for (size_t i = 0; i < State().packNames.size(); ++i) {
    EXPECT_TRUE(ExpandPack(State().tempDir + State().packNames[i], State().packTargets[i], output));
  }
  EXPECT_EQ(output.events, expected);
  EXPECT_EQ(output.packsPresentAtPost, (std::vector<bool>{false, true}))
      << "the first pack deleted after its expansion, the last one after the installation";
  EXPECT_EQ(State().packDataBytes, dataBytes);
  EXPECT_EQ(static_cast<int64_t>(State().packDataBytes) + State().packOverheadBytes, payload);
  EXPECT_TRUE(FolderEntries(root + "\\temp").empty()) << "both packs deleted";

  EXPECT_EQ(FolderEntries(install),
            (std::vector<std::string>{"bin", "data.bin", "empty.dat", "readme.txt"}));
  EXPECT_EQ(FolderEntries(install + "\\bin"),
            (std::vector<std::string>{"last.txt", "lib", "prog.exe"}));
  EXPECT_EQ(FolderEntries(install + "\\bin\\lib"), (std::vector<std::string>{"helper.dll"}));

  TIME_ZONE_INFORMATION zone;
  const bool zoneHasDaylightSaving =
      GetTimeZoneInformation(&zone) != TIME_ZONE_ID_UNKNOWN && zone.DaylightDate.wMonth != 0;
  std::vector<int64_t> offsets;
  for (const Volume& v : volumes) {
    for (const ExpectedFile& f : v.files) {
      const std::string path = v.target + f.record.name;
      SCOPED_TRACE(path);
      EXPECT_TRUE(ReadWholeFile(path) == f.record.data) << "the record's bytes";
      FILETIME written;
      ASSERT_TRUE(FoundWriteTime(path, &written));
      SYSTEMTIME local;
      ASSERT_TRUE(LocalFieldsOf(written, &local));
      EXPECT_EQ(Show(local), Show(f.local)) << "the record's local time";
      offsets.push_back(OffsetMinutes(written, local));
    }
  }
  if (zoneHasDaylightSaving) {
    // July and January of the first pack: their offsets from UTC differ by the daylight bias.
    EXPECT_EQ(std::abs(offsets[0] - offsets[1]), std::abs(zone.DaylightBias - zone.StandardBias))
        << "offset in July " << offsets[0] << " min, in January " << offsets[1] << " min";
  } else {
    std::printf("note: the zone of this machine has no daylight saving\n");
  }
}

}  // namespace
}  // namespace setup::test
