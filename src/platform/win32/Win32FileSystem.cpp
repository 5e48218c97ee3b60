#include <algorithm>

#include "platform/win32/Win32Services.h"

namespace setup::win32 {

namespace {

// ReadFile and WriteFile move at most a DWORD per call.
constexpr size_t kMaxChunk = 0x40000000;

// Opens an existing entry, file or folder, only to reach its times. Backup semantics are what
// lets CreateFileA open a folder; the generous sharing lets it work on files others hold open.
HANDLE OpenForTimes(const std::string& path, DWORD access) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

CWin32File::~CWin32File() {
  CloseHandle(handle);
}

size_t CWin32File::Read(void* buffer, size_t size) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxChunk));
    // FALSE on error; TRUE with zero bytes at the end of the file.
    if (!ReadFile(handle, out + done, want, &got, nullptr)) {
      lastError = GetLastError();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

size_t CWin32File::Write(const void* buffer, size_t size) {
  const char* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < size) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxChunk));
    // A synchronous write either moves everything or fails with the reason in GetLastError.
    if (!WriteFile(handle, in + done, want, &put, nullptr)) {
      lastError = GetLastError();
      break;
    }
    if (put == 0) break;
    done += put;
  }
  return done;
}

bool CWin32File::Seek(int64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  // Nonzero on success; a position beyond the end is allowed, a negative one fails with
  // ERROR_NEGATIVE_SEEK.
  if (!SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN)) {
    lastError = GetLastError();
    return false;
  }
  return true;
}

int64_t CWin32File::Size() {
  LARGE_INTEGER size;
  // Zero on failure, for instance on a handle that is not a disk file.
  if (!GetFileSizeEx(handle, &size)) {
    lastError = GetLastError();
    return -1;
  }
  return size.QuadPart;
}

std::unique_ptr<IFile> CWin32FileSystem::Open(const std::string& path, FileAccess access,
                                              uint32_t* error) {
  DWORD desired = GENERIC_READ;
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  switch (access) {
    case FileAccess::Read:
      break;
    case FileAccess::Write:
      desired = GENERIC_WRITE;
      share = 0;
      disposition = CREATE_ALWAYS;
      break;
    case FileAccess::ReadWrite:
      desired = GENERIC_READ | GENERIC_WRITE;
      break;
  }
  // INVALID_HANDLE_VALUE (not null) on failure, with the reason in GetLastError.
  HANDLE handle = CreateFileA(path.c_str(), desired, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return nullptr;
  }
  if (error != nullptr) *error = ERROR_SUCCESS;
  return std::make_unique<CWin32File>(handle);
}

bool CWin32FileSystem::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  // Copies data and attributes; with failIfExists an existing target gives ERROR_FILE_EXISTS.
  return CopyFileA(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool CWin32FileSystem::MoveFile(const std::string& from, const std::string& to) {
  // Renames files and folders; fails when the target exists.
  return MoveFileA(from.c_str(), to.c_str()) != FALSE;
}

bool CWin32FileSystem::DeleteFile(const std::string& path) {
  // Fails on folders and on read-only files.
  return DeleteFileA(path.c_str()) != FALSE;
}

bool CWin32FileSystem::Exists(const std::string& path) {
  WIN32_FIND_DATAA data;
  // Finds files and folders alike; a path ending in a backslash or a bare drive root finds
  // nothing, as the system has it.
  HANDLE find = FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

uint32_t CWin32FileSystem::GetAttributes(const std::string& path) {
  // INVALID_FILE_ATTRIBUTES when the entry cannot be reached.
  return GetFileAttributesA(path.c_str());
}

bool CWin32FileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool CWin32FileSystem::GetTimes(const std::string& path, FileTimes* times) {
  HANDLE handle = OpenForTimes(path, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILETIME creation, access, write;
  const bool ok = GetFileTime(handle, &creation, &access, &write) != FALSE;
  // A successful CloseHandle leaves the last-error value of a failed GetFileTime in place.
  CloseHandle(handle);
  if (ok) {
    times->creation = FromFiletime(creation);
    times->lastAccess = FromFiletime(access);
    times->lastWrite = FromFiletime(write);
  }
  return ok;
}

bool CWin32File::SetTimes(const FileTimes& times) {
  const FILETIME creation = ToFiletime(times.creation);
  const FILETIME access = ToFiletime(times.lastAccess);
  const FILETIME write = ToFiletime(times.lastWrite);
  // A null pointer leaves that time unchanged; the handle was opened with write access, which
  // includes FILE_WRITE_ATTRIBUTES. A time set on a handle is not moved on by its close.
  if (SetFileTime(handle, times.creation != 0 ? &creation : nullptr,
                  times.lastAccess != 0 ? &access : nullptr,
                  times.lastWrite != 0 ? &write : nullptr) == FALSE) {
    lastError = GetLastError();
    return false;
  }
  return true;
}

bool CWin32FileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  // FILE_WRITE_ATTRIBUTES is enough for the times and is granted on read-only files too.
  HANDLE handle = OpenForTimes(path, FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME creation = ToFiletime(times.creation);
  const FILETIME access = ToFiletime(times.lastAccess);
  const FILETIME write = ToFiletime(times.lastWrite);
  // A null pointer leaves that time unchanged.
  const bool ok = SetFileTime(handle, times.creation != 0 ? &creation : nullptr,
                              times.lastAccess != 0 ? &access : nullptr,
                              times.lastWrite != 0 ? &write : nullptr) != FALSE;
  CloseHandle(handle);
  return ok;
}

bool CWin32FileSystem::CreateDirectory(const std::string& path) {
  // One level only: ERROR_PATH_NOT_FOUND without the parent, ERROR_ALREADY_EXISTS when there.
  return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool CWin32FileSystem::GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  // Zero on failure (no such drive, no medium); the outputs are ours to fill only on success.
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &totalClusters))
    return false;
  space->sectorsPerCluster = sectorsPerCluster;
  space->bytesPerSector = bytesPerSector;
  space->freeClusters = freeClusters;
  space->totalClusters = totalClusters;
  return true;
}

uint32_t CWin32FileSystem::LastError() const {
  return GetLastError();
}

}  // namespace setup::win32
