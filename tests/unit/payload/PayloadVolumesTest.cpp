/*
 * These tests run the measuring and unpacking of payload volumes against an in-memory platform.
 * Each one lists volumes in the fake ini file, puts archives beside it, measures, and mostly
 * unpacks afterwards. Measuring fills the shared setup state with pack names and the payload
 * total, and unpacking then writes those packs to the temp folder. Results are read back from the
 * state, the fake's files and the recorded progress. The platform is reached through a fault layer
 * that can refuse a chosen call or count calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Exceptions.h"
#include "payload/PayloadVolumes.h"
#include "platform/fault/FaultPlatform.h"
#include "setup/SetupState.h"
#include "unit/payload/FakePlatform.h"
#include "unit/payload/ZipBuilder.h"

namespace setup {
namespace {

using test::CFakePlatform;
using test::MakeZip;
using test::ZipEntry;

// Keeps the reported values in call order, so a test can compare the whole sequence and notice a
// missing or extra report.
class CProgressRecorder : public IUnpackProgress {
 public:
  void SetProgressPos(int position) override { positions.push_back(position); }
  void SetStatusText(const std::string& text) override { texts.push_back(text); }
  std::vector<int> positions;
  std::vector<std::string> texts;
};

// Repeats a run of 23 characters from seed, so a lost or shifted piece shows up in a comparison.
// With 'a' it runs from 'a' to 'w' and starts over at index 23; with 'x' it passes 127, so the
// data also holds bytes outside ASCII.
std::string Text(size_t size, char seed) {
  std::string s(size, ' ');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 23);
  return s;
}

// The volumes member is built before SetUp resets the state, so the tests depend on State() being
// the same object after a reset.
class PayloadVolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    // Calls pass through faults to os. Tests inject failures on the first and inspect files and
    // times on the second.
    SetOs(&faults);
    os.AddFolder("C:\\Setup");
    State().setupDir = "C:\\Setup";
    State().iniPath = "C:\\Setup\\Setup.ini";
  }
  // The platform objects die with the fixture, so the global pointer has to be dropped first.
  void TearDown() override { SetOs(nullptr); }

  // Lists the volumes under [Disk1]; an empty zip string leaves the volume missing.
  void Volumes(const std::vector<std::pair<std::string, std::string>>& volumes) {
    Ini("Disk1", "Number", std::to_string(volumes.size()));
    for (size_t i = 0; i < volumes.size(); ++i) {
      // The keys count from 1: the volume at index 0 is listed as File1.
      Ini("Disk1", "File" + std::to_string(i + 1), volumes[i].first);
      if (!volumes[i].second.empty()) {
        os.AddFile("C:\\Setup\\" + volumes[i].first + ".zip", volumes[i].second);
      }
    }
  }
  void Ini(const std::string& section, const std::string& key, const std::string& value) {
    os.SetIni(State().iniPath, section, key, value);
  }
  // Catches E and types derived from it. An exception of another type escapes and fails the test,
  // so a check of the message also checks the type.
  template <typename E>
  std::string ErrorOf(void (CPayloadVolumes::*step)()) {
    try {
      (volumes.*step)();
    } catch (const E& e) {
      return e.GetErrorMessage();
    }
    return "no error";
  }

  CFakePlatform os;
  CFaultPlatform faults{os};
  CProgressRecorder progress;
  CPayloadVolumes volumes{State(), progress};
};

// Without ini entries the temp folder is still determined and the status text still sent, but no
// position is reported.
TEST_F(PayloadVolumesTest, NoVolumesLeaveEverythingEmpty) {
  volumes.MeasureVolumes();
  EXPECT_EQ(State().tempDir, "C:\\Temp\\");
  EXPECT_TRUE(State().packNames.empty());
  EXPECT_EQ(State().payloadTotal, 0);
  volumes.UnpackVolumes();
  EXPECT_EQ(progress.texts, std::vector<std::string>{"unpacking data..."});
  EXPECT_TRUE(progress.positions.empty());
  EXPECT_TRUE(os.FilesUnder("C:\\Temp").empty());
}

TEST_F(PayloadVolumesTest, TwoVolumesAreMeasuredAndUnpackedWithProgress25Then100) {
  Volumes({{"Disk1", MakeZip({{"one.pak", Text(250, 'a')}})},
           {"Disk2", MakeZip({{"two.pak", Text(750, 'b')}})}});
  volumes.MeasureVolumes();
  EXPECT_EQ(State().payloadTotal, 1000);
  EXPECT_EQ(State().packNames, (std::vector<std::string>{"one.pak", "two.pak"}));
  EXPECT_EQ(volumes.VolumePaths(),
            (std::vector<std::string>{"C:\\Setup\\Disk1.zip", "C:\\Setup\\Disk2.zip"}));
  volumes.UnpackVolumes();
  // The bar follows bytes, not volumes: 250 of 1000 gives 25, then 1000 of 1000 gives 100.
  EXPECT_EQ(progress.positions, (std::vector<int>{25, 100}));
  EXPECT_EQ(os.FileData("C:\\Temp\\one.pak"), Text(250, 'a'));
  EXPECT_EQ(os.FileData("C:\\Temp\\two.pak"), Text(750, 'b'));
  EXPECT_EQ(State().unpackedBytes, 1000);
  // One pause of 10 ms per volume.
  EXPECT_EQ(os.sleeps, (std::vector<uint32_t>{10, 10}));
}

TEST_F(PayloadVolumesTest, MeasuringAgainDescribesTheMediumOnce) {
  Volumes({{"Disk1", MakeZip({{"one.pak", Text(250, 'a')}})}});
  volumes.MeasureVolumes();
  // A second object on the same state. Had measuring added to the earlier result, the total would
  // be 500 and the name would be listed twice.
  CPayloadVolumes again(State(), progress);
  again.MeasureVolumes();
  EXPECT_EQ(State().packNames, std::vector<std::string>{"one.pak"});
  EXPECT_EQ(State().payloadTotal, 250);
  again.UnpackVolumes();
  EXPECT_EQ(os.FileData("C:\\Temp\\one.pak"), Text(250, 'a'));
}

TEST_F(PayloadVolumesTest, OnlyTheFirstOfThreeEntriesIsUsed) {
  Volumes({{"Disk1", MakeZip({{"first.pak", Text(100, 'a')},
                              {"second.pak", Text(5000, 'b')},
                              {"third.pak", Text(7000, 'c')}})}});
  volumes.MeasureVolumes();
  EXPECT_EQ(State().payloadTotal, 100);
  EXPECT_EQ(State().packNames, std::vector<std::string>{"first.pak"});
  volumes.UnpackVolumes();
  // The fake lists its paths in upper case.
  EXPECT_EQ(os.FilesUnder("C:\\Temp"), std::vector<std::string>{"C:\\TEMP\\FIRST.PAK"});
}

TEST_F(PayloadVolumesTest, EntryOf2048BytesArrivesWhole) {
  std::string data = Text(2048, 'x');
  Volumes({{"Disk1", MakeZip({{"p.pak", data}})}});
  volumes.MeasureVolumes();
  volumes.UnpackVolumes();
  EXPECT_EQ(os.FileData("C:\\Temp\\p.pak"), data);
  // The position is sent after each piece written: 1024 of 2048 bytes gives 50. The size is an
  // exact multiple of the piece, so this also shows that no further report follows the last full
  // one.
  EXPECT_EQ(progress.positions, (std::vector<int>{50, 100}));
}

TEST_F(PayloadVolumesTest, EmptyArchiveIsAZipReaderError) {
  Volumes({{"Disk1", MakeZip({})}});
  EXPECT_EQ(ErrorOf<CZipException>(&CPayloadVolumes::MeasureVolumes),
            "Internal application error.");
}

// The 19th letter is S, so the path ends in S before ".zip". The volume does not exist, yet
// measuring passes and still records its path.
TEST_F(PayloadVolumesTest, FileValueIsCutAt19Characters) {
  Volumes({{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""}});
  volumes.MeasureVolumes();
  EXPECT_EQ(volumes.VolumePaths(), std::vector<std::string>{"C:\\Setup\\ABCDEFGHIJKLMNOPQRS.zip"});
}

TEST_F(PayloadVolumesTest, UnpackedPackCarriesTheEntryTimeAndAttributes) {
  ZipEntry entry{"p.pak", "data"};
  entry.externalAttributes = 0x21;
  Volumes({{"Disk1", MakeZip({entry})}});
  // Set to a moment other than the entry's time, so the checks can tell which source each of the
  // three times came from.
  os.now = 133500000000000000ull;
  volumes.MeasureVolumes();
  volumes.UnpackVolumes();
  FileTimes t = os.Times("C:\\Temp\\p.pak");
  EXPECT_EQ(t.lastWrite, CFakePlatform::LocalTime(2021, 6, 15, 10, 20, 6))
      << "the seconds of the entry's time are doubled";
  EXPECT_EQ(t.creation, os.now);
  EXPECT_EQ(t.lastAccess, os.now);
  EXPECT_EQ(os.Attributes("C:\\Temp\\p.pak"), 0x21u);
}

TEST_F(PayloadVolumesTest, RefusedAttributesAreIgnored) {
  Volumes({{"Disk1", MakeZip({{"p.pak", "data"}})}});
  faults.FailCall(FaultKind::SetAttributes, 1, true);
  volumes.MeasureVolumes();
  volumes.UnpackVolumes();
  EXPECT_EQ(os.FileData("C:\\Temp\\p.pak"), "data");
  // Shows that the call was really made and refused; without this the test would also pass if
  // attributes were not set at all.
  EXPECT_EQ(faults.Failures(FaultKind::SetAttributes), 1);
}

TEST_F(PayloadVolumesTest, MissingVolumeInTheMiddleIsReportedAfterAnEmptyFileForTheNextName) {
  Volumes({{"Disk1", MakeZip({{"one.pak", "111"}})},
           {"Disk2", ""},
           {"Disk3", MakeZip({{"three.pak", "333"}})}});
  volumes.MeasureVolumes();
  // The missing volume leaves no gap in the names. At the second volume the next name is therefore
  // "three.pak", whose file is created before Disk2.zip turns out to be missing.
  EXPECT_EQ(State().packNames, (std::vector<std::string>{"one.pak", "three.pak"}));
  EXPECT_EQ(State().payloadTotal, 6);
  EXPECT_EQ(ErrorOf<CFileException>(&CPayloadVolumes::UnpackVolumes),
            "C:\\Setup\\Disk2.zip was not found.");
  EXPECT_EQ(os.FileData("C:\\Temp\\one.pak"), "111");
  EXPECT_TRUE(os.HasFile("C:\\Temp\\three.pak"));
  EXPECT_EQ(os.FileData("C:\\Temp\\three.pak"), "");
  EXPECT_EQ(ErrorOf<CFileException>(&CPayloadVolumes::UnpackVolumes), "no error")
      << "a second unpacking never starts";
}

TEST_F(PayloadVolumesTest, FirstEntryThatIsNotAPlainFileNameIsADamagedVolume) {
  // Both kinds of separator, a drive prefix, the parent folder alone and in a path, and an empty
  // name, which has its own message.
  const char* names[] = {"sub\\p.pak", "sub/p.pak", "C:p.pak", "..", "", "..\\p.pak"};
  for (const char* name : names) {
    // Names and total live in the state, so each case needs a clean one, and the reset makes it
    // necessary to set the two paths again.
    ResetState();
    State().setupDir = "C:\\Setup";
    State().iniPath = "C:\\Setup\\Setup.ini";
    CPayloadVolumes fresh(State(), progress);
    Volumes({{"Disk1", MakeZip({{name, "x"}})}});
    std::string message = "no error";
    try {
      fresh.MeasureVolumes();
    } catch (const CFileException& e) {
      message = e.GetErrorMessage();
    }
    EXPECT_EQ(message, std::string("C:\\Setup\\Disk1.zip is damaged: ") +
                           (*name ? "the name of its first entry is not a plain file name."
                                  : "its first entry has no name."))
        << "entry name \"" << name << "\"";
    EXPECT_TRUE(State().packNames.empty());
    EXPECT_TRUE(os.FilesUnder("C:\\Temp").empty());
  }
}

TEST_F(PayloadVolumesTest, EntriesOf2GBOrMoreAreReportedNotWrapped) {
  std::string huge = MakeZip({{"p.pak", "x", 0, 0, 0x20, true}});
  // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds. Just the size in the
  // central directory is changed; the entry still has one byte of data.
  test::PatchCentralSize(&huge, 0x80000000u);
  Volumes({{"Disk1", huge}});
  EXPECT_EQ(ErrorOf<CFileException>(&CPayloadVolumes::MeasureVolumes),
            "C:\\Setup\\Disk1.zip is damaged: its first entry is 2 GB or larger.");

  ResetState();
  State().setupDir = "C:\\Setup";
  State().iniPath = "C:\\Setup\\Setup.ini";
  CPayloadVolumes two(State(), progress);
  std::string big = MakeZip({{"p.pak", "x", 0, 0, 0x20, true}});
  // 0x50000000 is 1342177280, which fits alone, but two of them make 2684354560. The first volume
  // passes and the second is blamed.
  test::PatchCentralSize(&big, 0x50000000u);
  Volumes({{"Disk1", big}, {"Disk2", big}});
  std::string message;
  try {
    two.MeasureVolumes();
  } catch (const CFileException& e) {
    message = e.GetErrorMessage();
  }
  EXPECT_EQ(message,
            "C:\\Setup\\Disk2.zip is damaged: the payload up to this volume is 2 GB or larger.");
  EXPECT_GE(State().payloadTotal, 0);
}

TEST_F(PayloadVolumesTest, CorruptedDataIsAZipReaderError) {
  std::string zip = MakeZip({{"p.pak", "hello world", 0, 0, 0x20, true}});
  // Turns "hello" into "jello": the length stays right but the checksum no longer matches.
  // Measuring does not notice; the error comes when the data is unpacked.
  zip[zip.find("hello")] = 'j';
  Volumes({{"Disk1", zip}});
  volumes.MeasureVolumes();
  EXPECT_EQ(ErrorOf<CZipException>(&CPayloadVolumes::UnpackVolumes), "Internal application error.");
}

TEST_F(PayloadVolumesTest, FullDiskNamesThePackFile) {
  Volumes({{"Disk1", MakeZip({{"p.pak", Text(5000, 'q')}})}});
  volumes.MeasureVolumes();
  faults.FailCall(FaultKind::Write, 2, true);  // the first chunk fits
  EXPECT_EQ(ErrorOf<CFileException>(&CPayloadVolumes::UnpackVolumes),
            "Disk full while accessing C:\\Temp\\p.pak.");
}

TEST_F(PayloadVolumesTest, ExtraFieldPastTheEndCostsNoReadPerByte) {
  std::string zip = MakeZip({{"p.pak", "hello"}});
  // The central entry claims 65535 bytes of extra field; the archive ends 22 bytes later,
  // and the zip reader asks for the rest two bytes at a time.
  const size_t central = zip.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  // Bytes 30 and 31 of a central directory record hold the length of its extra field, low byte
  // first.
  zip[central + 30] = '\xFF';
  zip[central + 31] = '\xFF';
  Volumes({{"Disk1", zip}});
  // minizip passes over an extra field it cannot read.
  volumes.MeasureVolumes();
  EXPECT_EQ(State().packNames, std::vector<std::string>{"p.pak"});
  // Fetching 65535 bytes in pairs would take over 32000 reads if each request reached the
  // platform.
  EXPECT_LT(faults.Calls(FaultKind::Read), 20);
}

// Fails on opening, before there is a first entry to look for, yet gives the same message as an
// archive without entries.
TEST_F(PayloadVolumesTest, NotAZipArchiveIsAZipReaderError) {
  Volumes({{"Disk1", "this is not an archive"}});
  EXPECT_EQ(ErrorOf<CZipException>(&CPayloadVolumes::MeasureVolumes),
            "Internal application error.");
}

}  // namespace
}  // namespace setup
