#include "platform/win32/Win32Services.h"

namespace setup::win32 {

namespace {

// The system folder calls return the length without the zero when the buffer held the path,
// the size needed (with the zero) when it did not, and 0 on failure.
template <typename Call>
std::string FolderOf(Call call) {
  std::string buffer(MAX_PATH, '\0');
  UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = call(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) return std::string();
  }
  buffer.resize(length);
  return buffer;
}

}  // namespace

std::string CWin32Paths::ModuleFileName(size_t capacity) {
  if (capacity == 0) return std::string();
  std::string buffer(capacity, '\0');
  // Returns the characters copied; a path that does not fit is cut, and older systems then
  // return the full capacity without a terminating zero, so at most capacity - 1 are kept.
  DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(capacity));
  if (length >= capacity) length = static_cast<DWORD>(capacity - 1);
  buffer.resize(length);
  return buffer;
}

std::string CWin32Paths::TempPath(size_t capacity) {
  if (capacity == 0) return std::string();
  std::string buffer(capacity, '\0');
  // Returns the length without the zero, or the size needed when the buffer is too small (the
  // buffer then holds nothing usable), or 0 on failure.
  const DWORD length = GetTempPathA(static_cast<DWORD>(capacity), buffer.data());
  if (length == 0 || length >= capacity) return std::string();
  buffer.resize(length);
  return buffer;
}

std::string CWin32Paths::SystemDirectory() {
  return FolderOf([](char* buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

std::string CWin32Paths::WindowsDirectory() {
  return FolderOf([](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

std::string CWin32Paths::CurrentDirectory() {
  return FolderOf([](char* buffer, UINT size) {
    return static_cast<UINT>(GetCurrentDirectoryA(size, buffer));
  });
}

bool CWin32Paths::SetCurrentDirectory(const std::string& path) {
  // Fails for a folder that does not exist; a drive letter with a colon alone ("D:") selects
  // that drive's current folder.
  return SetCurrentDirectoryA(path.c_str()) != FALSE;
}

}  // namespace setup::win32
