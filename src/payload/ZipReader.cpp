/*
 * Reads zip entries through minizip, whose file access is replaced by callbacks onto a Stream
 * owned by the reader. A call such as Read enters minizip, which comes back through ReadFunc and
 * SeekFunc to the buffered Stream. The Stream keeps the first platform error, and Check uses it to
 * choose the exception when minizip reports failure. Callers go through Open, GoToFirstEntry,
 * OpenEntry, Read and Close in that order; GetEntryInfo needs a current entry.
 */
#include "payload/ZipReader.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/Exceptions.h"
#include "platform/WinConstants.h"

namespace setup {

// The archive file as minizip sees it: a position over the platform's open file, with one
// 16384-byte block buffered so that minizip's many small header reads cost no system call.
struct CZipReader::Stream {
  static constexpr size_t kBlock = 16384;

  IFileSystem* files = nullptr;
  std::unique_ptr<IFile> file;
  uint32_t error = 0;  // the first platform error, 0 when none
  uint64_t position = 0;
  int64_t size = -1;
  std::vector<unsigned char> block = std::vector<unsigned char>(kBlock);
  uint64_t blockStart = 0;
  size_t blockLength = 0;
  // Where the platform file really stands. SeekFunc changes only position, so ReadAt seeks when
  // the two differ and sequential reads need no seek.
  uint64_t filePosition = 0;

  void Fail(uint32_t code) {
    // The first error is kept because later ones may only follow from it. A code of 0 is replaced,
    // since 0 means no error here.
    if (error == 0) error = code != 0 ? code : win::kErrorInvalidData;
  }

  size_t ReadAt(void* out, size_t count) {
    if (filePosition != position) {
      if (!file->Seek(static_cast<int64_t>(position))) {
        Fail(file->LastError());
        return 0;
      }
      filePosition = position;
    }
    size_t n = file->Read(out, count);
    // A short count alone is just the end of the file.
    if (n < count && file->LastError() != 0) Fail(file->LastError());
    filePosition += n;
    return n;
  }

  size_t Read(void* out, size_t count) {
    auto* dest = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < count) {
      // Hostile headers send minizip past the end two bytes at a time; that costs no call.
      if (size >= 0 && position >= static_cast<uint64_t>(size)) break;
      // Example: with bytes 0 to 16383 buffered, a read of 10 at 16380 copies 4 here, refills the
      // block at 16384 and copies the other 6 on the next turn.
      if (position >= blockStart && position < blockStart + blockLength) {
        size_t offset = static_cast<size_t>(position - blockStart);
        size_t n = std::min(count - done, blockLength - offset);
        std::memcpy(dest + done, block.data() + offset, n);
        done += n;
        position += n;
        continue;
      }
      // Large requests go straight into the caller's memory and leave the block as it was. One
      // read is enough, as a short count means the end or an error.
      if (count - done >= kBlock) {
        size_t n = ReadAt(dest + done, count - done);
        done += n;
        position += n;
        break;
      }
      blockStart = position;
      blockLength = ReadAt(block.data(), kBlock);
      if (blockLength == 0) break;
    }
    return done;
  }
};

namespace {

using Stream = CZipReader::Stream;

voidpf ZCALLBACK OpenFunc(voidpf opaque, const void* filename, int mode) {
  auto* s = static_cast<Stream*>(opaque);
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  uint32_t error = 0;
  s->file = s->files->Open(static_cast<const char*>(filename), FileAccess::Read, &error);
  if (!s->file) {
    s->Fail(error);
    return nullptr;
  }
  s->size = s->file->Size();
  return s;
}

uLong ZCALLBACK ReadFunc(voidpf, voidpf stream, void* buf, uLong size) {
  return static_cast<uLong>(static_cast<Stream*>(stream)->Read(buf, size));
}

uLong ZCALLBACK WriteFunc(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T ZCALLBACK TellFunc(voidpf, voidpf stream) {
  return static_cast<Stream*>(stream)->position;
}

long ZCALLBACK SeekFunc(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Stream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      if (s->size < 0) return -1;
      base = static_cast<uint64_t>(s->size);
      break;
    default:
      return -1;
  }
  // A target past the end is accepted; with a known size, Read then returns 0 there.
  s->position = base + offset;
  return 0;
}

int ZCALLBACK CloseFunc(voidpf, voidpf stream) {
  // Only the file is released. The Stream stays with CZipReader, so Check can still read its error
  // after minizip has closed the file.
  static_cast<Stream*>(stream)->file.reset();
  return 0;
}

int ZCALLBACK ErrorFunc(voidpf, voidpf stream) {
  return static_cast<Stream*>(stream)->error != 0 ? 1 : 0;
}

}  // namespace

CZipReader::CZipReader(IFileSystem& files) : files(files) {}

CZipReader::~CZipReader() {
  // Results are dropped here, because throwing while another exception unwinds would end the
  // program. The archive is closed before the stream member goes, as CloseFunc still uses it.
  if (archive == nullptr) return;
  if (entryOpen) unzCloseCurrentFile(archive);
  unzClose(archive);
}

void CZipReader::Check(int result) {
  if (result == UNZ_OK) return;
  if (stream && stream->error != 0) {
    throw CFileException(CFileException::CauseFromOsError(stream->error), stream->error, path);
  }
  throw CZipException(result);
}

void CZipReader::Open(const std::string& archivePath) {
  path = archivePath;
  stream = std::make_unique<Stream>();
  stream->files = &files;
  zlib_filefunc64_def functions = {};
  functions.zopen64_file = OpenFunc;
  functions.zread_file = ReadFunc;
  functions.zwrite_file = WriteFunc;
  functions.ztell64_file = TellFunc;
  functions.zseek64_file = SeekFunc;
  functions.zclose_file = CloseFunc;
  functions.zerror_file = ErrorFunc;
  functions.opaque = stream.get();
  archive = unzOpen2_64(path.c_str(), &functions);
  // A null archive brings no result code, so a general one is passed; Check prefers the stream's
  // error, such as a failed open.
  if (archive == nullptr) Check(UNZ_BADZIPFILE);
}

void CZipReader::GoToFirstEntry() {
  Check(unzGoToFirstFile(archive));
}

ZipEntryInfo CZipReader::GetEntryInfo() {
  unz_file_info64 info = {};
  Check(unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0));
  // The first call yields only the length. The extra byte leaves room for minizip's terminator and
  // keeps the buffer non-empty for an empty name.
  std::vector<char> name(info.size_filename + 1);
  Check(unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()),
                                nullptr, 0, nullptr, 0));
  ZipEntryInfo entry;
  entry.uncompressedSize = info.uncompressed_size;
  entry.name = std::string(name.data(), info.size_filename);
  // The date is the high half: 0x586F53C5 gives date 0x586F and time 0x53C5.
  entry.dosDate = static_cast<uint16_t>(info.dosDate >> 16);
  entry.dosTime = static_cast<uint16_t>(info.dosDate & 0xFFFF);
  entry.externalAttributes = static_cast<uint32_t>(info.external_fa);
  return entry;
}

void CZipReader::OpenEntry() {
  Check(unzOpenCurrentFile(archive));
  entryOpen = true;
}

size_t CZipReader::Read(void* buffer, size_t size) {
  int n = unzReadCurrentFile(archive, buffer, static_cast<unsigned>(size));
  if (n < 0) Check(n);
  return static_cast<size_t>(n);
}

void CZipReader::Close() {
  if (archive == nullptr) return;
  void* a = archive;
  // Cleared before Check can throw, so the destructor does not close the archive again. A CRC
  // mismatch is raised only after unzClose has run.
  archive = nullptr;
  int result = UNZ_OK;
  if (entryOpen) {
    entryOpen = false;
    result = unzCloseCurrentFile(a);
  }
  unzClose(a);
  Check(result);
}

}  // namespace setup
