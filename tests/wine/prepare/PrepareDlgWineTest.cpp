// The preparing dialog on the real windows: two volumes from a folder are unpacked into the
// temporary folder with their entry times on the dialog's first timer tick, which closes it
// with OK.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/WinApp.h"
#include "framework/WindowSystem.h"
#include "framework/win32/Win32UiApi.h"
#include "framework/win32/Win32WindowSystem.h"
#include "payload/PrepareDlg.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Thread.h"
#include "setup/SetupState.h"
#include "unit/payload/ZipVolume.h"

namespace setup::test {
namespace {

// The test runs the dialog itself, so InitInstance has nothing to start; the fixture only keeps
// one instance alive around the dialog.
class CTestApp final : public CWinApp {
 public:
  bool InitInstance() override { return false; }
};

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, just
// like an empty file, so a comparison proves something only against data that is not empty.
std::string ReadFileBytes(const std::string& path) {
  std::string data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
    std::fclose(f);
  }
  return data;
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 would not give
// the upper half.
uint64_t ToU64(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// What a local MS-DOS time means as UTC on this system, by the system's own conversions.
uint64_t ExpectedUtc(uint16_t dosDate, uint16_t dosTime) {
  // LocalFileTimeToFileTime applies the offset in force now, not the one on the stored date, so a
  // value worked out by other means could be an hour off in one half of the year.
  FILETIME local{}, utc{};
  DosDateTimeToFileTime(dosDate, dosTime, &local);
  LocalFileTimeToFileTime(&local, &utc);
  return ToU64(utc);
}

// Wine's ntdll exports wine_get_version and the one of Windows does not. Every Win32 process has
// ntdll loaded, so asking for its handle is enough.
bool OnWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class PrepareDlgWineTest : public ::testing::Test {
 protected:
  // ResetState comes before the State fields are filled, so that each test starts from its own
  // medium. GetTempPathA ends its result with a backslash, which is why the folder name is
  // appended without one. The process id keeps parallel runs apart.
  void SetUp() override {
    SetOs(platform.get());
    SetWindowSystem(ui.get());
    ui->InitControls();
    ResetState();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    medium = std::string(temp) + "prepare-medium-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(medium.c_str(), nullptr);
    State().setupDir = medium;
    State().iniPath = medium + "\\Setup.ini";
  }
  void TearDown() override {
    for (const std::string& path : cleanup) {
      // DeleteFileA refuses a read-only file, and the second volume's entry is unpacked with that
      // attribute.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path.c_str());
    }
    // This removes only an empty folder, so it has to follow the loop that deletes the files.
    RemoveDirectoryA(medium.c_str());
    // Both globals were set from raw pointers; they are cleared here, before the fixture's members
    // destroy the objects behind them.
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  std::unique_ptr<IWindowSystem> ui = win32ui::CreateWindowSystem();
  CTestApp app;
  std::string medium;
  // Full paths of the files to delete in TearDown, both on the medium and in the temporary folder.
  std::vector<std::string> cleanup;
};

TEST_F(PrepareDlgWineTest, TwoVolumesAreUnpackedWithTheirTimesAndTheDialogClosesWithOk) {
  const std::string tag = std::to_string(GetCurrentProcessId());
  // Dates are packed as years since 1980, month and day, times as hour, minute and seconds halved.
  // The first entry is thus 2021-06-15 10:20:06 and the second 1999-12-31 23:59:58, the last even
  // second of a day and year.
  const std::vector<VolumeEntry> volumes = {
      {"one-" + tag + ".pak", VolumeData(250, 'a'), (41 << 9) | (6 << 5) | 15,
       (10 << 11) | (20 << 5) | 3, FILE_ATTRIBUTE_ARCHIVE},
      {"two-" + tag + ".pak", VolumeData(3000, 'k'), (19 << 9) | (12 << 5) | 31,
       (23 << 11) | (59 << 5) | 29, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
  };
  std::string ini = "[Disk1]\r\nNumber=2\r\n";
  for (size_t i = 0; i < volumes.size(); ++i) {
    const std::string name = "Disk" + std::to_string(i + 1);
    const std::string path = medium + "\\" + name + ".zip";
    // The second entry must be left out: the byte total expected below is 250 + 3000 = 3250, and
    // only two pack names may appear.
    ASSERT_TRUE(WriteZipVolume(path, {volumes[i], {"more.pak", "ignored"}})) << path;
    cleanup.push_back(path);
    // The ini names a volume without its extension: File1=Disk1 stands for Disk1.zip.
    ini += "File" + std::to_string(i + 1) + "=" + name + "\r\n";
  }
  {
    // Text mode would turn each \r\n into \r\r\n.
    FILE* f = std::fopen(State().iniPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(ini.data(), 1, ini.size(), f);
    std::fclose(f);
    cleanup.push_back(State().iniPath);
  }

  // A report box or a dialog that never closes would wait for a user forever.
  std::atomic<bool> finished{false};
  // The main thread is blocked inside DoModal and cannot fail the test itself, so after 300 waits
  // of 100 ms this thread ends the whole process.
  win32::CWin32Thread watchdog([&finished] {
    for (int i = 0; i < 300 && !finished; ++i) Sleep(100);
    if (!finished) {
      std::fprintf(stderr, "the preparing dialog did not close within 30 s\n");
      std::fflush(stderr);
      ExitProcess(3);
    }
  });

  const DWORD start = GetTickCount();
  CPrepareDlg dialog;
  const intptr_t result = dialog.DoModal();
  // Unsigned subtraction stays right even if the tick count wraps to zero in between.
  const DWORD elapsed = GetTickCount() - start;
  // The flag must be set before Join, or the watchdog would run to its limit and end the process
  // although the dialog had closed.
  finished = true;
  watchdog.Join();

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // Registered before the first check, because a failing ASSERT leaves the test at once and
  // TearDown must still find the unpacked files.
  for (const VolumeEntry& e : volumes) cleanup.push_back(std::string(temp) + e.name);

  EXPECT_EQ(result, IDOK);
  // The tick timer has a granularity of some milliseconds.
  EXPECT_GE(elapsed, 90u) << "the unpacking waits for the first tick of the 100 ms timer";
  EXPECT_EQ(State().tempDir, temp);
  EXPECT_EQ(State().payloadTotal, 3250);
  EXPECT_EQ(State().unpackedBytes, 3250);
  // An ASSERT, as the last two checks index both elements.
  ASSERT_EQ(State().packNames.size(), 2u);

  for (const VolumeEntry& e : volumes) {
    const std::string path = std::string(temp) + e.name;
    SCOPED_TRACE(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "unpacked into the temporary folder";
    EXPECT_EQ(attributes, e.externalAttributes) << "the entry's attributes as stored";
    EXPECT_EQ(ReadFileBytes(path), e.data);

    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME creation{}, access{}, write{};
    EXPECT_TRUE(GetFileTime(h, &creation, &access, &write));
    CloseHandle(h);
    EXPECT_EQ(ToU64(write), ExpectedUtc(e.dosDate, e.dosTime)) << "the entry's time";
    // Known gap of Wine: host file systems keep no creation time, and Wine reports the
    // modification time in its place.
    if (!OnWine()) {
      EXPECT_NE(ToU64(creation), ToU64(write)) << "created now, not at the entry's time";
    }
  }
  EXPECT_EQ(State().packNames[0], volumes[0].name);
  EXPECT_EQ(State().packNames[1], volumes[1].name);
}

}  // namespace
}  // namespace setup::test
