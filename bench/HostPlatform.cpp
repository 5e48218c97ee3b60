/*
 * Serves file requests with direct POSIX calls and keeps no model of a machine in between. One
 * object is at once the platform, its file system and its system services, and the accessors for
 * the other services abort. Open hands out file objects that each own one descriptor, while a few
 * calls give fixed answers without asking the host. Time stamps are converted between 100 ns units
 * and Unix time.
 */
#include "HostPlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/WinConstants.h"

namespace bench {
namespace {

using namespace setup;

// 1970-01-01 in 100 ns units since 1601: 11,644,473,600 seconds times 10,000,000.
constexpr int64_t kUnixEpochIn100ns = 116444736000000000;

class CHostFile : public IFile {
 public:
  explicit CHostFile(int fd) : fd(fd) {}
  ~CHostFile() override { ::close(fd); }
  // Repeats short reads until size bytes have arrived, so a smaller count means that the file
  // ended or a read failed.
  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  // Whatever stops a write is recorded as a full disk; the count returned covers the bytes written
  // before it.
  size_t Write(const void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, size - done);
      if (n <= 0) {
        error = win::kErrorDiskFull;
        break;
      }
      done += static_cast<size_t>(n);
    }
    return done;
  }
  bool Seek(int64_t offset) override { return ::lseek(fd, offset, SEEK_SET) >= 0; }
  int64_t Size() override {
    struct stat s;
    return ::fstat(fd, &s) == 0 ? s.st_size : -1;
  }
  bool SetTimes(const FileTimes& times) override {
    // Entry 0 is the access time and entry 1 the modification time; UTIME_OMIT leaves a stamp
    // unchanged, so a zero lastWrite alters nothing.
    timespec t[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (times.lastWrite != 0) {
      int64_t units = static_cast<int64_t>(times.lastWrite) - kUnixEpochIn100ns;
      // For example, 15,000,000 units past the epoch give 1 s and 5,000,000 * 100 = 500,000,000
      // ns.
      t[1] = {static_cast<time_t>(units / 10000000), static_cast<long>(units % 10000000 * 100)};
    }
    return ::futimens(fd, t) == 0;
  }
  uint32_t LastError() const override { return error; }

 private:
  int fd;
  uint32_t error = 0;
};

// The two service bases are inherited privately, so callers reach them through Files() and
// System(), whose references live only as long as this object.
class CHostPlatform : public IPlatform, IFileSystem, ISystem {
 public:
  IFileSystem& Files() override { return *this; }
  IPaths& Paths() override { std::abort(); }
  IProfile& Profile() override { std::abort(); }
  IRegistry& Registry() override { std::abort(); }
  ISystem& System() override { return *this; }
  IShell& Shell() override { std::abort(); }
  IPower& Power() override { std::abort(); }

  std::unique_ptr<IFile> Open(const std::string& path, FileAccess access,
                              uint32_t* error) override {
    int flags = access == FileAccess::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    // The error is written only on failure: ENOENT becomes "path not found", and other causes
    // become "access denied".
    if (fd < 0) {
      *error = errno == ENOENT ? win::kErrorPathNotFound : win::kErrorAccessDenied;
      return nullptr;
    }
    return std::make_unique<CHostFile>(fd);
  }
  bool CopyFile(const std::string&, const std::string&, bool) override { return false; }
  bool MoveFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  bool Exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }
  uint32_t GetAttributes(const std::string&) override { return win::kFileAttributeNormal; }
  bool SetAttributes(const std::string&, uint32_t) override { return true; }
  bool GetTimes(const std::string&, FileTimes*) override { return false; }
  bool SetTimes(const std::string& path, const FileTimes& times) override {
    timespec t[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (times.lastWrite != 0) {
      int64_t units = static_cast<int64_t>(times.lastWrite) - kUnixEpochIn100ns;
      t[1] = {static_cast<time_t>(units / 10000000), static_cast<long>(units % 10000000 * 100)};
    }
    return ::utimensat(AT_FDCWD, path.c_str(), t, 0) == 0;
  }
  bool CreateDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0755) == 0;
  }
  bool GetDiskFreeSpace(const std::string&, DiskFreeSpace*) override { return false; }
  uint32_t LastError() const override { return 0; }

  uint16_t ProcessorArchitecture() override { return 0; }
  uint32_t PlatformId() override { return win::kVerPlatformWin32Nt; }
  bool SetThreadLocale(uint32_t) override { return true; }
  uint32_t ThreadLocale() override { return win::kLangEnglishUs; }
  // Returns at once, so requested pauses add nothing to a measured time.
  void Sleep(uint32_t) override {}
  FileTime CurrentTime() override {
    return static_cast<FileTime>(std::time(nullptr)) * 10000000 + kUnixEpochIn100ns;
  }
  bool LocalFieldsToFileTime(const LocalTimeFields& f, FileTime* result) override {
    std::tm tm = {};
    // std::tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    tm.tm_year = f.year - 1900, tm.tm_mon = f.month - 1, tm.tm_mday = f.day;
    tm.tm_hour = f.hour, tm.tm_min = f.minute, tm.tm_sec = f.second, tm.tm_isdst = -1;
    time_t t = std::mktime(&tm);
    // On failure the result is left untouched.
    if (t == static_cast<time_t>(-1)) return false;
    *result = static_cast<FileTime>(t) * 10000000 + kUnixEpochIn100ns;
    return true;
  }
  bool DosDateTimeToFileTime(uint16_t, uint16_t, FileTime*) override { return false; }
};

}  // namespace

std::unique_ptr<IPlatform> CreateHostPlatform() {
  return std::make_unique<CHostPlatform>();
}

}  // namespace bench
