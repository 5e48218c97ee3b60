/*
 * Carries out Windows file calls on host folders, one host folder for each drive letter. A path is
 * first resolved to a ResolvedPath; the calls then check its parentExists and kind, act on the
 * host, and bring the record store (attributes, times, open files) and the name cache in line with
 * the result. Opened files live on as CHostFile objects that share the store. The last error and
 * the redirection switch belong to the calling thread, while the current folders and the known
 * folders are shared, each under its own mutex.
 */
#include "platform/emulated/EmulatedFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>
#include <vector>

#include "platform/CivilTime.h"
#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

using namespace civil;
// SetAttributes drops bits outside this mask. Setting just "normal" therefore stores 0, which
// GetAttributes turns back into "normal" for a file.
constexpr uint32_t kSettableAttributes = win::kFileAttributeReadonly | win::kFileAttributeHidden |
                                         win::kFileAttributeSystem | win::kFileAttributeArchive |
                                         0x100 /* temporary */ | 0x1000 /* offline */ |
                                         0x2000 /* not indexed */;

// The last error is the calling thread's, as on Windows.
thread_local uint32_t lastError = win::kErrorSuccess;

// File systems on which the calling thread has switched redirection off, by id; Windows
// keeps the switch per thread.
thread_local std::set<uint64_t> redirectionOff;
// Ids are not reused, so an id left in a thread's set by a destroyed file system cannot switch off
// redirection on a later one.
std::atomic<uint64_t> nextFileSystemId{1};

// Host errors without a case of their own, such as EACCES, EPERM and EROFS, come out as access
// denied.
uint32_t ErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return win::kErrorFileNotFound;
    case ENOTDIR:
      return win::kErrorPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return win::kErrorDiskFull;
    case EMFILE:
    case ENFILE:
      return win::kErrorTooManyOpenFiles;
    case EEXIST:
      return win::kErrorAlreadyExists;
    case EXDEV:
      return win::kErrorNotSameDevice;
    case ENAMETOOLONG:
      return win::kErrorInvalidName;
    case EIO:
      return win::kErrorReadFault;
    default:
      return win::kErrorAccessDenied;
  }
}

// FileTime counts steps of 100 ns, so 250 ns becomes 2 ticks and the rest is lost. A time before
// the FileTime epoch becomes 0, the value SetTimes reads as "leave unchanged".
FileTime FromHostTime(const struct timespec& time) {
  const int64_t seconds = static_cast<int64_t>(time.tv_sec) + kEpochSeconds;
  if (seconds < 0) return 0;
  return static_cast<FileTime>(seconds) * kTicksPerSecond +
         static_cast<FileTime>(time.tv_nsec) / 100;
}

// The quotient is made signed before the subtraction, so a time before 1970 gives a negative
// tv_sec while tv_nsec stays non-negative. A remainder of 3 ticks becomes 300 ns.
struct timespec ToHostTime(FileTime time) {
  struct timespec host;
  host.tv_sec = static_cast<time_t>(static_cast<int64_t>(time / kTicksPerSecond) - kEpochSeconds);
  host.tv_nsec = static_cast<long>(time % kTicksPerSecond) * 100;
  return host;
}

// Host modification times follow the last write time, so that host tools see the same times.
void MirrorWriteTime(int fd, const std::string& host, FileTime lastWrite) {
  // UTIME_OMIT leaves the host's access time alone; only the modification time is set.
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = ToHostTime(lastWrite);
  // Callers with an open file pass its descriptor and an empty path; a negative descriptor selects
  // the path instead.
  if (fd >= 0) {
    ::futimens(fd, times);
  } else {
    ::utimensat(AT_FDCWD, host.c_str(), times, 0);
  }
}

// An open host file; reads and writes go straight to the descriptor.
class CHostFile final : public IFile {
 public:
  // Takes over the descriptor and the open entry the caller has already obtained from the store
  // with TryOpen; the destructor gives back both.
  CHostFile(int fd, std::shared_ptr<CFileStore> store, std::string key, bool write)
      : fd(fd), store(std::move(store)), key(std::move(key)), write(write) {}
  // A copy would close the descriptor and the store's entry a second time.
  CHostFile(const CHostFile&) = delete;
  CHostFile& operator=(const CHostFile&) = delete;

  // The host moves the modification time on every write, so the recorded time is put back here,
  // while the descriptor is still open. The store's entry goes last, so the file counts as open
  // until the host has closed it.
  ~CHostFile() override {
    if (written) {
      if (const auto record = store->Find(key)) MirrorWriteTime(fd, "", record->times.lastWrite);
    }
    ::close(fd);
    store->Close(key, write);
  }

  // Repeats short reads until the buffer is full or the file ends. A count below size means end of
  // file or an error, and LastError tells which; a later success does not reset it.
  size_t Read(void* buffer, size_t size) override {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd, out + done, size - done);
      if (got < 0) {
        // A signal interrupted the call before it moved any data, so it is simply repeated.
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        break;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  // Like Read, goes on after partial writes and returns the bytes that got through, even when an
  // error stops it.
  size_t Write(const void* buffer, size_t size) override {
    const char* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
      const ssize_t put = ::write(fd, in + done, size - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        error = ErrorOf(errno);
        break;
      }
      done += static_cast<size_t>(put);
    }
    // Only the first successful write through this handle touches the recorded time. SetTimes also
    // sets the flag, so a time given explicitly survives later writes.
    if (done > 0 && !written) {
      written = true;
      store->TouchWrite(key);
    }
    return done;
  }

  // Offsets count from the start of the file. The negative test comes before the cast, and a
  // refused lseek is reported as an invalid parameter as well.
  bool Seek(int64_t offset) override {
    if (offset < 0 || ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
      error = win::kErrorInvalidParameter;
      return false;
    }
    return true;
  }

  bool SetTimes(const FileTimes& times) override {
    std::optional<FileRecord> record = store->Find(key);
    if (!record) {
      error = win::kErrorInvalidHandle;
      return false;
    }
    // Zero means "leave this time as it is".
    if (times.creation != 0) record->times.creation = times.creation;
    if (times.lastAccess != 0) record->times.lastAccess = times.lastAccess;
    if (times.lastWrite != 0) record->times.lastWrite = times.lastWrite;
    store->Put(key, *record);
    // The close mirrors the time to the host file; later writes keep it.
    written = true;
    return true;
  }

  // Asks the host at each call, so bytes already written through the handle count, and the file
  // position does not move. Returns -1 on failure.
  int64_t Size() override {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      error = ErrorOf(errno);
      return -1;
    }
    return static_cast<int64_t>(info.st_size);
  }

  uint32_t LastError() const override { return error; }

 private:
  const int fd;
  // Shared ownership keeps the store alive for the destructor even when the file system object
  // goes first.
  const std::shared_ptr<CFileStore> store;
  const std::string key;
  // Must equal the flag passed to TryOpen, because Close hands it back to the store.
  const bool write;
  // Set by the first write or by SetTimes; tells the destructor to mirror the recorded write time.
  bool written = false;
  uint32_t error = win::kErrorSuccess;
};

}  // namespace

CEmulatedFileSystem::CEmulatedFileSystem(std::map<char, Drive> drives,
                                         const std::string& currentDir, FileTime clockStart)
    : drives(std::move(drives)),
      id(nextFileSystemId++),
      store(std::make_shared<CFileStore>(clockStart)) {
  // The start folder is not checked for existence. If the text cannot be made a full path, the
  // default current folders stay.
  WindowsPath start;
  if (MakeFullPath(currentDir, current, &start) == win::kErrorSuccess) {
    current.drive = start.drive;
    // One slot for each drive letter: C is slot 2.
    current.folders[static_cast<size_t>(start.drive - 'A')] = start.Text();
  }
}

// Returns false so that a caller can set the error and leave in one statement.
bool CEmulatedFileSystem::Fail(uint32_t error) {
  lastError = error;
  return false;
}

void CEmulatedFileSystem::SetLastError(uint32_t error) {
  lastError = error;
}

uint32_t CEmulatedFileSystem::LastError() const {
  return lastError;
}

// Looks the path up as written, without redirection, and returns the code without touching the
// last error; a caller that fails because of it must set the error itself.
uint32_t CEmulatedFileSystem::Resolve(const std::string& text, ResolvedPath* result) {
  return ResolveEntry(text, false, false, result);
}

void CEmulatedFileSystem::RedirectSystemFolder(const std::string& systemDir,
                                               const std::string& wow64Dir) {
  WindowsPath system, wow64;
  // Fresh current folders keep the two paths independent of the machine's current folder.
  const CurrentFolders root;
  if (MakeFullPath(systemDir, root, &system) != win::kErrorSuccess ||
      MakeFullPath(wow64Dir, root, &wow64) != win::kErrorSuccess)
    return;
  // Both folders are set together or not at all, so a set systemFolder implies a set wow64Folder.
  // While they are unset, the two switch calls fail.
  systemFolder = system;
  wow64Folder = wow64;
}

bool CEmulatedFileSystem::DisableRedirection(bool* wasOff) {
  // insert reports false in second when the id was there already: a first call gives wasOff =
  // false, a repeated one true.
  if (!systemFolder) return Fail(win::kErrorInvalidFunction);
  *wasOff = !redirectionOff.insert(id).second;
  return true;
}

bool CEmulatedFileSystem::RevertRedirection(bool wasOff) {
  if (!systemFolder) return Fail(win::kErrorInvalidFunction);
  // If redirection was already off before the matching disable, it stays off; this makes nested
  // pairs work.
  if (!wasOff) redirectionOff.erase(id);
  return true;
}

bool CEmulatedFileSystem::Redirecting() const {
  return systemFolder && redirectionOff.count(id) == 0;
}

// Swaps a leading system folder for the WOW64 one: with C:\Windows\System32 and
// C:\Windows\SysWOW64, C:\Windows\System32\drivers\a.sys becomes
// C:\Windows\SysWOW64\drivers\a.sys. The system folder itself is swapped too.
void CEmulatedFileSystem::Redirect(WindowsPath* path) const {
  if (!Redirecting() || path->drive != systemFolder->drive) return;
  const std::vector<std::string>& system = systemFolder->components;
  if (path->components.size() < system.size()) return;
  // Whole components are compared, so a sibling such as System32x does not match.
  for (size_t i = 0; i < system.size(); ++i)
    if (!EqualsNoCase(path->components[i], system[i])) return;
  // Built apart from the path because the two folders may differ in depth.
  std::vector<std::string> redirected = wow64Folder->components;
  redirected.insert(redirected.end(), path->components.begin() + system.size(),
                    path->components.end());
  path->drive = wow64Folder->drive;
  path->components = std::move(redirected);
}

// Turns a Windows path into its host path, its store key and the kind of entry found there. A
// missing entry is no error: the call succeeds with kind Missing, and parentExists tells a missing
// name from a missing folder. On an error code the result is left unwritten. With likelyNew the
// last name is not looked up, so Missing then means "unknown".
uint32_t CEmulatedFileSystem::ResolveEntry(const std::string& text, bool likelyNew, bool redirect,
                                           ResolvedPath* result) {
  ResolvedPath entry;
  {
    // The lock covers only the use of the current folders; the host lookups below run without it.
    std::lock_guard<std::mutex> lock(currentMutex);
    const uint32_t error = MakeFullPath(text, current, &entry.path);
    if (error != win::kErrorSuccess) return error;
  }
  // Comes before the drive lookup, as redirection can change the drive.
  if (redirect) Redirect(&entry.path);
  const auto drive = drives.find(entry.path.drive);
  if (drive == drives.end()) return win::kErrorPathNotFound;
  if (drive->second.host.empty()) return win::kErrorNotReady;

  std::string host = drive->second.host;
  std::string key{entry.path.drive, ':'};
  const std::vector<std::string>& parts = entry.path.components;
  // Index of the first component to look up: 0 for a walk from the drive's root, the last one when
  // the parent folder is known.
  size_t first = 0;
  std::string parentFolded;
  KnownFolder known;
  // For C:\a\b\c.txt the folded parent is "c:\a\b"; a hit saves the lookups of a and b and leaves
  // only c.txt. An entry directly in the root has no folders to skip.
  if (parts.size() >= 2) {
    parentFolded = FoldCase(key);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      parentFolded += '\\';
      for (const char c : parts[i]) parentFolded += FoldCase(c);
    }
    if (FindKnownFolder(parentFolded, &known)) {
      host = known.host;
      key = known.key;
      first = parts.size() - 1;
    }
  }
  // A known parent skips this check of the drive's host folder. For a bare root, the stat also
  // supplies entry.info.
  if (first == 0 && ::stat(host.c_str(), &entry.info) != 0) return win::kErrorNotReady;
  entry.kind = ResolvedPath::Folder;
  entry.hostParent = host;

  for (size_t i = first; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Before the last name is added, host and key still describe the parent. It is remembered only
    // after a full walk that found folders all the way.
    if (last && !parentFolded.empty() && first == 0 && entry.kind == ResolvedPath::Folder)
      AddKnownFolder(parentFolded, KnownFolder{key, host});
    std::string actual;
    struct stat info;
    // A name about to be created is not looked up here; the creation finds out whether it is
    // new, which it most often is, without a lookup of its own.
    const bool found = entry.kind == ResolvedPath::Folder && !(last && likelyNew) &&
                       names.Find(host, parts[i], &actual, &info);
    // For C:\a\x\y with x missing, x clears parentExists because it is not last, and y stays
    // Missing below it. If only y is missing, parentExists stays true and y can be created.
    if (!found) {
      // Below a missing or non-folder component every name stays as given.
      if (entry.kind != ResolvedPath::Folder || !last) entry.parentExists = false;
      entry.kind = ResolvedPath::Missing;
      actual = parts[i];
    }
    entry.hostParent = host;
    entry.name = actual;
    host += '/';
    host += actual;
    key += '\\';
    key += actual;
    if (found) {
      entry.kind = S_ISDIR(info.st_mode) ? ResolvedPath::Folder : ResolvedPath::File;
      entry.info = info;
      // A file in the middle of the path cannot hold the rest, so the path counts as having no
      // parent.
      if (!last && entry.kind != ResolvedPath::Folder) entry.parentExists = false;
    }
  }
  if (!entry.parentExists) entry.kind = ResolvedPath::Missing;
  entry.host = host;
  // The root's key keeps its backslash, "C:\", while deeper keys end without one, as in "C:\a".
  entry.key = parts.empty() ? key + "\\" : key;
  // A trailing backslash may name a folder or a missing entry, but not a file.
  if (entry.path.trailingSeparator && entry.kind == ResolvedPath::File)
    return win::kErrorInvalidName;
  *result = std::move(entry);
  return win::kErrorSuccess;
}

// Copies the folder out under the lock, so the caller can use it after another thread clears the
// map.
bool CEmulatedFileSystem::FindKnownFolder(const std::string& folded, KnownFolder* folder) {
  std::lock_guard<std::mutex> lock(knownMutex);
  const auto found = knownFolders.find(folded);
  if (found == knownFolders.end()) return false;
  *folder = found->second;
  return true;
}

void CEmulatedFileSystem::AddKnownFolder(const std::string& folded, const KnownFolder& folder) {
  std::lock_guard<std::mutex> lock(knownMutex);
  knownFolders[folded] = folder;
}

// Keys hold the names as found on the host, so no lookup is needed: with C: at /m/c,
// "C:\Dir\a.txt" gives /m/c/Dir/a.txt. Nothing is returned for a short key or a drive without a
// host folder.
std::optional<std::string> CEmulatedFileSystem::HostOf(const std::string& key) const {
  if (key.size() < 3 || key[1] != ':') return std::nullopt;
  const auto drive = drives.find(key[0]);
  if (drive == drives.end() || drive->second.host.empty()) return std::nullopt;
  std::string host = drive->second.host;
  for (size_t i = 2; i < key.size(); ++i) host += key[i] == '\\' ? '/' : key[i];
  return host;
}

// Meant for entries that exist, since the fallback reads entry.info. The derived record is not
// stored; a caller that changes it must Put it.
FileRecord CEmulatedFileSystem::RecordOf(const ResolvedPath& entry) {
  if (const auto record = store->Find(entry.key)) return *record;
  // Entries put on the host by other means: times from the host, files marked for archiving
  // as Windows marks every new file.
  FileRecord record;
  // Folders get 0 here because GetAttributes adds the directory bit itself.
  record.attributes = entry.kind == ResolvedPath::Folder ? 0 : win::kFileAttributeArchive;
  const FileTime modified = FromHostTime(entry.info.st_mtim);
  record.times = {modified, modified, modified};
  return record;
}

// Call after the host entry has been made, so that the store and the name cache learn of it
// together.
void CEmulatedFileSystem::NoteCreated(const ResolvedPath& entry, const FileRecord& record) {
  store->Put(entry.key, record);
  names.Added(entry.hostParent, entry.name);
}

// A missing target passes as long as its folder exists.
uint32_t CEmulatedFileSystem::CheckReplaceable(const ResolvedPath& target) {
  if (!target.parentExists) return win::kErrorPathNotFound;
  if (target.kind == ResolvedPath::Folder) return win::kErrorAccessDenied;
  if (target.kind == ResolvedPath::File) {
    // Replacing a file opens it with CREATE_ALWAYS, which a read-only, hidden or system file
    // refuses when the new attributes do not repeat those bits.
    const uint32_t attributes = RecordOf(target).attributes;
    if (attributes &
        (win::kFileAttributeReadonly | win::kFileAttributeHidden | win::kFileAttributeSystem))
      return win::kErrorAccessDenied;
  }
  return win::kErrorSuccess;
}

// Opening for writing guesses that the file is new and saves a lookup; OpenEntry recovers when the
// guess is wrong.
std::unique_ptr<IFile> CEmulatedFileSystem::Open(const std::string& path, FileAccess access,
                                                 uint32_t* error) {
  return OpenEntry(path, access, access == FileAccess::Write, error);
}

std::unique_ptr<IFile> CEmulatedFileSystem::OpenEntry(const std::string& path, FileAccess access,
                                                      bool likelyNew, uint32_t* error) {
  // Sets both the thread's last error and the caller's optional error code.
  auto fail = [&](uint32_t code) -> std::unique_ptr<IFile> {
    lastError = code;
    if (error != nullptr) *error = code;
    return nullptr;
  };
  ResolvedPath entry;
  const uint32_t code = ResolveEntry(path, likelyNew, true, &entry);
  if (code != win::kErrorSuccess) return fail(code);
  if (!entry.parentExists) return fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Folder) return fail(win::kErrorAccessDenied);
  const bool write = access != FileAccess::Read;
  FileRecord record;
  if (access == FileAccess::Write) {
    const uint32_t refused = CheckReplaceable(entry);
    if (refused != win::kErrorSuccess) return fail(refused);
    // Kept for the update after the truncation, which preserves the creation time and attributes.
    if (entry.kind == ResolvedPath::File) record = RecordOf(entry);
  } else {
    // Read and ReadWrite need an existing file; only Write creates one.
    if (entry.kind == ResolvedPath::Missing) return fail(win::kErrorFileNotFound);
    if (write && (RecordOf(entry).attributes & win::kFileAttributeReadonly))
      return fail(win::kErrorAccessDenied);
  }
  // Taken before the host open, because O_TRUNC would otherwise empty a file that another handle
  // holds. A failure from here on must give the entry back with Close.
  if (!store->TryOpen(entry.key, write)) return fail(win::kErrorSharingViolation);

  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read:
      flags |= O_RDONLY;
      break;
    case FileAccess::Write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  // The name was not looked up: the folder's listing tells whether it is new.
  const bool created = likelyNew && entry.kind == ResolvedPath::Missing;
  bool lookUp = false;
  const int fd = created
                     ? names.CreateFile(entry.hostParent, entry.name, O_WRONLY | O_CLOEXEC, &lookUp)
                     : ::open(entry.host.c_str(), flags, 0666);
  if (fd < 0) {
    // Saved first, since the calls that follow may change errno.
    const int hostErrno = errno;
    store->Close(entry.key, write);
    // The second pass looks the name up, so created is false and lookUp stays false: there is at
    // most one retry.
    if (lookUp) return OpenEntry(path, access, false, error);
    return fail(ErrorOf(hostErrno));
  }
  if (access == FileAccess::Write) {
    const FileTime now = store->Now();
    // The name cache made this file itself, so only the store needs to be told.
    if (created) {
      store->Put(entry.key, FileRecord{win::kFileAttributeArchive, {now, now, now}});
    } else if (entry.kind == ResolvedPath::Missing) {
      NoteCreated(entry, FileRecord{win::kFileAttributeArchive, {now, now, now}});
    } else {
      // An overwritten file keeps its creation time and its other attributes.
      record.attributes |= win::kFileAttributeArchive;
      record.times.lastAccess = now;
      record.times.lastWrite = now;
      store->Put(entry.key, record);
    }
  }
  if (error != nullptr) *error = win::kErrorSuccess;
  // From here the returned object owns the descriptor and the store's open entry.
  return std::make_unique<CHostFile>(fd, store, entry.key, write);
}

// Moves the bytes only; records, names and times are left to the caller.
bool CEmulatedFileSystem::CopyHostFile(const ResolvedPath& from, const ResolvedPath& to) {
  const int in = ::open(from.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Fail(ErrorOf(errno));
  const int out = ::open(to.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // Read before the source is closed, which may change errno.
    const uint32_t error = ErrorOf(errno);
    ::close(in);
    return Fail(error);
  }
  std::vector<char> buffer(1 << 20);
  uint32_t error = win::kErrorSuccess;
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = ErrorOf(errno);
      break;
    }
    if (got == 0) break;
    // Handles short writes: after 600 of 1000 bytes, the next write starts at offset 600 with 400
    // left.
    for (ssize_t done = 0; done < got && error == win::kErrorSuccess;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) error = ErrorOf(errno);
      if (put > 0) done += put;
    }
    if (error != win::kErrorSuccess) break;
  }
  ::close(in);
  ::close(out);
  if (error != win::kErrorSuccess) return Fail(error);
  return true;
}

// The order of the checks decides which error a caller sees. A file copied onto itself reports
// "file exists" with failIfExists set, and a sharing violation without it.
bool CEmulatedFileSystem::CopyFile(const std::string& fromPath, const std::string& toPath,
                                   bool failIfExists) {
  ResolvedPath from, to;
  uint32_t code = Lookup(fromPath, &from);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!from.parentExists) return Fail(win::kErrorPathNotFound);
  if (from.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  if (from.kind == ResolvedPath::Folder) return Fail(win::kErrorAccessDenied);
  code = Lookup(toPath, &to);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!to.parentExists) return Fail(win::kErrorPathNotFound);
  if (to.kind == ResolvedPath::File && failIfExists) return Fail(win::kErrorFileExists);
  if (to.kind == ResolvedPath::File && to.key == from.key) return Fail(win::kErrorSharingViolation);
  code = CheckReplaceable(to);
  if (code != win::kErrorSuccess) return Fail(code);
  // The source may be open for reading, but the target may not be open at all.
  if (store->IsOpenForWrite(from.key) || store->IsOpen(to.key))
    return Fail(win::kErrorSharingViolation);

  const FileRecord source = RecordOf(from);
  const FileTime now = store->Now();
  // Order is creation, last access, last write. An overwritten target keeps its old creation time
  // through the next line.
  FileRecord copy{source.attributes, {now, now, source.times.lastWrite}};
  if (to.kind == ResolvedPath::File) copy.times.creation = RecordOf(to).times.creation;
  if (!CopyHostFile(from, to)) return false;
  // The copy keeps the source's attributes and last write time.
  if (to.kind == ResolvedPath::Missing) {
    NoteCreated(to, copy);
  } else {
    store->Put(to.key, copy);
  }
  // Must follow the copying, whose writes set the host's modification time to the present.
  MirrorWriteTime(-1, to.host, copy.times.lastWrite);
  return true;
}

// Renames on the host where possible and otherwise copies and deletes, which is done for files
// only. An existing target is refused unless it is the source itself.
bool CEmulatedFileSystem::MoveFile(const std::string& fromPath, const std::string& toPath) {
  ResolvedPath from, to;
  uint32_t code = Lookup(fromPath, &from);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!from.parentExists) return Fail(win::kErrorPathNotFound);
  if (from.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  if (from.path.IsRoot()) return Fail(win::kErrorAccessDenied);
  code = Lookup(toPath, &to);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!to.parentExists) return Fail(win::kErrorPathNotFound);

  std::string targetHost = to.host;
  std::string targetKey = to.key;
  std::string targetName = to.name;
  // Moving Readme.TXT to readme.txt resolves both paths to the same key, and to.name holds the old
  // spelling. The new name therefore comes from the path as given, joined to the source's own
  // parent.
  if (to.kind != ResolvedPath::Missing) {
    if (to.key != from.key) return Fail(win::kErrorAlreadyExists);
    // The same entry: a change of case only, or nothing at all.
    targetName = to.path.components.back();
    if (targetName == from.name) return true;
    targetHost = from.hostParent + "/" + targetName;
    targetKey = from.key.substr(0, from.key.size() - from.name.size()) + targetName;
  }
  // A folder cannot move into itself. The added backslash keeps C:\ab from counting as inside
  // C:\a.
  if (from.kind == ResolvedPath::Folder &&
      targetKey.compare(0, from.key.size() + 1, from.key + "\\") == 0)
    return Fail(win::kErrorAccessDenied);
  if (from.kind == ResolvedPath::File && store->IsOpen(from.key))
    return Fail(win::kErrorSharingViolation);
  if (from.kind == ResolvedPath::Folder && store->IsOpenBelow(from.key))
    return Fail(win::kErrorAccessDenied);

  const bool sameDrive = from.path.drive == to.path.drive;
  if (!sameDrive && from.kind == ResolvedPath::Folder) return Fail(win::kErrorNotSameDevice);
  bool renamed = sameDrive && ::rename(from.host.c_str(), targetHost.c_str()) == 0;
  if (!renamed) {
    // errno is meaningful only if rename was called, which happens only on the same drive; so
    // sameDrive is tested first.
    if (sameDrive && errno != EXDEV) return Fail(ErrorOf(errno));
    if (from.kind == ResolvedPath::Folder) return Fail(win::kErrorNotSameDevice);
    // Across host file systems a file moves by copy and delete, as MoveFile does across drives.
    const FileRecord record = RecordOf(from);
    if (!CopyHostFile(from, to)) return false;
    ::unlink(from.host.c_str());
    // The source may have had no stored record; storing it under the old key lets the Rename below
    // carry it to the new one.
    store->Put(from.key, record);
    MirrorWriteTime(-1, targetHost, record.times.lastWrite);
  }
  if (from.kind == ResolvedPath::Folder) {
    // Known folders at or below the moved one would still point to the old host path, so the whole
    // map is dropped and fills again as paths are resolved.
    std::lock_guard<std::mutex> lock(knownMutex);
    knownFolders.clear();
  }
  store->Rename(from.key, targetKey);
  names.Removed(from.hostParent, from.name);
  // A change of case stays in the source's folder.
  names.Added(to.kind == ResolvedPath::Missing ? to.hostParent : from.hostParent, targetName);
  return true;
}

bool CEmulatedFileSystem::DeleteFile(const std::string& path) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  if (entry.kind == ResolvedPath::Folder) return Fail(win::kErrorAccessDenied);
  if (RecordOf(entry).attributes & win::kFileAttributeReadonly)
    return Fail(win::kErrorAccessDenied);
  // Even a handle open for reading blocks the deletion.
  if (store->IsOpen(entry.key)) return Fail(win::kErrorSharingViolation);
  // The host goes first: if it refuses, the record and the cached name stay valid.
  if (::unlink(entry.host.c_str()) != 0) return Fail(ErrorOf(errno));
  store->Erase(entry.key);
  names.Removed(entry.hostParent, entry.name);
  return true;
}

bool CEmulatedFileSystem::Exists(const std::string& path) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  // A search finds entries of a folder: neither a root nor a name with a trailing backslash.
  if (entry.path.IsRoot() || entry.path.trailingSeparator) return Fail(win::kErrorFileNotFound);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  return true;
}

uint32_t CEmulatedFileSystem::GetAttributes(const std::string& path) {
  ResolvedPath entry;
  uint32_t code = Lookup(path, &entry);
  // Each check runs only while no error is set, so the first failure is the one reported.
  if (code == win::kErrorSuccess && !entry.parentExists) code = win::kErrorPathNotFound;
  if (code == win::kErrorSuccess && entry.kind == ResolvedPath::Missing)
    code = win::kErrorFileNotFound;
  if (code != win::kErrorSuccess) {
    lastError = code;
    return win::kInvalidFileAttributes;
  }
  uint32_t attributes = RecordOf(entry).attributes;
  // The directory bit is added here and not stored. A file without attributes reads as "normal",
  // so 0 is never returned.
  if (entry.kind == ResolvedPath::Folder) {
    attributes |= win::kFileAttributeDirectory;
  } else if (attributes == 0) {
    attributes = win::kFileAttributeNormal;
  }
  return attributes;
}

bool CEmulatedFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  FileRecord record = RecordOf(entry);
  // Replaces the whole set instead of adding to it. The times in the record are carried over, and
  // the host file's mode is not changed.
  record.attributes = attributes & kSettableAttributes;
  store->Put(entry.key, record);
  return true;
}

bool CEmulatedFileSystem::GetTimes(const std::string& path, FileTimes* times) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  *times = RecordOf(entry).times;
  return true;
}

bool CEmulatedFileSystem::SetTimes(const std::string& path, const FileTimes& times) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  FileRecord record = RecordOf(entry);
  if (times.creation != 0) record.times.creation = times.creation;
  if (times.lastAccess != 0) record.times.lastAccess = times.lastAccess;
  if (times.lastWrite != 0) record.times.lastWrite = times.lastWrite;
  store->Put(entry.key, record);
  // With no handle whose close could do it, the write time is mirrored at once. Creation and
  // access times live only in the record.
  if (times.lastWrite != 0) MirrorWriteTime(-1, entry.host, record.times.lastWrite);
  return true;
}

bool CEmulatedFileSystem::CreateDirectory(const std::string& path) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  // Tested before existence, so a root gives "access denied" instead of "already exists".
  if (entry.path.IsRoot()) return Fail(win::kErrorAccessDenied);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind != ResolvedPath::Missing) return Fail(win::kErrorAlreadyExists);
  if (::mkdir(entry.host.c_str(), 0777) != 0) return Fail(ErrorOf(errno));
  const FileTime now = store->Now();
  NoteCreated(entry, FileRecord{0, {now, now, now}});
  return true;
}

bool CEmulatedFileSystem::GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) {
  char letter = 0;
  // An empty root or a lone separator means the current drive.
  if (root.empty() || root == "\\" || root == "/") {
    std::lock_guard<std::mutex> lock(currentMutex);
    letter = current.drive;
  } else if (root.size() == 3 && root[1] == ':' && (root[2] == '\\' || root[2] == '/') &&
             ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'))) {
    // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43).
    letter = static_cast<char>(root[0] & ~0x20);
  } else {
    // The call takes the root folder of a drive and nothing else.
    return Fail(win::kErrorInvalidName);
  }
  const auto drive = drives.find(letter);
  if (drive == drives.end()) return Fail(win::kErrorPathNotFound);
  if (drive->second.host.empty()) return Fail(win::kErrorNotReady);
  constexpr uint32_t kBytesPerSector = 512;
  constexpr uint32_t kSectorsPerCluster = 8;
  // A cluster is 512 * 8 = 4096 bytes and the division rounds down: 10000 free bytes give 2
  // clusters.
  const uint64_t clusters = drive->second.freeBytes / (kBytesPerSector * kSectorsPerCluster);
  // The counts are 32 bits wide; larger disks report the largest count.
  const uint32_t reported =
      clusters > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(clusters);
  space->bytesPerSector = kBytesPerSector;
  space->sectorsPerCluster = kSectorsPerCluster;
  space->freeClusters = reported;
  space->totalClusters = reported;
  return true;
}

std::string CEmulatedFileSystem::CurrentDirectory() {
  std::lock_guard<std::mutex> lock(currentMutex);
  return current.FolderOf(current.drive);
}

bool CEmulatedFileSystem::SetCurrentDirectory(const std::string& path) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Missing) return Fail(win::kErrorFileNotFound);
  if (entry.kind == ResolvedPath::File) return Fail(win::kErrorDirectory);
  // Locked only after the path is resolved: ResolveEntry takes this same mutex, which is not
  // recursive, and would deadlock.
  std::lock_guard<std::mutex> lock(currentMutex);
  // Only this drive's folder changes; other drives keep theirs.
  current.folders[static_cast<size_t>(entry.path.drive - 'A')] = entry.path.Text();
  current.drive = entry.path.drive;
  return true;
}

std::optional<std::string> CEmulatedFileSystem::ReadWholeFile(const std::string& path) {
  uint32_t error = win::kErrorSuccess;
  std::unique_ptr<IFile> file = Open(path, FileAccess::Read, &error);
  // An empty file gives an empty string, so nullopt means the open failed; Open has then set the
  // last error.
  if (file == nullptr) return std::nullopt;
  std::string content;
  char buffer[65536];
  for (size_t got; (got = file->Read(buffer, sizeof buffer)) > 0;) content.append(buffer, got);
  return content;
}

bool CEmulatedFileSystem::WriteWholeFile(const std::string& path, const std::string& content) {
  ResolvedPath entry;
  const uint32_t code = Lookup(path, &entry);
  if (code != win::kErrorSuccess) return Fail(code);
  if (!entry.parentExists) return Fail(win::kErrorPathNotFound);
  if (entry.kind == ResolvedPath::Folder) return Fail(win::kErrorAccessDenied);
  // Rewriting keeps a hidden or system file what it was; only read-only refuses.
  if (entry.kind == ResolvedPath::File &&
      (RecordOf(entry).attributes & win::kFileAttributeReadonly))
    return Fail(win::kErrorAccessDenied);
  uint32_t error = win::kErrorSuccess;
  FileRecord record;
  if (entry.kind == ResolvedPath::File) record = RecordOf(entry);
  // As in OpenEntry, the entry is taken before O_TRUNC can empty the file.
  if (!store->TryOpen(entry.key, true)) return Fail(win::kErrorSharingViolation);
  const int fd = ::open(entry.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = ErrorOf(errno);
  } else {
    for (size_t done = 0; done < content.size();) {
      const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        error = ErrorOf(errno);
        break;
      }
      done += static_cast<size_t>(put);
    }
  }
  const FileTime now = store->Now();
  // Once the host file is open it has been created or truncated, so the record is updated even if
  // a write failed; the error is returned only at the end.
  if (fd >= 0) {
    if (entry.kind == ResolvedPath::Missing) {
      NoteCreated(entry, FileRecord{win::kFileAttributeArchive, {now, now, now}});
    } else {
      record.attributes |= win::kFileAttributeArchive;
      record.times.lastAccess = now;
      record.times.lastWrite = now;
      store->Put(entry.key, record);
    }
    // Done after the last write and before the close, so the host shows the recorded time.
    MirrorWriteTime(fd, "", now);
    ::close(fd);
  }
  // Reached with or without a host file, so the entry is released on both paths.
  store->Close(entry.key, true);
  if (error != win::kErrorSuccess) return Fail(error);
  return true;
}

}  // namespace setup::emulated
