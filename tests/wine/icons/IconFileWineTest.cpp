// Icon files on the real file API: an icon written with the raw API is read and written back
// with its first images, and the result is checked byte for byte and by icoutils' icotool,
// which Wine starts as the host program it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "icons/IconFile.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"
#include "unit/icons/IconBytes.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// What a host program printed, run with its output in a file.
std::string RunHostProgram(const std::string& program, const std::string& arguments,
                           const std::string& outputPath) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return "";
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = output;
  start.hStdError = output;
  PROCESS_INFORMATION process{};
  std::string commandLine = program + " " + arguments;
  const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &start, &process);
  CloseHandle(output);
  if (!started)
    return "<" + program + " did not start, error " + std::to_string(GetLastError()) + ">";
  // Wine execs a host program without a Windows process to wait for: its handles are null.
  if (process.hProcess != nullptr) {
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // The output is taken once it has stopped growing.
  std::string printed;
  for (int wait = 0; wait < 200; ++wait) {
    Sleep(50);
    const std::string now = ReadWholeFile(outputPath);
    if (!now.empty() && now == printed) break;
    printed = now;
  }
  return printed;
}

// The Windows path of a host file, on the drive Wine maps to the host's root.
std::string HostPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string UnixPath(const std::string& windowsPath) {
  char buffer[MAX_PATH * 4] = {};
  using GetUnixFileName = char*(__cdecl*)(const wchar_t*);
  // Through void*: the exported function's real type is not the generic FARPROC.
  auto convert = reinterpret_cast<GetUnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return "";
  const std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* unix = convert(wide.c_str());
  if (unix == nullptr) return "";
  snprintf(buffer, sizeof buffer, "%s", unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return buffer;
}

class IconFileWineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetOs(platform.get()); }
  void TearDown() override { SetOs(nullptr); }

  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  CScratchFolder scratch;
};

TEST_F(IconFileWineTest, TheFirstImagesOfAnIconAreWrittenBackAsIcotoolReadsThem) {
  const Bitmap bitmaps[] = {{.sizeImage = 744},
                            {.width = 16, .height = 16, .bitCount = 8},
                            {.width = 256, .height = 256, .bitCount = 32, .sizeImage = 1},
                            {.width = 48, .height = 48, .bitCount = 1}};
  std::vector<std::string> images;
  for (const Bitmap& b : bitmaps) images.push_back(Image(b, uint8_t(images.size() + 1)));
  const std::string source = scratch / "source.ico";
  const std::string written = scratch / "temp1.ico";
  WriteWholeFile(source, IconFile(images));

  CIconFile icons;
  std::unique_ptr<IconResource> resource = icons.ReadIconFile(source);
  ASSERT_NE(nullptr, resource);
  ASSERT_EQ(4u, resource->imageCount);
  resource->imageCount = 3;
  icons.WriteIconFile(*resource, written);
  resource->imageCount = 4;
  icons.FreeIconResource(std::move(resource));

  std::vector<std::string> expected(images.begin(), images.begin() + 3);
  for (std::string& image : expected) Put32(image, 20, 0);
  EXPECT_EQ(IconFile(expected), ReadWholeFile(written));

  const std::string listing = RunHostProgram(HostPath("/usr/bin/icotool"),
                                             "-l " + UnixPath(written), scratch / "icotool.txt");
  EXPECT_EQ(
      "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16\n"
      "--icon --index=2 --width=16 --height=16 --bit-depth=8 --palette-size=256\n"
      "--icon --index=3 --width=256 --height=256 --bit-depth=32 --palette-size=0\n",
      listing);
}

TEST_F(IconFileWineTest, ReplacingAnExistingFileLeavesNoneOfItsBytes) {
  const std::string path = scratch / "out.ico";
  WriteWholeFile(path, std::string(5000, 'x'));
  IconResource empty;
  CIconFile().WriteIconFile(empty, path);
  EXPECT_EQ(std::string("\0\0\1\0\0\0", 6), ReadWholeFile(path));
}

}  // namespace
}  // namespace setup::test
