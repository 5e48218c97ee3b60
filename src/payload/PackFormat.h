// The pack file: a 4-byte header word that readers skip, then records back to back until the
// end of the file. A record is a zero-terminated name of at most 79 bytes, a signed 32-bit data
// size, a date-time word and the data as it stands. Integers are little-endian.
//
// The one reader and writer of records: the extractor, the medium builder and its checks all go
// through these classes, so the format is written down once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace setup::pack {

constexpr size_t kHeaderSize = 4;
// The name buffer of the extractor, terminating zero included.
constexpr size_t kNameCapacity = 80;
constexpr size_t kWordsSize = 8;  // data size and date-time word
// What the medium builder writes into the header ("TPAK" in file order); readers ignore it.
constexpr uint32_t kBuilderTag = 0x4B415054;

// Date-time word: the bit positions of the MS-DOS date and time pair, date in the high half,
// except that the low five bits hold the seconds as they stand (not halved).
LocalTimeFields DecodeDateTime(uint32_t word);
// False when a field does not fit the word (years 1980 to 2107, seconds 0 to 31, ...).
bool EncodeDateTime(const LocalTimeFields& fields, uint32_t* word);

// Why the extractor refuses a name, or null when it takes it: an empty name, an absolute one,
// one with a drive or any other colon, or one that climbs out of the target folder with "..".
// The name is a path relative to the target folder; folder parts are allowed but not created.
const char* UnsafeNameReason(const std::string& name);

// Where a reader takes bytes from; a short count means the end (or a read error).
class IByteSource {
 public:
  virtual ~IByteSource() = default;
  virtual size_t Read(void* buffer, size_t size) = 0;
};

// Where a writer puts bytes; false when they could not all be written.
class IByteSink {
 public:
  virtual ~IByteSink() = default;
  virtual bool Write(const void* buffer, size_t size) = 0;
};

// Adapters for the platform's open file.
class CFileSource : public IByteSource {
 public:
  explicit CFileSource(IFile& file) : file(file) {}
  size_t Read(void* buffer, size_t size) override { return file.Read(buffer, size); }

 private:
  IFile& file;
};

class CFileSink : public IByteSink {
 public:
  explicit CFileSink(IFile& file) : file(file) {}
  bool Write(const void* buffer, size_t size) override { return file.Write(buffer, size) == size; }

 private:
  IFile& file;
};

enum class RecordStatus {
  record,       // name, size and time word complete
  end,          // the pack ended before a name's terminating zero (the normal end)
  truncated,    // the pack ended inside the data size or date-time word
  nameTooLong,  // no terminating zero within kNameCapacity bytes
  badSize,      // a negative data size
};

struct RecordHead {
  std::string name;
  int32_t dataSize = 0;
  uint32_t dateTime = 0;
  size_t nameBytes = 0;  // name bytes consumed, the terminating zero included when it came
};

enum class CopyStatus { done, sourceEnded, sinkFailed };

// Reads a pack from a source through a buffer of its own, so that the byte-wise name reads
// cost nothing and the data moves in large blocks.
class CPackReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  explicit CPackReader(IByteSource& source);
  CPackReader(const CPackReader&) = delete;
  CPackReader& operator=(const CPackReader&) = delete;

  // Reads the header word; false when the source ends first (*consumed says how far it got).
  bool ReadHeader(uint32_t* header, size_t* consumed);
  RecordStatus ReadRecordHead(RecordHead* head);
  // Moves size bytes of record data to the sink; *moved receives how many reached it.
  CopyStatus CopyData(uint64_t size, IByteSink& sink, uint64_t* moved);
  // Reads and drops size bytes; the count actually there.
  uint64_t SkipData(uint64_t size);
  // True when no byte is left.
  bool AtEnd();

 private:
  bool Fill();
  size_t ReadSome(void* out, size_t size);

  IByteSource& source;
  std::unique_ptr<unsigned char[]> buffer;
  size_t begin = 0;
  size_t end = 0;
  bool sourceEnded = false;
};

// Writes a pack to a sink.
class CPackWriter {
 public:
  explicit CPackWriter(IByteSink& sink) : sink(sink) {}

  bool WriteHeader(uint32_t header = kBuilderTag);
  // False for a name that the extractor would refuse (empty, too long, with a zero byte), or
  // when the sink fails.
  bool WriteRecordHead(const std::string& name, int32_t dataSize, uint32_t dateTime);
  bool WriteData(const void* data, size_t size) { return sink.Write(data, size); }

  // The bytes of a record's name, data size and date-time word.
  static std::string EncodeRecordHead(const std::string& name, int32_t dataSize, uint32_t dateTime);

 private:
  IByteSink& sink;
};

}  // namespace setup::pack
