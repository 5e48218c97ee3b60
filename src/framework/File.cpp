/*
 * Wraps the platform's file objects so that failures arrive as CFileException instead of return
 * values. Open stores the path before trying, and later failures of the object go through Throw,
 * which adds that path to the error. GetStatus and SetStatus work on a path without an open CFile;
 * GetStatus answers false where the others throw.
 */
#include "framework/File.h"

#include "framework/Exceptions.h"
#include "platform/WinConstants.h"

namespace setup {

CFile::CFile(const std::string& path, uint32_t flags) {
  Open(path, flags);
}

void CFile::Throw(uint32_t osError) const {
  throw CFileException(CFileException::CauseFromOsError(osError), osError, path);
}

void CFile::Open(const std::string& filePath, uint32_t flags) {
  Close();
  path = filePath;
  FileAccess access = FileAccess::Read;
  // modeCreate is tested first and wins over the other flags. modeWrite alone asks for ReadWrite,
  // since Write is the access that starts with an empty file.
  if (flags & modeCreate) {
    access = FileAccess::Write;
  } else if (flags & modeReadWrite) {
    access = FileAccess::ReadWrite;
  } else if (flags & modeWrite) {
    access = FileAccess::ReadWrite;
  }
  uint32_t error = 0;
  file = Os().Files().Open(path, access, &error);
  if (file == nullptr) Throw(error);
}

size_t CFile::Read(void* buffer, size_t count) {
  if (file == nullptr) Throw(win::kErrorInvalidHandle);
  return file->Read(buffer, count);
}

void CFile::Write(const void* buffer, size_t count) {
  if (file == nullptr) Throw(win::kErrorInvalidHandle);
  // Comes after the handle check, so writing zero bytes to a closed file still throws.
  if (count == 0) return;
  if (file->Write(buffer, count) != count) {
    const uint32_t error = file->LastError();
    // A short write without an error code is what a full disk gives.
    Throw(error != win::kErrorSuccess ? error : win::kErrorDiskFull);
  }
}

void CFile::SeekToBegin() {
  Seek(0);
}

void CFile::Seek(int64_t offset) {
  if (file == nullptr) Throw(win::kErrorInvalidHandle);
  if (!file->Seek(offset)) Throw(file->LastError());
}

int64_t CFile::GetLength() {
  if (file == nullptr) Throw(win::kErrorInvalidHandle);
  return file->Size();
}

void CFile::Close() {
  // Harmless when nothing is open, which lets Open call it first. The path is kept, so a later
  // Read still names the file in its error.
  file.reset();
}

bool CFile::GetStatus(const std::string& path, CFileStatus& status) {
  IFileSystem& files = Os().Files();
  const uint32_t attributes = files.GetAttributes(path);
  if (attributes == win::kInvalidFileAttributes) return false;
  FileTimes times;
  if (!files.GetTimes(path, &times)) return false;
  status.ctime = CTime(times.creation);
  status.atime = CTime(times.lastAccess);
  status.mtime = CTime(times.lastWrite);
  status.attribute = attributes;
  status.fullName = path;
  status.size = 0;
  if ((attributes & win::kFileAttributeDirectory) == 0) {
    uint32_t error = 0;
    // A file that cannot be opened keeps size 0, and the status still counts as obtained.
    if (auto file = files.Open(path, FileAccess::Read, &error)) status.size = file->Size();
  }
  return true;
}

void CFile::SetStatus(const std::string& path, const CFileStatus& status) {
  IFileSystem& files = Os().Files();
  auto fail = [&path](uint32_t error) {
    throw CFileException(CFileException::CauseFromOsError(error), error, path);
  };
  FileTimes times;
  // The current times are the starting point, so a null time in status leaves that one unchanged.
  if (!files.GetTimes(path, &times)) fail(files.LastError());
  if (!status.ctime.IsNull()) times.creation = status.ctime.GetFileTime();
  if (!status.atime.IsNull()) times.lastAccess = status.atime.GetFileTime();
  if (!status.mtime.IsNull()) times.lastWrite = status.mtime.GetFileTime();
  if (!files.SetTimes(path, times)) fail(files.LastError());
  // Attributes come last, so a read-only flag among them is not yet in force while the times are
  // set.
  const uint32_t current = files.GetAttributes(path);
  if (current != status.attribute && !files.SetAttributes(path, status.attribute)) {
    fail(files.LastError());
  }
}

}  // namespace setup
