/*
 * Exercises a file system that keeps its drives as host folders but answers as Windows does: names
 * without case, a current folder for each drive, Win32 error codes, attributes, sharing and
 * cluster counts. The tests act through the machine's interfaces and check the outcome from the
 * other side, with HostC and plain host calls. Times come from a virtual clock that the tests move
 * with Sleep, so they can be compared exactly. File and path calls report through the same last
 * error, which therefore has to be read before another call can change it.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "MachineFixture.h"
#include "platform/WinConstants.h"

namespace setup::emulated::test {
namespace {

using FileSystemTest = MachineTest;

TEST_F(FileSystemTest, LooksNamesUpWithoutCaseAndKeepsTheCaseGiven) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Program Files\\MyApp"));
  ASSERT_TRUE(WriteFile("c:\\PROGRAM FILES\\myapp\\ReadMe.TXT", "hello"));
  EXPECT_TRUE(std::filesystem::exists(HostC("Program Files/MyApp/ReadMe.TXT")))
      << "the new file keeps its case; existing folders keep theirs";
  // Forward slashes work as separators too, and every part of the path may differ in case.
  EXPECT_EQ(ReadFile("C:/program files/MYAPP/readme.txt"), "hello");
  // Replacing the file under another spelling keeps one file in the first spelling.
  ASSERT_TRUE(WriteFile("C:\\Program Files\\MyApp\\README.txt", "again"));
  EXPECT_EQ(ReadHost(HostC("Program Files/MyApp/ReadMe.TXT")), "again");
  EXPECT_FALSE(std::filesystem::exists(HostC("Program Files/MyApp/README.txt")));
}

TEST_F(FileSystemTest, FindsHostEntriesInAnyCase) {
  WriteHost(HostC("Data/Sub/File.BIN"), "abc");
  EXPECT_TRUE(machine->Files().Exists("C:\\DATA\\sub\\file.bin"));
  EXPECT_EQ(ReadFile("c:\\data\\SUB\\FILE.bin"), "abc");
  // Many names in one folder, then a lookup in another case.
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Many"));
  // The names run from File0 to File199, so FILE123 is present and FILE200 is the first one past
  // the end.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(WriteFile("C:\\Many\\File" + std::to_string(i), ""));
  EXPECT_TRUE(machine->Files().Exists("C:\\MANY\\FILE123"));
  EXPECT_FALSE(machine->Files().Exists("C:\\MANY\\FILE200"));
}

TEST_F(FileSystemTest, ReplacesFilesPutOnTheHostAfterTheFolderWasListed) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Out"));
  ASSERT_TRUE(WriteFile("C:\\Out\\first.txt", "1")) << "lists the folder";
  // Whatever was listed for the first write is out of date now. If the next write missed this
  // file, a host that tells case apart would end up with two.
  WriteHost(HostC("Out/Second.TXT"), "host");
  ASSERT_TRUE(WriteFile("C:\\Out\\second.txt", "machine"));
  EXPECT_EQ(ReadHost(HostC("Out/Second.TXT")), "machine");
  EXPECT_FALSE(std::filesystem::exists(HostC("Out/second.txt"))) << "no second spelling";

  // A file the listing cannot know of: the folder's time is put back after it was made.
  struct stat folder;
  // Saved before the new file is made. Once it is restored, comparing the folder's modification
  // time shows no change, so the file has to be noticed when it is written.
  ASSERT_EQ(::stat(HostC("Out").c_str(), &folder), 0);
  WriteHost(HostC("Out/third.txt"), "host");
  // utimensat takes the access time first and the modification time second.
  const struct timespec times[2] = {folder.st_atim, folder.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, HostC("Out").c_str(), times, 0), 0);
  struct stat hostFile;
  // Has to be read before the machine writes, because writing changes the host file's modification
  // time.
  ASSERT_EQ(::stat(HostC("Out/third.txt").c_str(), &hostFile), 0);
  ASSERT_TRUE(WriteFile("C:\\Out\\third.txt", "machine"));
  EXPECT_EQ(ReadHost(HostC("Out/third.txt")), "machine");
  FileTimes stamped;
  ASSERT_TRUE(machine->Files().GetTimes("C:\\Out\\third.txt", &stamped));
  // Unix time becomes Windows file time: 11644473600 seconds lie between 1601 and 1970, a second
  // has 10,000,000 units, and 100 ns make one unit. Unix second 0 thus gives 116444736000000000.
  const FileTime hostTime =
      (static_cast<FileTime>(hostFile.st_mtim.tv_sec) + 11644473600ull) * 10000000 +
      static_cast<FileTime>(hostFile.st_mtim.tv_nsec) / 100;
  EXPECT_EQ(stamped.creation, hostTime) << "replaced, keeping the host file's time, not made anew";
}

TEST_F(FileSystemTest, MakesFilesInTheFolderThePathNamesNow) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Out"));
  ASSERT_TRUE(WriteFile("C:\\Out\\a.txt", "a"));
  // Replaced on the host between two files.
  std::filesystem::rename(HostC("Out"), HostC("Old"));
  std::filesystem::create_directory(HostC("Out"));
  // Anything remembered about the folder from writing a.txt would lead to the renamed one, and
  // b.txt would turn up in Old. The path has to be resolved again.
  ASSERT_TRUE(WriteFile("C:\\Out\\b.txt", "b"));
  EXPECT_EQ(ReadHost(HostC("Out/b.txt")), "b");
  EXPECT_FALSE(std::filesystem::exists(HostC("Old/b.txt")));
}

TEST_F(FileSystemTest, ResolvesRelativePathsAgainstPerDriveCurrentFolders) {
  IPaths& paths = machine->Paths();
  EXPECT_EQ(paths.CurrentDirectory(), "D:\\") << "starts in the setup's folder";
  ASSERT_TRUE(machine->Files().CreateDirectory("D:\\Disk1"));
  ASSERT_TRUE(paths.SetCurrentDirectory("C:\\Windows"));
  ASSERT_TRUE(WriteFile("win.ini", "[windows]\n"));
  EXPECT_TRUE(std::filesystem::exists(HostC("Windows/win.ini")));
  ASSERT_TRUE(paths.SetCurrentDirectory("D:\\Disk1"));
  EXPECT_EQ(paths.CurrentDirectory(), "D:\\Disk1");
  // C: kept \Windows while D: was the current drive.
  ASSERT_TRUE(paths.SetCurrentDirectory("C:")) << "a bare drive selects its current folder";
  EXPECT_EQ(paths.CurrentDirectory(), "C:\\Windows");
  // Relative to D:'s own folder although C: is current: from D:\Disk1 up to the root, then down
  // into Disk1 again.
  EXPECT_TRUE(machine->Files().Exists("D:..\\Disk1"));
  ASSERT_TRUE(WriteFile("D:file.txt", "x"));
  EXPECT_TRUE(std::filesystem::exists(MachineFolder() + "/medium/Disk1/file.txt"));
  // A leading backslash means the root of the current drive, C: here, whatever its current folder
  // is.
  ASSERT_TRUE(WriteFile("\\root.txt", "y"));
  EXPECT_TRUE(std::filesystem::exists(HostC("root.txt")));
  // A name that is a file and a name that is missing are refused with different codes.
  EXPECT_FALSE(paths.SetCurrentDirectory("C:\\root.txt"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorDirectory);
  EXPECT_FALSE(paths.SetCurrentDirectory("C:\\Missing"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorFileNotFound);
}

TEST_F(FileSystemTest, StripsTrailingDotsAndSpacesOfNames) {
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Folder. "));
  EXPECT_TRUE(std::filesystem::is_directory(HostC("Folder")));
  // Each part of the path is stripped, the folder in the middle as well as the file name at the
  // end.
  ASSERT_TRUE(WriteFile("C:\\Folder.\\name.txt.", "z"));
  EXPECT_EQ(ReadHost(HostC("Folder/name.txt")), "z");
}

// A call that has to fail and the last error it has to leave. The call returns true on success, so
// that one loop can judge opens, copies, moves and searches alike.
struct ErrorCase {
  const char* what;
  std::function<bool(IFileSystem&)> call;
  uint32_t error;
};

TEST_F(FileSystemTest, FailsWithTheWin32Codes) {
  ASSERT_TRUE(WriteFile("C:\\ro.txt", "r"));
  ASSERT_TRUE(machine->Files().SetAttributes("C:\\ro.txt", win::kFileAttributeReadonly));
  ASSERT_TRUE(WriteFile("C:\\hidden.txt", "h"));
  // Being hidden is enough to refuse an open for writing, as Windows does when a file is created
  // over a hidden one without asking for that attribute.
  ASSERT_TRUE(machine->Files().SetAttributes("C:\\hidden.txt", win::kFileAttributeHidden));
  ASSERT_TRUE(WriteFile("C:\\plain.txt", "p"));
  uint32_t openError = 0;
  // Makes an entry for the table. Path and access are copied because the call runs later, in the
  // loop; openError is held by reference so that the loop sees what Open stored.
  auto open = [&](const std::string& path, FileAccess access) {
    return [path, access, &openError](IFileSystem& files) {
      auto file = files.Open(path, access, &openError);
      return file != nullptr;
    };
  };
  // Some neighbours differ only in the code: copying onto an existing file gives "file exists" but
  // moving onto one gives "already exists", and a missing file is told apart from a missing folder
  // above it.
  const ErrorCase cases[] = {
      {"read a missing file", open("C:\\none.txt", FileAccess::Read), win::kErrorFileNotFound},
      {"write into a missing folder", open("C:\\nodir\\x.txt", FileAccess::Write),
       win::kErrorPathNotFound},
      {"write below a file", open("C:\\plain.txt\\x", FileAccess::Write), win::kErrorPathNotFound},
      {"write a read-only file", open("C:\\ro.txt", FileAccess::Write), win::kErrorAccessDenied},
      {"update a read-only file", open("C:\\ro.txt", FileAccess::ReadWrite),
       win::kErrorAccessDenied},
      {"replace a hidden file", open("C:\\hidden.txt", FileAccess::Write), win::kErrorAccessDenied},
      {"open a folder", open("C:\\Windows", FileAccess::Read), win::kErrorAccessDenied},
      {"a name ending in a backslash", open("C:\\plain.txt\\", FileAccess::Read),
       win::kErrorInvalidName},
      {"a wildcard", open("C:\\*.txt", FileAccess::Read), win::kErrorInvalidName},
      {"a network path", open("\\\\host\\share\\x", FileAccess::Read), win::kErrorBadNetpath},
      {"a drive that is not there", open("Q:\\x", FileAccess::Read), win::kErrorPathNotFound},
      {"delete a read-only file", [](IFileSystem& f) { return f.DeleteFile("C:\\ro.txt"); },
       win::kErrorAccessDenied},
      {"delete a missing file", [](IFileSystem& f) { return f.DeleteFile("C:\\none"); },
       win::kErrorFileNotFound},
      {"delete a folder", [](IFileSystem& f) { return f.DeleteFile("C:\\Windows"); },
       win::kErrorAccessDenied},
      {"copy onto an existing file",
       [](IFileSystem& f) { return f.CopyFile("C:\\plain.txt", "C:\\ro.txt", true); },
       win::kErrorFileExists},
      {"copy over a read-only file",
       [](IFileSystem& f) { return f.CopyFile("C:\\plain.txt", "C:\\ro.txt", false); },
       win::kErrorAccessDenied},
      {"copy a missing file", [](IFileSystem& f) { return f.CopyFile("C:\\none", "C:\\x", false); },
       win::kErrorFileNotFound},
      {"copy into a missing folder",
       [](IFileSystem& f) { return f.CopyFile("C:\\plain.txt", "C:\\no\\x", false); },
       win::kErrorPathNotFound},
      {"move onto an existing file",
       [](IFileSystem& f) { return f.MoveFile("C:\\plain.txt", "C:\\ro.txt"); },
       win::kErrorAlreadyExists},
      {"move a folder into itself",
       [](IFileSystem& f) { return f.MoveFile("C:\\Windows", "C:\\Windows\\Inner"); },
       win::kErrorAccessDenied},
      {"create an existing folder", [](IFileSystem& f) { return f.CreateDirectory("C:\\Windows"); },
       win::kErrorAlreadyExists},
      {"create two levels", [](IFileSystem& f) { return f.CreateDirectory("C:\\A\\B"); },
       win::kErrorPathNotFound},
      {"search a drive root", [](IFileSystem& f) { return f.Exists("C:\\"); },
       win::kErrorFileNotFound},
      {"search with a trailing backslash", [](IFileSystem& f) { return f.Exists("C:\\Windows\\"); },
       win::kErrorFileNotFound},
      {"times of a missing file",
       [](IFileSystem& f) {
         FileTimes times;
         return f.GetTimes("C:\\none", &times);
       },
       win::kErrorFileNotFound},
  };
  for (const ErrorCase& c : cases) {
    // Cleared so that a code left by the previous case cannot pass for this one's.
    machine->FileSystem().SetLastError(0);
    openError = 0;
    EXPECT_FALSE(c.call(machine->Files())) << c.what;
    EXPECT_EQ(machine->Files().LastError(), c.error) << c.what;
    // Only the Open entries can set this; for the others it stays 0 and there is nothing to
    // compare.
    if (openError != 0) {
      EXPECT_EQ(openError, c.error) << c.what << " (*error of Open)";
    }
  }
  EXPECT_EQ(ReadFile("C:\\ro.txt"), "r") << "nothing was changed by the failures";
}

TEST_F(FileSystemTest, ReportsADriveWithoutMediumAsNotReady) {
  MachineFacts facts;
  facts.drives['E'] = "";
  Make(facts);
  uint32_t error = 0;
  EXPECT_EQ(machine->Files().Open("E:\\x", FileAccess::Read, &error), nullptr);
  // The drive is known but has nothing in it, so it is not ready, whereas a drive letter that does
  // not exist gives path not found.
  EXPECT_EQ(error, win::kErrorNotReady);
  DiskFreeSpace space;
  EXPECT_FALSE(machine->Files().GetDiskFreeSpace("E:\\", &space));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorNotReady);
}

TEST_F(FileSystemTest, SharesOpenFilesAsTheSystemDoes) {
  ASSERT_TRUE(WriteFile("C:\\shared.bin", "data"));
  uint32_t error = 0;
  auto reader = machine->Files().Open("C:\\shared.bin", FileAccess::Read, &error);
  ASSERT_NE(reader, nullptr);
  // This second reader is a temporary that closes at the end of the statement, so the sharing
  // errors that follow are due to the first reader alone.
  EXPECT_NE(machine->Files().Open("C:\\SHARED.bin", FileAccess::Read, &error), nullptr)
      << "readers share reading";
  EXPECT_EQ(machine->Files().Open("C:\\shared.bin", FileAccess::Write, &error), nullptr);
  EXPECT_EQ(error, win::kErrorSharingViolation);
  EXPECT_FALSE(machine->Files().DeleteFile("C:\\shared.bin"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorSharingViolation);
  // Closing the file lifts the sharing conflict, and the delete refused just before now succeeds.
  reader.reset();
  EXPECT_TRUE(machine->Files().DeleteFile("C:\\shared.bin"));
}

TEST_F(FileSystemTest, ReadsWritesAndSeeksThroughTheHostFile) {
  uint32_t error = 0;
  auto file = machine->Files().Open("C:\\data.bin", FileAccess::Write, &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, 0u);
  const std::string block(100000, 'x');
  EXPECT_EQ(file->Write(block.data(), block.size()), block.size());
  char buffer[4];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u) << "a file opened for writing is not read";
  EXPECT_EQ(file->LastError(), win::kErrorAccessDenied);
  file.reset();

  file = machine->Files().Open("C:\\data.bin", FileAccess::ReadWrite, &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 100000);
  // Two bytes before the end, so writing three replaces the last two and makes the file one byte
  // longer, 100001 in all. The read from the same place then gets 3 of the 8 bytes asked for.
  ASSERT_TRUE(file->Seek(99998));
  EXPECT_EQ(file->Write("yz!", 3), 3u);
  ASSERT_TRUE(file->Seek(99998));
  char tail[8];
  EXPECT_EQ(file->Read(tail, sizeof tail), 3u) << "a short read at the end";
  EXPECT_EQ(std::string(tail, 3), "yz!");
  EXPECT_FALSE(file->Seek(-1));
}

TEST_F(FileSystemTest, KeepsAttributesAndTimesAcrossRuns) {
  // Nothing has moved the clock yet, so a file made now carries exactly this time.
  const FileTime start = machine->Facts().clockStart;
  ASSERT_TRUE(WriteFile("C:\\times.txt", "t"));
  FileTimes times;
  ASSERT_TRUE(machine->Files().GetTimes("C:\\times.txt", &times));
  EXPECT_EQ(times.creation, start);
  EXPECT_EQ(times.lastWrite, start);
  EXPECT_EQ(machine->Files().GetAttributes("C:\\times.txt"), win::kFileAttributeArchive);
  EXPECT_EQ(machine->Files().GetAttributes("C:\\Windows"), win::kFileAttributeDirectory);

  const FileTime written = 125911584000000000ull;  // 2000-01-01 00:00:00 UTC
  ASSERT_TRUE(machine->Files().SetTimes("C:\\times.txt", FileTimes{0, 0, written}));
  ASSERT_TRUE(machine->Files().SetAttributes(
      "C:\\times.txt", win::kFileAttributeReadonly | win::kFileAttributeHidden));
  // From here on a newly opened machine answers, so the times and attributes must have been stored
  // on disk and not just in memory.
  Reopen();
  ASSERT_TRUE(machine->Files().GetTimes("C:\\TIMES.TXT", &times));
  EXPECT_EQ(times.creation, start) << "a zero time is left as it was";
  EXPECT_EQ(times.lastWrite, written);
  EXPECT_EQ(machine->Files().GetAttributes("C:\\times.txt"),
            win::kFileAttributeReadonly | win::kFileAttributeHidden);
  struct stat info;
  ASSERT_EQ(::stat(HostC("times.txt").c_str(), &info), 0);
  // 2000-01-01 in Unix seconds: 125911584000000000 / 10000000 is 12591158400, and less 11644473600
  // that leaves 946684800.
  EXPECT_EQ(info.st_mtim.tv_sec, 946684800) << "the host time follows the last write time";
  // Setting the normal attribute clears read-only and hidden together.
  ASSERT_TRUE(machine->Files().SetAttributes("C:\\times.txt", win::kFileAttributeNormal));
  EXPECT_EQ(machine->Files().GetAttributes("C:\\times.txt"), win::kFileAttributeNormal);
}

TEST_F(FileSystemTest, StampsWritesWithTheVirtualClock) {
  ASSERT_TRUE(WriteFile("C:\\a.txt", "1"));
  machine->System().Sleep(1500);
  uint32_t error = 0;
  // ReadWrite opens the file that is there, so the write changes its last write time and leaves
  // its creation time alone.
  auto file = machine->Files().Open("C:\\a.txt", FileAccess::ReadWrite, &error);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Write("2", 1), 1u);
  file.reset();
  FileTimes times;
  ASSERT_TRUE(machine->Files().GetTimes("C:\\a.txt", &times));
  EXPECT_EQ(times.creation, machine->Facts().clockStart);
  // 1500 ms at 10,000 units each make 15,000,000.
  EXPECT_EQ(times.lastWrite, machine->Facts().clockStart + 15000000);
}

TEST_F(FileSystemTest, CopiesAndMovesWithTheirAttributesAndTimes) {
  ASSERT_TRUE(WriteFile("C:\\src.txt", "payload"));
  const FileTime old = 125911584000000000ull;
  ASSERT_TRUE(machine->Files().SetTimes("C:\\src.txt", FileTimes{old, old, old}));
  ASSERT_TRUE(machine->Files().SetAttributes("C:\\src.txt", win::kFileAttributeReadonly));
  // Puts the present two seconds after the machine's start, so a copy stamped with the start time
  // would be noticed.
  machine->System().Sleep(2000);

  // The last argument refuses an existing target; there is none here.
  ASSERT_TRUE(machine->Files().CopyFile("C:\\SRC.txt", "C:\\Windows\\copy.txt", true));
  EXPECT_EQ(ReadFile("C:\\Windows\\copy.txt"), "payload");
  FileTimes times;
  ASSERT_TRUE(machine->Files().GetTimes("C:\\Windows\\copy.txt", &times));
  EXPECT_EQ(times.lastWrite, old);
  // A copy counts as a new file: it takes over the last write time and the attributes, but is
  // created now.
  EXPECT_EQ(times.creation, machine->System().CurrentTime());
  EXPECT_EQ(machine->Files().GetAttributes("C:\\Windows\\copy.txt"), win::kFileAttributeReadonly);

  // A read-only file may be renamed; its record goes with it, also to another drive.
  ASSERT_TRUE(machine->Files().MoveFile("C:\\src.txt", "C:\\Program Files\\moved.txt"));
  EXPECT_FALSE(machine->Files().Exists("C:\\src.txt"));
  ASSERT_TRUE(machine->Files().GetTimes("C:\\Program Files\\moved.txt", &times));
  // A moved file stays the same file, so unlike the copy it keeps its creation time.
  EXPECT_EQ(times.creation, old);
  ASSERT_TRUE(machine->Files().MoveFile("C:\\Program Files\\moved.txt", "D:\\far.txt"));
  EXPECT_EQ(ReadHost(MachineFolder() + "/medium/far.txt"), "payload");
  ASSERT_TRUE(machine->Files().GetTimes("D:\\far.txt", &times));
  EXPECT_EQ(times.lastWrite, old);

  // A folder moves with the records of everything in it; not across drives.
  ASSERT_TRUE(machine->Files().CreateDirectory("C:\\Tree"));
  ASSERT_TRUE(WriteFile("C:\\Tree\\leaf.txt", "leaf"));
  ASSERT_TRUE(machine->Files().SetAttributes("C:\\Tree\\leaf.txt", win::kFileAttributeSystem));
  // The source is spelled in another case than it was made in, and the leaf's attribute still has
  // to be found under the new path.
  ASSERT_TRUE(machine->Files().MoveFile("C:\\tree", "C:\\Renamed"));
  EXPECT_EQ(machine->Files().GetAttributes("C:\\Renamed\\LEAF.txt"), win::kFileAttributeSystem);
  EXPECT_FALSE(machine->Files().MoveFile("C:\\Renamed", "D:\\Renamed"));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorNotSameDevice);
  // A change of case only renames.
  ASSERT_TRUE(machine->Files().MoveFile("C:\\Renamed", "C:\\RENAMED"));
  EXPECT_TRUE(std::filesystem::is_directory(HostC("RENAMED")));
  EXPECT_EQ(machine->Files().GetAttributes("C:\\renamed\\leaf.txt"), win::kFileAttributeSystem);
}

TEST_F(FileSystemTest, ReportsFreeSpaceInClustersOfFourKilobytes) {
  struct FreeCase {
    uint64_t bytes;
    uint32_t clusters;
  };
  // The expected count is bytes / 4096, rounded down and held at 0xFFFFFFFF: 4095 gives 0, and
  // 10737418240 gives 2621440.
  const FreeCase cases[] = {
      {0, 0},
      {4095, 0},
      {4096, 1},
      {10737418240ull, 2621440},
      {17592186040320ull, 0xFFFFFFFFu},  // exactly the largest count
      {40000000000000ull, 0xFFFFFFFFu},  // clipped as the 32-bit call clips it
  };
  for (const FreeCase& c : cases) {
    MachineFacts facts;
    facts.freeBytes['C'] = c.bytes;
    Make(facts);
    DiskFreeSpace space;
    ASSERT_TRUE(machine->Files().GetDiskFreeSpace("C:\\", &space)) << c.bytes;
    EXPECT_EQ(space.bytesPerSector, 512u);
    // Eight sectors of 512 bytes make the 4096-byte cluster.
    EXPECT_EQ(space.sectorsPerCluster, 8u);
    EXPECT_EQ(space.freeClusters, c.clusters) << c.bytes << " bytes";
  }
  DiskFreeSpace space;
  ASSERT_TRUE(machine->Paths().SetCurrentDirectory("C:\\Windows"));
  ASSERT_TRUE(machine->Files().GetDiskFreeSpace("\\", &space)) << "the current drive's root";
  // The machine of the last case is still in use, so its clipped count comes back.
  EXPECT_EQ(space.freeClusters, 0xFFFFFFFFu);
  ASSERT_TRUE(machine->Files().GetDiskFreeSpace("D:\\", &space));
  EXPECT_EQ(space.freeClusters, 0u) << "the medium has no free space";
  // Only a root is accepted. A folder on an existing drive is an invalid name here, an unknown
  // drive a path not found.
  EXPECT_FALSE(machine->Files().GetDiskFreeSpace("C:\\Windows\\", &space));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorInvalidName);
  EXPECT_FALSE(machine->Files().GetDiskFreeSpace("Q:\\", &space));
  EXPECT_EQ(machine->Files().LastError(), win::kErrorPathNotFound);
}

TEST_F(FileSystemTest, ReportsTheMachinesFolders) {
  IPaths& paths = machine->Paths();
  EXPECT_EQ(paths.ModuleFileName(260), "D:\\Setup.exe");
  // A capacity of 5 leaves room for four characters and the closing null. TempPath, by contrast,
  // returns nothing when short of room.
  EXPECT_EQ(paths.ModuleFileName(5), "D:\\S") << "cut to capacity - 1";
  EXPECT_EQ(paths.TempPath(260), "C:\\Documents and Settings\\User\\Local Settings\\Temp\\");
  EXPECT_EQ(paths.TempPath(20), "") << "a buffer too small receives nothing";
  EXPECT_EQ(paths.SystemDirectory(), "C:\\Windows\\System32");
  EXPECT_EQ(paths.WindowsDirectory(), "C:\\Windows");
  // TempPath ends in a backslash, and a search with a trailing backslash fails, so the folder is
  // named by way of its parent.
  EXPECT_TRUE(machine->Files().Exists(paths.TempPath(260) + "..\\Temp"));
  EXPECT_TRUE(machine->Files().Exists("C:\\Windows\\System32\\drivers"));
  EXPECT_TRUE(machine->Files().Exists("C:\\Windows\\INF"));
}

TEST(EmulatedMachine, LaysOutA9xMachineInTheWindowsFolder) {
  CTempFolder folder;
  MachineFacts facts;
  // The platform id alone moves the system folder to System and the temporary folder below
  // Windows, so it has to be set before the machine is created.
  facts.platformId = win::kVerPlatformWin32Windows;
  std::string error;
  auto machine = CEmulatedMachine::Create(folder.Path() + "/pc", facts, &error);
  ASSERT_NE(machine, nullptr) << error;
  EXPECT_EQ(machine->Paths().SystemDirectory(), "C:\\Windows\\System");
  EXPECT_EQ(machine->Paths().TempPath(260), "C:\\Windows\\Temp\\");
  EXPECT_TRUE(machine->Files().Exists("C:\\Windows\\Start Menu\\Programs"));
  EXPECT_TRUE(machine->Files().Exists("C:\\Windows\\System\\drivers"));
}

TEST(EmulatedMachine, RefusesToOverwriteOrOpenWhatIsNoMachine) {
  CTempFolder folder;
  std::string error;
  // The folder exists but holds no machine, and the message has to name the file that was looked
  // for.
  EXPECT_EQ(CEmulatedMachine::Open(folder.Path(), &error), nullptr);
  EXPECT_NE(error.find("machine.ini"), std::string::npos) << error;
  // The machine is not kept, but its folder stays, and that is enough for the second Create to
  // refuse.
  ASSERT_NE(CEmulatedMachine::Create(folder.Path() + "/pc", MachineFacts{}, &error), nullptr);
  EXPECT_EQ(CEmulatedMachine::Create(folder.Path() + "/pc", MachineFacts{}, &error), nullptr);
  // The header is valid, but the value in the second line comes before any key and so belongs to
  // none. Open has to fail and name that line.
  WriteHost(folder.Path() + "/pc/registry.reg", "REGEDIT4\n\"stray\"=\"value\"\n");
  EXPECT_EQ(CEmulatedMachine::Open(folder.Path() + "/pc", &error), nullptr);
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_EQ(ReadHost(folder.Path() + "/pc/registry.reg"), "REGEDIT4\n\"stray\"=\"value\"\n")
      << "a machine that failed to open is not saved over";
}

}  // namespace
}  // namespace setup::emulated::test
