/*
 * Gives each test a folder of its own below the temporary folder, with small file helpers that
 * call the Win32 API directly. The constructor clears its path before creating it, and the
 * destructor removes the tree again through the same recursive function. Failures to create, open
 * or write reach GoogleTest as failed checks, while removal ignores errors.
 */
#include "wine/common/ScratchFolder.h"

#include <gtest/gtest.h>

namespace setup::test {

CScratchFolder::CScratchFolder() {
  static unsigned counter = 0;
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  EXPECT_GT(length, 0u);
  // The process id separates programs running side by side, the counter the folders within one:
  // the first in process 1234 ends in "platform_tests.1234.1".
  path = std::string(temp, length) + "platform_tests." + std::to_string(GetCurrentProcessId()) +
         "." + std::to_string(++counter);
  RemoveTree(path);
  EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path << " error " << GetLastError();
}

CScratchFolder::~CScratchFolder() {
  RemoveTree(path);
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      // DeleteFileA refuses a read-only file, so the attributes are reset first.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &data));
    // An open search handle would keep the folder from being removed below.
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // A marker text, since an empty string would look like an empty file.
  if (file == INVALID_HANDLE_VALUE) return "<cannot open " + path + ">";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    content.append(buffer, got);
  CloseHandle(file);
  return content;
}

void WriteWholeFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // ASSERT leaves only this function; the calling test goes on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD put = 0;
  EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &put, nullptr));
  EXPECT_EQ(put, content.size());
  CloseHandle(file);
}

std::string FolderOf(const std::string& path) {
  return path.substr(0, path.rfind('\\'));
}

std::string RunningProgram() {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return std::string(buffer, length);
}

bool OnWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace setup::test
