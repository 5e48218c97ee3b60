// The Win32 file system service against the real API: every check looks at the file itself.
#include <gtest/gtest.h>

#include "wine/common/ScratchFolder.h"
#include "platform/WinConstants.h"
#include "platform/win32/Win32Platform.h"

namespace setup::test {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  IFileSystem& files = platform->Files();
  CScratchFolder scratch;
};

TEST_F(FileSystemTest, WriteCreatesTheFileAndReadGivesItBack) {
  const std::string path = scratch / "data.bin";
  uint32_t error = kSentinelError;
  {
    auto file = files.Open(path, FileAccess::Write, &error);
    ASSERT_NE(file, nullptr) << "error " << error;
    EXPECT_EQ(file->Write("hello, world", 12), 12u);
    EXPECT_EQ(file->Size(), 12);
  }
  EXPECT_EQ(ReadWholeFile(path), "hello, world");

  auto file = files.Open(path, FileAccess::Read, &error);
  ASSERT_NE(file, nullptr) << "error " << error;
  char buffer[32] = {};
  ASSERT_TRUE(file->Seek(7));
  // A short count marks the end of the file.
  EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 0u);
}

TEST_F(FileSystemTest, WriteTruncatesAnExistingFile) {
  const std::string path = scratch / "old.txt";
  WriteWholeFile(path, "a much longer earlier content");
  uint32_t error = 0;
  auto file = files.Open(path, FileAccess::Write, &error);
  ASSERT_NE(file, nullptr) << "error " << error;
  file->Write("new", 3);
  file.reset();
  EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST_F(FileSystemTest, ReadWriteUpdatesInPlace) {
  const std::string path = scratch / "update.txt";
  WriteWholeFile(path, "0123456789");
  uint32_t error = 0;
  auto file = files.Open(path, FileAccess::ReadWrite, &error);
  ASSERT_NE(file, nullptr) << "error " << error;
  ASSERT_TRUE(file->Seek(4));
  file->Write("ab", 2);
  file.reset();
  EXPECT_EQ(ReadWholeFile(path), "0123ab6789");
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheReasonOnTheFile) {
  const std::string path = scratch / "readonly-handle.txt";
  WriteWholeFile(path, "content");
  uint32_t error = 0;
  auto file = files.Open(path, FileAccess::Read, &error);
  ASSERT_NE(file, nullptr) << "error " << error;
  SetLastError(kSentinelError);
  EXPECT_EQ(file->Write("x", 1), 0u);
  EXPECT_EQ(file->LastError(), win::kErrorAccessDenied);
  EXPECT_FALSE(file->Seek(-1));
  EXPECT_EQ(file->LastError(), static_cast<uint32_t>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(ReadWholeFile(path), "content");
}

TEST_F(FileSystemTest, OpenFailuresReportTheSystemError) {
  struct Case {
    std::string path;
    FileAccess access;
    uint32_t error;
  };
  const Case cases[] = {
      {scratch / "missing.txt", FileAccess::Read, win::kErrorFileNotFound},
      {scratch / "missing.txt", FileAccess::ReadWrite, win::kErrorFileNotFound},
      {scratch / "no\\such\\folder.txt", FileAccess::Read, win::kErrorPathNotFound},
      {scratch / "no\\such\\folder.txt", FileAccess::Write, win::kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    uint32_t error = kSentinelError;
    EXPECT_EQ(files.Open(c.path, c.access, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_FALSE(files.Exists(c.path)) << "a failed open left " << c.path;
  }
}

TEST_F(FileSystemTest, ReadSharesWithReadersAndDeniesWriters) {
  const std::string path = scratch / "shared.txt";
  WriteWholeFile(path, "content");
  uint32_t error = 0;
  auto reader = files.Open(path, FileAccess::Read, &error);
  ASSERT_NE(reader, nullptr) << "error " << error;

  auto second = files.Open(path, FileAccess::Read, &error);
  EXPECT_NE(second, nullptr) << "a second reader was refused, error " << error;
  error = kSentinelError;
  EXPECT_EQ(files.Open(path, FileAccess::Write, &error), nullptr);
  EXPECT_EQ(error, win::kErrorSharingViolation);
  EXPECT_EQ(ReadWholeFile(path), "content");
}

TEST_F(FileSystemTest, CopyHonoursFailIfExists) {
  const std::string from = scratch / "from.txt";
  const std::string to = scratch / "to.txt";
  WriteWholeFile(from, "source");

  ASSERT_TRUE(files.CopyFile(from, to, true));
  EXPECT_EQ(ReadWholeFile(to), "source");

  WriteWholeFile(to, "target");
  SetLastError(kSentinelError);
  EXPECT_FALSE(files.CopyFile(from, to, true));
  EXPECT_EQ(files.LastError(), win::kErrorFileExists);
  EXPECT_EQ(ReadWholeFile(to), "target");

  EXPECT_TRUE(files.CopyFile(from, to, false));
  EXPECT_EQ(ReadWholeFile(to), "source");
  EXPECT_EQ(ReadWholeFile(from), "source");
}

TEST_F(FileSystemTest, MoveRenamesAndRefusesAnExistingTarget) {
  const std::string from = scratch / "a.txt";
  const std::string to = scratch / "b.txt";
  WriteWholeFile(from, "moved");
  ASSERT_TRUE(files.MoveFile(from, to));
  EXPECT_FALSE(files.Exists(from));
  EXPECT_EQ(ReadWholeFile(to), "moved");

  WriteWholeFile(from, "second");
  SetLastError(kSentinelError);
  EXPECT_FALSE(files.MoveFile(from, to));
  EXPECT_EQ(files.LastError(), win::kErrorAlreadyExists);
  EXPECT_EQ(ReadWholeFile(to), "moved");
}

TEST_F(FileSystemTest, DeleteRemovesTheFileAndReportsAMissingOne) {
  const std::string path = scratch / "gone.txt";
  WriteWholeFile(path, "x");
  ASSERT_TRUE(files.DeleteFile(path));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

  SetLastError(kSentinelError);
  EXPECT_FALSE(files.DeleteFile(path));
  EXPECT_EQ(files.LastError(), win::kErrorFileNotFound);
}

TEST_F(FileSystemTest, ExistsFindsFilesAndFolders) {
  WriteWholeFile(scratch / "file.txt", "x");
  ASSERT_TRUE(CreateDirectoryA((scratch / "folder").c_str(), nullptr));
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {scratch / "file.txt", true}, {scratch / "FILE.TXT", true},
      {scratch / "folder", true},   {scratch.Path(), true},
      {scratch / "missing", false}, {scratch / "missing\\file.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files.Exists(c.path), c.exists) << c.path;
}

TEST_F(FileSystemTest, AttributesAreStoredAndReadOnlyProtects) {
  const std::string path = scratch / "attr.txt";
  WriteWholeFile(path, "x");
  const uint32_t wanted = win::kFileAttributeReadonly | win::kFileAttributeHidden;
  ASSERT_TRUE(files.SetAttributes(path, wanted));
  // Wine gap: it reports the archive attribute on every file, whatever was set.
  const uint32_t ignored = OnWine() ? win::kFileAttributeArchive : 0;
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & 0xFF & ~ignored, wanted);
  EXPECT_EQ(files.GetAttributes(path) & 0xFF & ~ignored, wanted);

  SetLastError(kSentinelError);
  EXPECT_FALSE(files.DeleteFile(path));
  EXPECT_EQ(files.LastError(), win::kErrorAccessDenied);
  EXPECT_TRUE(files.Exists(path));

  ASSERT_TRUE(CreateDirectoryA((scratch / "dir").c_str(), nullptr));
  EXPECT_NE(files.GetAttributes(scratch / "dir") & win::kFileAttributeDirectory, 0u);
  EXPECT_EQ(files.GetAttributes(scratch / "missing"), win::kInvalidFileAttributes);
}

TEST_F(FileSystemTest, TimesRoundTripAndZeroKeepsATime) {
  const std::string path = scratch / "times.txt";
  WriteWholeFile(path, "x");
  // 2001-02-03 04:05:06 UTC and two later moments, all on whole seconds.
  const FileTime base = 126256719060000000ull;
  const FileTimes wanted = {base, base + 3600 * 10000000ull, base + 7200 * 10000000ull};
  ASSERT_TRUE(files.SetTimes(path, wanted));

  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  auto value = [](const FILETIME& t) {
    return (static_cast<FileTime>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // Wine gap: Unix file systems keep no settable creation time, and Wine reports the
  // modification time in its place.
  const FileTime creation = OnWine() ? wanted.lastWrite : wanted.creation;
  EXPECT_EQ(value(data.ftCreationTime), creation);
  EXPECT_EQ(value(data.ftLastAccessTime), wanted.lastAccess);
  EXPECT_EQ(value(data.ftLastWriteTime), wanted.lastWrite);

  FileTimes seen;
  ASSERT_TRUE(files.GetTimes(path, &seen));
  EXPECT_EQ(seen.creation, creation);
  EXPECT_EQ(seen.lastAccess, wanted.lastAccess);
  EXPECT_EQ(seen.lastWrite, wanted.lastWrite);

  // Only the write time changes, and a read-only file takes it too.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  FileTimes onlyWrite;
  onlyWrite.lastWrite = base + 86400 * 10000000ull;
  ASSERT_TRUE(files.SetTimes(path, onlyWrite));
  ASSERT_TRUE(files.GetTimes(path, &seen));
  if (!OnWine()) {
    EXPECT_EQ(seen.creation, wanted.creation);
  }
  EXPECT_EQ(seen.lastAccess, wanted.lastAccess);
  EXPECT_EQ(seen.lastWrite, onlyWrite.lastWrite);

  EXPECT_FALSE(files.GetTimes(scratch / "missing", &seen));
  EXPECT_FALSE(files.SetTimes(scratch / "missing", wanted));
}

TEST_F(FileSystemTest, TimeSetOnTheOpenFileOutlivesItsClose) {
  const std::string path = scratch / "open-times.txt";
  const FileTime base = 126256719060000000ull;  // 2001-02-03 04:05:06 UTC
  uint32_t error = 0;
  {
    std::unique_ptr<IFile> file = files.Open(path, FileAccess::Write, &error);
    ASSERT_NE(file, nullptr) << error;
    ASSERT_EQ(file->Write("data", 4), 4u);
    FileTimes onlyWrite;
    onlyWrite.lastWrite = base;
    ASSERT_TRUE(file->SetTimes(onlyWrite));
  }
  FileTimes seen;
  ASSERT_TRUE(files.GetTimes(path, &seen));
  EXPECT_EQ(seen.lastWrite, base);
  EXPECT_NE(seen.lastAccess, base) << "a zero access time must be left alone";
}

TEST_F(FileSystemTest, CreateDirectoryMakesOneLevelOnly) {
  const std::string child = scratch / "child";
  ASSERT_TRUE(files.CreateDirectory(child));
  EXPECT_NE(GetFileAttributesA(child.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

  SetLastError(kSentinelError);
  EXPECT_FALSE(files.CreateDirectory(child));
  EXPECT_EQ(files.LastError(), win::kErrorAlreadyExists);

  const std::string deep = scratch / "missing\\deeper";
  SetLastError(kSentinelError);
  EXPECT_FALSE(files.CreateDirectory(deep));
  EXPECT_EQ(files.LastError(), win::kErrorPathNotFound);
  EXPECT_EQ(GetFileAttributesA((scratch / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSystemTest, DiskFreeSpaceOfADriveRootAndTheCurrentDrive) {
  for (const std::string root : {"C:\\", "\\"}) {
    DiskFreeSpace space;
    ASSERT_TRUE(files.GetDiskFreeSpace(root, &space)) << root << " error " << GetLastError();
    EXPECT_GT(space.sectorsPerCluster, 0u) << root;
    EXPECT_GT(space.bytesPerSector, 0u) << root;
    EXPECT_GT(space.totalClusters, 0u) << root;
    EXPECT_LE(space.freeClusters, space.totalClusters) << root;
  }

  // A drive letter that is not mapped.
  const DWORD drives = GetLogicalDrives();
  char letter = 'Z';
  while (letter > 'C' && (drives & (1u << (letter - 'A')))) --letter;
  ASSERT_GT(letter, 'C') << "every drive letter is mapped";
  DiskFreeSpace untouched = {1, 2, 3, 4};
  EXPECT_FALSE(files.GetDiskFreeSpace(std::string(1, letter) + ":\\", &untouched));
  EXPECT_EQ(untouched.totalClusters, 4u);
}

}  // namespace
}  // namespace setup::test
