/*
 * Turns file errors into something to show: a Win32 code is first reduced to a cause, and the
 * cause later selects a sentence around the file name. The original code stays in osError, so the
 * reduction loses nothing.
 */
#include "framework/Exceptions.h"

#include "platform/WinConstants.h"

namespace setup {

CFileException::Cause CFileException::CauseFromOsError(uint32_t osError) {
  // Several codes share a cause: an existing file counts as accessDenied, just like a refused
  // access. Codes not listed become genericException, and causes such as badSeek or endOfFile
  // never come from this mapping.
  switch (osError) {
    case win::kErrorSuccess:
      return none;
    case win::kErrorFileNotFound:
      return fileNotFound;
    case win::kErrorPathNotFound:
    case win::kErrorInvalidName:
    case win::kErrorBadPathname:
      return badPath;
    case win::kErrorAccessDenied:
    case win::kErrorFileExists:
    case win::kErrorAlreadyExists:
      return accessDenied;
    case win::kErrorInvalidHandle:
      return invalidFile;
    case win::kErrorSharingViolation:
      return sharingViolation;
    case win::kErrorDiskFull:
      return diskFull;
    default:
      return genericException;
  }
}

std::string CFileException::GetErrorMessage() const {
  const std::string& f = fileName;
  switch (cause) {
    case fileNotFound:
      return f + " was not found.";
    case badPath:
      return f + " contains an invalid path.";
    case tooManyOpenFiles:
      return f + " could not be opened because there are too many open files.";
    case accessDenied:
      return "Access to " + f + " was denied.";
    case invalidFile:
      return "An unsupported operation was attempted on " + f + ".";
    case directoryFull:
      return f + " could not be created because the directory is full.";
    case badSeek:
      return "Seeking in " + f + " failed.";
    case hardIO:
      return "A hardware I/O error was reported while accessing " + f + ".";
    case sharingViolation:
      return "A sharing violation occurred while accessing " + f + ".";
    case lockViolation:
      return "A locking violation occurred while accessing " + f + ".";
    case diskFull:
      return "Disk full while accessing " + f + ".";
    case endOfFile:
      return "An attempt was made to access " + f + " past its end.";
    // These causes have no sentence of their own and leave the switch for the general one below.
    // With no default label, a compiler can warn when a new cause is not handled here.
    case none:
    case removeCurrentDir:
    case genericException:
      break;
  }
  return "An unexpected error occurred while accessing " + f + ".";
}

}  // namespace setup
