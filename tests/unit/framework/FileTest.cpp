// The file object, its status, and time values from local calendar fields.
#include "HeadlessFixture.h"
#include "framework/Exceptions.h"
#include "framework/File.h"
#include "framework/Time.h"

namespace setup::test {
namespace {

class FileTest : public ::testing::Test {
 protected:
  FileTest() { SetOs(&platform); }
  ~FileTest() override { SetOs(nullptr); }
  CTestPlatform platform;
};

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
  const CFileException badName =
      CaughtOpening("C:\\Temp\\a?.pak", CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(CFileException::badPath, badName.cause);
  EXPECT_EQ("C:\\Temp\\a?.pak", badName.fileName);
}

TEST_F(FileTest, AShortWriteRaisesDiskFullAndWrittenBytesStay) {
  platform.diskSpace = 5;
  CFile file("C:\\Temp\\pack.pak", CFile::modeCreate | CFile::modeWrite);
  file.Write("abc", 3);
  try {
    file.Write("defg", 4);
    ADD_FAILURE() << "a write past the free space raised nothing";
  } catch (const CFileException& e) {
    EXPECT_EQ(CFileException::diskFull, e.cause);
    EXPECT_EQ("Disk full while accessing C:\\Temp\\pack.pak.", e.GetErrorMessage());
  }
  EXPECT_EQ("abcde", platform.files["C:\\Temp\\pack.pak"].data);
}

TEST_F(FileTest, ATimeFromLocalFieldsAndTheFileStatusRoundTrip) {
  platform.files["C:\\Temp\\pack.pak"].times = {1, 2, 3};
  const CTime modified(2009, 3, 14, 15, 9, 26);
  ASSERT_FALSE(modified.IsNull());
  // 2009-03-14 15:09:26 is 12,881,516,966 seconds after 1601-01-01.
  EXPECT_EQ(12881516966ull * 10000000ull, modified.GetFileTime());
  EXPECT_TRUE(CTime(1500, 1, 1, 0, 0, 0).IsNull()) << "a time the system refuses is the null time";

  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus("C:\\Temp\\pack.pak", status));
  status.mtime = modified;
  status.atime = CTime();  // null: the file keeps its own
  status.attribute = win::kFileAttributeReadonly;
  CFile::SetStatus("C:\\Temp\\pack.pak", status);
  const CTestPlatform::File& file = platform.files["C:\\Temp\\pack.pak"];
  EXPECT_EQ(1u, file.times.creation);
  EXPECT_EQ(2u, file.times.lastAccess);
  EXPECT_EQ(modified.GetFileTime(), file.times.lastWrite);
  EXPECT_EQ(win::kFileAttributeReadonly, file.attributes);

  CFileStatus missing;
  EXPECT_FALSE(CFile::GetStatus("C:\\nothing", missing));
  status.attribute = 0xDEAD;  // refused by the test platform
  EXPECT_THROW(CFile::SetStatus("C:\\Temp\\pack.pak", status), CFileException);
}

}  // namespace
}  // namespace setup::test
