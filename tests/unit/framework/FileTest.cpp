// The file object, its status, and time values from local calendar fields, on the emulated
// machine with the fault injector around it for the failures the machine does not give itself.
#include "framework/Exceptions.h"
#include "framework/File.h"
#include "framework/Time.h"
#include "platform/fault/FaultPlatform.h"
#include "platform/WinConstants.h"
#include "unit/common/MachineFixture.h"

namespace setup::test {
namespace {

// Checks how file and time calls turn system errors into exceptions or null values, and what is
// left on disk afterwards. The fixture wraps the emulated machine in a fault injector and installs
// that as the platform, so framework calls pass through the injector first. A test arms a fault
// just before the call that should hit it, then looks at the exception and at the file's contents
// or attributes.
constexpr char kPack[] = "C:\\Temp\\pack.pak";

class FileTest : public testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The injector refers to the machine, so it can be made only after the base SetUp has run.
    faults = std::make_unique<CFaultPlatform>(*machine);
    SetOs(faults.get());
    ASSERT_TRUE(Os().Files().CreateDirectory("C:\\Media"));
    ASSERT_TRUE(Os().Files().CreateDirectory("C:\\Temp"));
  }
  void TearDown() override {
    // Taken down in reverse: first the global stops pointing at the injector, then the injector
    // goes, and last the machine it wraps.
    SetOs(nullptr);
    faults.reset();
    MachineTest::TearDown();
  }

  std::unique_ptr<CFaultPlatform> faults;
};

// Opens the file and hands back a copy of the exception. An open that succeeds is recorded as a
// failure and gives the cause none, so the caller's comparisons fail as well.
CFileException CaughtOpening(const std::string& path, uint32_t flags) {
  try {
    CFile file(path, flags);
  } catch (const CFileException& e) {
    return e;
  }
  ADD_FAILURE() << "opening " << path << " raised nothing";
  return CFileException(CFileException::none, 0, "");
}

TEST_F(FileTest, OpeningFailuresRaiseTheCauseOfTheSystemsError) {
  const CFileException missing = CaughtOpening("C:\\Media\\Disk1.zip", CFile::modeRead);
  EXPECT_EQ(CFileException::fileNotFound, missing.cause);
  EXPECT_EQ(win::kErrorFileNotFound, missing.osError);
  EXPECT_EQ("C:\\Media\\Disk1.zip was not found.", missing.GetErrorMessage());
  // The system refuses a wildcard in a file name (invalid name).
  const CFileException badName =
      CaughtOpening("C:\\Temp\\a?.pak", CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(CFileException::badPath, badName.cause);
  EXPECT_EQ(win::kErrorInvalidName, badName.osError);
  EXPECT_EQ("C:\\Temp\\a?.pak", badName.fileName);
}

TEST_F(FileTest, AShortWriteRaisesDiskFullAndWrittenBytesStay) {
  {
    CFile file(kPack, CFile::modeCreate | CFile::modeWrite);
    file.Write("abc", 3);
    // The disk fills up two bytes into the second write.
    faults->FailWritePartly(1, 2, true);
    try {
      file.Write("defg", 4);
      ADD_FAILURE() << "a write past the free space raised nothing";
    } catch (const CFileException& e) {
      EXPECT_EQ(CFileException::diskFull, e.cause);
      EXPECT_EQ("Disk full while accessing C:\\Temp\\pack.pak.", e.GetErrorMessage());
    }
  }
  // Read after the block has closed the file: "abc" from the first write plus "de", the two bytes
  // of "defg" that still fitted.
  EXPECT_EQ("abcde", ReadHostFile(kPack));
}

TEST_F(FileTest, ATimeFromLocalFieldsAndTheFileStatusRoundTrip) {
  CFile(kPack, CFile::modeCreate | CFile::modeWrite).Close();
  // Three different small values, so each time can be recognised later: creation 1, last access 2,
  // last write 3.
  ASSERT_TRUE(Os().Files().SetTimes(kPack, {1, 2, 3}));
  const CTime modified(2009, 3, 14, 15, 9, 26);
  ASSERT_FALSE(modified.IsNull());
  // 2009-03-14 15:09:26 is 12,881,516,966 seconds after 1601-01-01; the machine's local time
  // is UTC.
  EXPECT_EQ(12881516966ull * 10000000ull, modified.GetFileTime());
  // The fields are the same ones that were converted without trouble above, so the null result
  // comes from the refused system call alone.
  faults->FailCall(FaultKind::LocalTime, 1);
  EXPECT_TRUE(CTime(2009, 3, 14, 15, 9, 26).IsNull())
      << "a time the system refuses is the null time";

  CFileStatus status;
  // The status is read first and then edited, so fields the test does not touch are written back
  // as they were; the creation time is still 1 afterwards.
  ASSERT_TRUE(CFile::GetStatus(kPack, status));
  status.mtime = modified;
  status.atime = CTime();  // null: the file keeps its own
  status.attribute = win::kFileAttributeReadonly;
  CFile::SetStatus(kPack, status);
  FileTimes times;
  ASSERT_TRUE(Os().Files().GetTimes(kPack, &times));
  EXPECT_EQ(1u, times.creation);
  EXPECT_EQ(2u, times.lastAccess);
  EXPECT_EQ(modified.GetFileTime(), times.lastWrite);
  EXPECT_EQ(win::kFileAttributeReadonly, Os().Files().GetAttributes(kPack));

  CFileStatus missing;
  EXPECT_FALSE(CFile::GetStatus("C:\\nothing", missing));
  status.attribute = win::kFileAttributeHidden;
  faults->FailCall(FaultKind::SetAttributes, 1);
  try {
    CFile::SetStatus(kPack, status);
    ADD_FAILURE() << "a refused attribute change raised nothing";
  } catch (const CFileException& e) {
    EXPECT_EQ(CFileException::accessDenied, e.cause);
    EXPECT_EQ(kPack, e.fileName);
  }
  // The refused change to hidden left the earlier read-only attribute in place.
  EXPECT_EQ(win::kFileAttributeReadonly, Os().Files().GetAttributes(kPack));
}

}  // namespace
}  // namespace setup::test
