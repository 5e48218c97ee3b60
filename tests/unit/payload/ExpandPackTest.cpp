/*
 * Checks pack expansion against an in-memory file system, byte by byte and event by event. Pack
 * builds the bytes, Put stores them and adds their size to State().payloadTotal, and ExpandPack
 * reads them through Os() and reports to a CRecorder. The tests then compare the files, the
 * counters in State() and the order of the events. State() is global and outlives a single
 * expansion, so a test that expands unrelated packs calls ResetState between them. The
 * post-install depends on the counters reaching payloadTotal, which is why that total is set
 * before each expansion that is meant to complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payload/ExpandPack.h"
#include "payload/PackFormat.h"
#include "platform/fault/FaultPlatform.h"
#include "setup/SetupState.h"
#include "unit/payload/FakePlatform.h"

namespace setup {
namespace {

using test::CFakePlatform;

// 2021-06-15 10:20:07 in the date-time word.
constexpr uint32_t kJune = (41u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 7u;

// Packs the fields as year since 1980 from bit 25, month from 21, day from 16, hour from 11,
// minute from 5 and seconds in the low five bits. Seconds are stored whole, so 31 is the largest.
// Nothing is range-checked, which lets a test build month 13 or hour 24.
uint32_t Word(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>(year - 1980) << 25 | static_cast<uint32_t>(month) << 21 |
         static_cast<uint32_t>(day) << 16 | static_cast<uint32_t>(hour) << 11 |
         static_cast<uint32_t>(minute) << 5 | static_cast<uint32_t>(second);
}

struct Record {
  std::string name;
  std::string data;
  uint32_t time = kJune;
};

// A pack is four header bytes followed by the records: name with its terminator, a size word, a
// time word, then the data. A record named a.txt with three bytes of data takes 6 + 8 + 3 = 17
// bytes.
std::string Pack(const std::vector<Record>& records, uint32_t header = pack::kBuilderTag) {
  std::string bytes(reinterpret_cast<const char*>(&header), 4);
  for (const Record& r : records) {
    bytes +=
        pack::CPackWriter::EncodeRecordHead(r.name, static_cast<int32_t>(r.data.size()), r.time);
    bytes += r.data;
  }
  return bytes;
}

// Keeps all output calls in one list, so that a test can check their order across the different
// kinds.
class CRecorder : public IPackOutput {
 public:
  explicit CRecorder(CFakePlatform& os) : os(os) {}
  void SetStepText(const std::string& text) override { events.push_back("step " + text); }
  void SetFileText(const std::string& text) override { events.push_back("file " + text); }
  void SetProgress(int position) override {
    events.push_back("progress " + std::to_string(position));
  }
  void RunPostInstall() override {
    events.push_back("post");
    // What the payload looked like when the installation went on.
    packsLeftAtPost = os.FilesUnder("C:\\Temp").size();
  }
  std::vector<std::string> events;
  size_t packsLeftAtPost = 0;

 private:
  CFakePlatform& os;
};

class ExpandPackTest : public ::testing::Test {
 protected:
  // ExpandPack sees the file system through faults, which can make chosen calls fail, while the
  // tests prepare and inspect os directly. The target folder is added here because expansion does
  // not create it.
  void SetUp() override {
    ResetState();
    SetOs(&faults);
    os.AddFolder("C:\\Prog");
  }
  void TearDown() override { SetOs(nullptr); }

  // Puts a pack into the temporary folder with payloadTotal counting it alone.
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = "C:\\Temp\\" + name;
    os.AddFile(path, bytes);
    // Adds to the total instead of replacing it, so two packs put before the first expansion count
    // as one payload.
    State().payloadTotal += static_cast<int32_t>(bytes.size());
    return path;
  }

  // faults and out are constructed with a reference to os, so os is declared before them and
  // destroyed after them.
  CFakePlatform os;
  CFaultPlatform faults{os};
  CRecorder out{os};
};

// The four header bytes already equal payloadTotal, yet no post-install is reported: reaching the
// total counts only when a file has been written.
TEST_F(ExpandPackTest, HeaderOnlyPackCreatesNothingCountsFourAndIsDeleted) {
  std::string path = Put("p.pak", Pack({}));
  EXPECT_TRUE(ExpandPack(path, "C:\\Prog\\", out));
  EXPECT_EQ(State().packOverheadBytes, 4);
  EXPECT_EQ(State().packDataBytes, 0);
  EXPECT_TRUE(os.FilesUnder("C:\\Prog").empty());
  EXPECT_FALSE(os.HasFile(path));
  EXPECT_EQ(out.events, std::vector<std::string>{"step Extracting files..."});
}

TEST_F(ExpandPackTest, WritesFilesWithBytesTimesCountersAndOneProgressPerFile) {
  std::string big(200000, '\0');
  // The i / 251 term breaks the 256-byte repetition of i * 7, so a block that is lost, repeated or
  // misplaced changes the data.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  std::string path = Put("p.pak", Pack({{"Prog.exe", big}, {"empty.txt", ""}}));
  ExpandPack(path, "C:\\Programmer\\bin\\", out);  // folder missing: nothing may be written
  EXPECT_TRUE(os.FilesUnder("C:\\Programmer").empty());

  // The first expansion used up the pack and moved the counters, so both are set up again before
  // the run that should succeed.
  ResetState();
  out.events.clear();
  path = Put("p.pak", Pack({{"Prog.exe", big}, {"empty.txt", "", Word(1999, 12, 31, 23, 59, 31)}}));
  os.AddFolder("C:\\Programmer");
  os.AddFolder("C:\\Programmer\\bin");
  ExpandPack(path, "C:\\Programmer\\bin\\", out);

  EXPECT_EQ(os.FileData("C:\\Programmer\\bin\\Prog.exe"), big);
  EXPECT_TRUE(os.HasFile("C:\\Programmer\\bin\\empty.txt"));
  EXPECT_EQ(os.FileData("C:\\Programmer\\bin\\empty.txt"), "");
  EXPECT_EQ(os.Times("C:\\Programmer\\bin\\Prog.exe").lastWrite,
            CFakePlatform::LocalTime(2021, 6, 15, 10, 20, 7));
  EXPECT_EQ(os.Times("C:\\Programmer\\bin\\empty.txt").lastWrite,
            CFakePlatform::LocalTime(1999, 12, 31, 23, 59, 31));
  EXPECT_EQ(State().packDataBytes, 200000);
  // Four header bytes, then for each record the name with its terminator (9 and 10 bytes) and
  // eight bytes for the size and time words: 39 in all.
  EXPECT_EQ(State().packOverheadBytes, 4 + (9 + 8) + (10 + 8));
  int total = State().payloadTotal;
  // The position is the share of data bytes in the whole payload on a scale of 400, cut to an
  // integer: 200000 of 200039 gives 399. The empty file adds no data, so its position is the same,
  // and overhead never moves the bar.
  std::vector<std::string> expected = {
      "step Extracting files...",
      "file C:\\Programmer\\bin\\Prog.exe",
      "progress " + std::to_string(static_cast<int>(200000.0 / total * 400)),
      "file C:\\Programmer\\bin\\empty.txt",
      "progress " + std::to_string(static_cast<int>(200000.0 / total * 400)),
      "post"};
  EXPECT_EQ(out.events, std::vector<std::string>(expected.begin(), expected.end()))
      << "the file line joins target and name as they stand";
  EXPECT_FALSE(os.HasFile(path));
}

TEST_F(ExpandPackTest, CreationAccessAndAttributesKeepTheirValues) {
  std::string path = Put("p.pak", Pack({{"a.txt", "abc"}}));
  // Changed before the expansion, so that the output file is created at a moment the test knows.
  // Only the last write time may then be replaced by the one in the pack.
  os.now = 133000000000000000ull;
  ExpandPack(path, "C:\\Prog\\", out);
  FileTimes t = os.Times("C:\\Prog\\a.txt");
  EXPECT_EQ(t.creation, os.now);
  EXPECT_EQ(t.lastAccess, os.now);
  EXPECT_EQ(t.lastWrite, CFakePlatform::LocalTime(2021, 6, 15, 10, 20, 7));
  EXPECT_EQ(os.Attributes("C:\\Prog\\a.txt"), 0x20u);
}

TEST_F(ExpandPackTest, ExistingFileIsTruncatedAndRewritten) {
  // The old content is longer than the new, so a file opened without truncation would keep a tail
  // of x characters.
  os.AddFile("C:\\Prog\\a.txt", std::string(5000, 'x'));
  ExpandPack(Put("p.pak", Pack({{"a.txt", "new"}})), "C:\\Prog\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\a.txt"), "new");
}

// Fields out of range carry over instead of being refused: month 0 is December of the year before,
// day 0 of March 2020 is 29 February, hour 24 is midnight of the next day, and minute 61 is one
// minute past the next hour.
TEST_F(ExpandPackTest, TimeFieldsGoToTheSystemAsTheyStand) {
  struct Case {
    uint32_t word;
    FileTime expected;
  } cases[] = {
      {Word(2020, 3, 4, 5, 6, 31), CFakePlatform::LocalTime(2020, 3, 4, 5, 6, 31)},
      {Word(2020, 3, 4, 5, 6, 7), CFakePlatform::LocalTime(2020, 3, 4, 5, 6, 7)},
      {Word(2020, 0, 10, 0, 0, 0), CFakePlatform::LocalTime(2019, 12, 10, 0, 0, 0)},
      {Word(2020, 3, 0, 0, 0, 0), CFakePlatform::LocalTime(2020, 2, 29, 0, 0, 0)},
      {Word(2020, 3, 1, 24, 0, 0), CFakePlatform::LocalTime(2020, 3, 2, 0, 0, 0)},
      {Word(2020, 13, 1, 0, 61, 0), CFakePlatform::LocalTime(2021, 1, 1, 1, 1, 0)},
  };
  std::vector<Record> records;
  for (size_t i = 0; i < std::size(cases); ++i) {
    records.push_back({"f" + std::to_string(i), "x", cases[i].word});
  }
  ExpandPack(Put("p.pak", Pack(records)), "C:\\Prog\\", out);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(os.Times("C:\\Prog\\f" + std::to_string(i)).lastWrite, cases[i].expected)
        << "case " << i;
  }
}

TEST_F(ExpandPackTest, TimeTheSystemCannotRepresentKeepsTheWrittenTime) {
  // Makes the first time conversion fail, the one for a.txt. That file keeps the time it got when
  // it was written, and the failure does not end the pack.
  faults.FailCall(FaultKind::LocalTime, 1, true);
  ExpandPack(Put("p.pak", Pack({{"a.txt", "abc"}, {"b.txt", "d"}})), "C:\\Prog\\", out);
  EXPECT_EQ(os.Times("C:\\Prog\\a.txt").lastWrite, os.now);
  EXPECT_EQ(os.FileData("C:\\Prog\\b.txt"), "d") << "the pack goes on";
}

// Two packs that differ only in the header word, with the lowest and the highest value, must give
// the same file and time.
TEST_F(ExpandPackTest, HeaderValueIsIgnored) {
  ExpandPack(Put("p.pak", Pack({{"a.txt", "same"}}, 0)), "C:\\Prog\\", out);
  os.AddFolder("C:\\Other");
  ExpandPack(Put("q.pak", Pack({{"a.txt", "same"}}, 0xFFFFFFFF)), "C:\\Other\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\a.txt"), os.FileData("C:\\Other\\a.txt"));
  EXPECT_EQ(os.Times("C:\\Prog\\a.txt").lastWrite, os.Times("C:\\Other\\a.txt").lastWrite);
}

// The limit is 80 bytes with the terminator. A longer name ends the expansion, because without its
// end the position of the next record is unknown; the pack is deleted all the same.
TEST_F(ExpandPackTest, NameOf79BytesIsTakenAnd80IsRefused) {
  std::string name79(79, 'n');
  ExpandPack(Put("p.pak", Pack({{name79, "ok"}})), "C:\\Prog\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\" + name79), "ok");
  EXPECT_EQ(State().packOverheadBytes, 4 + 80 + 8);

  ResetState();
  std::string name80(80, 'm');
  std::string path = Put("q.pak", Pack({{name80, "no"}, {"after.txt", "x"}}));
  ExpandPack(path, "C:\\Prog\\", out);
  EXPECT_FALSE(os.HasFile("C:\\Prog\\" + name80));
  EXPECT_FALSE(os.HasFile("C:\\Prog\\after.txt")) << "the pack stops at a name it cannot hold";
  EXPECT_EQ(State().packDataBytes, 0);
  EXPECT_FALSE(os.HasFile(path));
}

// The packs are 38 and 37 bytes long and payloadTotal is 75. After the first pack the counters
// stand at 38, so the post-install waits; they carry on into the second pack and reach 75 with
// d.txt.
TEST_F(ExpandPackTest, TwoPacksRunPostInstallOnceAfterTheLastFileOfTheSecond) {
  std::string first = Put("one.pak", Pack({{"a.txt", "aaaa"}, {"b.txt", "bb"}}));
  std::string second = Put("two.pak", Pack({{"c.txt", "c"}, {"d.txt", "dddd"}}));
  ExpandPack(first, "C:\\Prog\\", out);
  EXPECT_EQ(std::count(out.events.begin(), out.events.end(), "post"), 0);
  ExpandPack(second, "C:\\Prog\\", out);
  ASSERT_EQ(std::count(out.events.begin(), out.events.end(), "post"), 1);
  EXPECT_EQ(out.events.back(), "post");
  // Each file gives a file event and a progress event, so the last file's name stands third from
  // the end, before its progress and the post-install.
  EXPECT_EQ(out.events[out.events.size() - 3], "file C:\\Prog\\d.txt");
  EXPECT_EQ(out.packsLeftAtPost, 1u) << "the second pack is deleted after the post-install";
  EXPECT_FALSE(os.HasFile(second));
  EXPECT_EQ(State().packDataBytes + State().packOverheadBytes, State().payloadTotal);
}

// After a.txt the counters stand at 21 of 25 bytes, so the post-install does not run. The tail is
// then read as a name without an end and counted as overhead, which brings the sum to 25, but no
// file follows that could start the post-install.
TEST_F(ExpandPackTest, BytesBeyondTheLastRecordKeepTheCountersShort) {
  ExpandPack(Put("p.pak", Pack({{"a.txt", "abc"}}) + "tail"), "C:\\Prog\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\a.txt"), "abc");
  EXPECT_EQ(std::count(out.events.begin(), out.events.end(), "post"), 0);
  EXPECT_EQ(State().packOverheadBytes, 4 + 6 + 8 + 4) << "the partial name is counted";
}

// A pack cut at every kind of place: no byte that is not in the pack is written, the pack
// stops there, the installation never claims to be complete, and the pack is deleted.
TEST_F(ExpandPackTest, TruncatedPacksStopWithoutInventingBytes) {
  std::string whole = Pack({{"a.txt", "first"}, {"b.txt", "second file"}});
  // Offset of the second record: header 4, first name 6, its two words 8 and its data 5, together
  // 23.
  size_t secondRecord = 4 + 6 + 8 + 5;
  struct Case {
    size_t length;
    bool secondExists;
    std::string secondData;
  } cases[] = {
      {2, false, ""},                            // inside the header
      {secondRecord + 3, false, ""},             // inside the name
      {secondRecord + 6, false, ""},             // right after the name
      {secondRecord + 6 + 5, false, ""},         // inside the size and time words
      {secondRecord + 6 + 8, true, ""},          // before the data
      {secondRecord + 6 + 8 + 4, true, "seco"},  // inside the data
  };
  for (const Case& c : cases) {
    ResetState();
    // An earlier case may have left b.txt behind, which would hide whether this one creates it.
    os.DeleteFile("C:\\Prog\\b.txt");
    CRecorder recorder(os);
    std::string path = "C:\\Temp\\p.pak";
    os.AddFile(path, whole.substr(0, c.length));
    // The total is the cut length, so the byte count alone could look complete: at 37 bytes the
    // header, two record heads of 14 and five data bytes add up exactly. The post-install must
    // still not run, because b.txt lacks its data.
    State().payloadTotal = static_cast<int32_t>(c.length);
    ExpandPack(path, "C:\\Prog\\", recorder);
    SCOPED_TRACE("pack cut at " + std::to_string(c.length));
    EXPECT_EQ(os.HasFile("C:\\Prog\\b.txt"), c.secondExists);
    EXPECT_EQ(os.FileData("C:\\Prog\\b.txt"), c.secondData);
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "post"), 0);
    EXPECT_LE(State().packDataBytes + State().packOverheadBytes, State().payloadTotal);
    EXPECT_FALSE(os.HasFile(path));
  }
}

// The target lies one level below C:\Prog, so a name that climbs out would leave its file in
// C:\Prog or C:\. The good record after each refused name shows that the whole pack stops, not
// just the one file.
TEST_F(ExpandPackTest, UnsafeNamesStopThePackAndWriteNothingOutside) {
  os.AddFolder("C:\\Prog\\sub");
  const char* names[] = {
      "..\\evil.txt", "sub\\..\\..\\evil.txt", "\\evil.txt",    "/evil.txt",          "C:evil.txt",
      "C:\\evil.txt", "a.txt:stream",          "...\\evil.txt", "sub/../../evil.txt", ""};
  for (const char* name : names) {
    ResetState();
    CRecorder recorder(os);
    std::string path = Put("p.pak", Pack({{name, "bad"}, {"good.txt", "x"}}));
    ExpandPack(path, "C:\\Prog\\sub\\", recorder);
    SCOPED_TRACE(std::string("name ") + name);
    EXPECT_FALSE(os.HasFile("C:\\Prog\\evil.txt"));
    EXPECT_FALSE(os.HasFile("C:\\evil.txt"));
    EXPECT_FALSE(os.HasFile("C:\\Prog\\sub\\good.txt"));
    EXPECT_EQ(State().packDataBytes, 0);
  }
  // Folder parts that stay inside the target are the name's own business.
  ResetState();
  ExpandPack(Put("p.pak", Pack({{"sub\\in.txt", "ok"}})), "C:\\Prog\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\sub\\in.txt"), "ok");
}

// The target has 204 characters, so a name of 55 gives 259 and one of 56 gives 260. A Windows path
// of 260 characters has to include the terminator, which leaves 259 for the text.
TEST_F(ExpandPackTest, OutputPathOf260CharactersIsRefused) {
  std::string target = "C:\\" + std::string(200, 'd') + "\\";  // 204 characters
  os.AddFolder(target);
  std::string fits(55, 'f');  // 259 in all
  std::string tooLong(56, 'g');
  ExpandPack(Put("p.pak", Pack({{fits, "1"}, {tooLong, "2"}, {"z", "3"}})), target, out);
  EXPECT_TRUE(os.HasFile(target + fits));
  EXPECT_FALSE(os.HasFile(target + tooLong));
  EXPECT_FALSE(os.HasFile(target + "z"));
}

TEST_F(ExpandPackTest, OutputThatCannotBeCreatedStopsThePack) {
  os.AddFile("C:\\Prog\\locked.txt", "old");
  // Attribute 0x01 is read-only, and the fake platform refuses to open such a file for writing.
  os.SetAttributes("C:\\Prog\\locked.txt", 0x01);
  std::string path = Put("p.pak", Pack({{"locked.txt", "new"}, {"b.txt", "b"}}));
  ExpandPack(path, "C:\\Prog\\", out);
  EXPECT_EQ(os.FileData("C:\\Prog\\locked.txt"), "old");
  EXPECT_FALSE(os.HasFile("C:\\Prog\\b.txt"));
  EXPECT_EQ(std::count(out.events.begin(), out.events.end(), "post"), 0);
}

// The failed write belongs to a.txt. Its bytes are not counted as data, b.txt is not created, and
// the failure count of one shows that no further write was tried.
TEST_F(ExpandPackTest, FullDiskStopsThePack) {
  faults.FailCall(FaultKind::Write, 1, true);
  ExpandPack(Put("p.pak", Pack({{"a.txt", std::string(100, 'a')}, {"b.txt", "b"}})), "C:\\Prog\\",
             out);
  EXPECT_FALSE(os.HasFile("C:\\Prog\\b.txt"));
  EXPECT_EQ(State().packDataBytes, 0);
  EXPECT_EQ(faults.Failures(FaultKind::Write), 1) << "nothing is written after the full disk";
}

TEST_F(ExpandPackTest, PackThatCannotBeOpenedLeavesEverythingAsItWas) {
  State().payloadTotal = 100;
  // The result is true here too, so it does not tell whether anything was expanded. Not even the
  // step text is shown, which means the pack is opened before any output is made.
  EXPECT_TRUE(ExpandPack("C:\\Temp\\missing.pak", "C:\\Prog\\", out));
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(State().packOverheadBytes, 0);
}

TEST_F(ExpandPackTest, NegativeDataSizeStopsThePack) {
  std::string bytes = Pack({});
  // The data size is a signed word, so -5 can be stored. It is refused before the output file is
  // created, and the five bytes after it are not taken as data.
  bytes += pack::CPackWriter::EncodeRecordHead("a.txt", -5, kJune);
  bytes += "abcde";
  ExpandPack(Put("p.pak", bytes), "C:\\Prog\\", out);
  EXPECT_FALSE(os.HasFile("C:\\Prog\\a.txt"));
  EXPECT_EQ(State().packDataBytes, 0);
}

}  // namespace
}  // namespace setup
