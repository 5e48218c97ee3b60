// The only errors the setup raises: those of the file object and of the zip reader. They
// travel up to the framework's message dispatch, which reports them in a message box with the
// stop icon (ReportError) and lets the window live on.
#pragma once

#include <cstdint>
#include <string>

namespace setup {

class CException {
 public:
  virtual ~CException() = default;
  // The text the user is shown.
  virtual std::string GetErrorMessage() const = 0;
};

// A file could not be opened, read or written. The message names the file.
class CFileException : public CException {
 public:
  enum Cause {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException(Cause cause, uint32_t osError, std::string fileName)
      : cause(cause), osError(osError), fileName(std::move(fileName)) {}

  // The cause that matches a Win32 error code.
  static Cause CauseFromOsError(uint32_t osError);

  std::string GetErrorMessage() const override;

  Cause cause;
  uint32_t osError;
  std::string fileName;
};

// Any other failure of the zip reader (not a zip archive, no entry, unsupported method, data
// or CRC error).
class CZipException : public CException {
 public:
  explicit CZipException(int zipError) : zipError(zipError) {}
  std::string GetErrorMessage() const override { return "Internal application error."; }
  int zipError;
};

}  // namespace setup
