/*
 * Parses and builds pack records over abstract byte sources and sinks. Reading goes through one
 * buffer: the bytes from begin to end are fetched but not yet consumed, and a refill happens when
 * the two meet. The reader does not track where it is within a record, so the caller must take the
 * header first, then for each record its head and exactly dataSize bytes through CopyData or
 * SkipData. The writer leaves the same order to its caller.
 */
#include "payload/PackFormat.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace setup::pack {

LocalTimeFields DecodeDateTime(uint32_t word) {
  LocalTimeFields f;
  // Example: 0x586F53C5 splits into 44, 3, 15, 10, 30 and 5, that is 2024-03-15 10:30:05. Nothing
  // is validated, so a zero word yields month 0 and day 0.
  f.year = static_cast<int>(word >> 25) + 1980;
  f.month = static_cast<int>((word >> 21) & 0x0F);
  f.day = static_cast<int>((word >> 16) & 0x1F);
  f.hour = static_cast<int>((word >> 11) & 0x1F);
  f.minute = static_cast<int>((word >> 5) & 0x3F);
  f.second = static_cast<int>(word & 0x1F);
  return f;
}

bool EncodeDateTime(const LocalTimeFields& f, uint32_t* word) {
  // The limits are the widths of the bit fields, not the calendar, so whatever DecodeDateTime
  // returns encodes back to the same word. A larger value would spill into the neighbouring field.
  if (f.year < 1980 || f.year > 2107 || f.month < 0 || f.month > 15 || f.day < 0 || f.day > 31 ||
      f.hour < 0 || f.hour > 31 || f.minute < 0 || f.minute > 63 || f.second < 0 || f.second > 31) {
    return false;
  }
  *word = static_cast<uint32_t>(f.year - 1980) << 25 | static_cast<uint32_t>(f.month) << 21 |
          static_cast<uint32_t>(f.day) << 16 | static_cast<uint32_t>(f.hour) << 11 |
          static_cast<uint32_t>(f.minute) << 5 | static_cast<uint32_t>(f.second);
  return true;
}

const char* UnsafeNameReason(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name[0] == '\\' || name[0] == '/') return "the name is an absolute path";
  if (name.find(':') != std::string::npos) return "the name holds a drive or a colon";
  // Checked at each climb, not just at the end: "a\..\b" runs 1, 0, 1 and passes, while "..\a"
  // would end at 0 but is refused at -1.
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("\\/", start);
    if (stop == std::string::npos) stop = name.size();
    std::string_view part(name.data() + start, stop - start);
    // Windows drops trailing dots and blanks of a component, so a component of dots and blanks
    // other than "." may climb as ".." does.
    bool dotsOnly = part.find_first_not_of(". ") == std::string_view::npos;
    if (dotsOnly && part.find('.') != std::string_view::npos && part != ".") {
      if (--depth < 0) return "the name climbs out of the target folder";
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = stop + 1;
  }
  return nullptr;
}

CPackReader::CPackReader(IByteSource& source)
    : source(source), buffer(new unsigned char[kBufferSize]) {}

bool CPackReader::Fill() {
  if (sourceEnded) return false;
  begin = 0;
  end = source.Read(buffer.get(), kBufferSize);
  // A short read is final: the source is not asked again, yet the bytes it gave are still served.
  if (end < kBufferSize) sourceEnded = true;
  return end > 0;
}

size_t CPackReader::ReadSome(void* out, size_t size) {
  auto* dest = static_cast<unsigned char*>(out);
  size_t done = 0;
  while (done < size) {
    if (begin == end && !Fill()) break;
    size_t n = std::min(size - done, end - begin);
    std::memcpy(dest + done, buffer.get() + begin, n);
    begin += n;
    done += n;
  }
  return done;
}

bool CPackReader::AtEnd() {
  return begin == end && !Fill();
}

bool CPackReader::ReadHeader(uint32_t* header, size_t* consumed) {
  unsigned char b[kHeaderSize] = {};
  *consumed = ReadSome(b, sizeof b);
  *header = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return *consumed == kHeaderSize;
}

RecordStatus CPackReader::ReadRecordHead(RecordHead* head) {
  head->name.clear();
  head->nameBytes = 0;
  head->dataSize = 0;
  head->dateTime = 0;
  for (;;) {
    // A cut inside a name also returns end; nameBytes is 0 only when the pack stopped between
    // records.
    if (begin == end && !Fill()) return RecordStatus::end;
    char c = static_cast<char>(buffer[begin++]);
    ++head->nameBytes;
    if (c == '\0') break;
    // Tested after the zero, so a terminator as the 80th byte still completes a 79-byte name; any
    // other 80th byte is counted but not stored.
    if (head->nameBytes == kNameCapacity) return RecordStatus::nameTooLong;
    head->name.push_back(c);
  }
  unsigned char w[kWordsSize];
  if (ReadSome(w, sizeof w) < sizeof w) return RecordStatus::truncated;
  uint32_t size = w[0] | w[1] << 8 | w[2] << 16 | static_cast<uint32_t>(w[3]) << 24;
  head->dataSize = static_cast<int32_t>(size);
  head->dateTime = w[4] | w[5] << 8 | w[6] << 16 | static_cast<uint32_t>(w[7]) << 24;
  return head->dataSize < 0 ? RecordStatus::badSize : RecordStatus::record;
}

CopyStatus CPackReader::CopyData(uint64_t size, IByteSink& sink, uint64_t* moved) {
  *moved = 0;
  while (*moved < size) {
    if (begin == end && !Fill()) return CopyStatus::sourceEnded;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size - *moved, end - begin));
    // The counters advance only once the sink accepts the block, so on sinkFailed *moved leaves
    // out the refused block, even if part of it was written.
    if (!sink.Write(buffer.get() + begin, n)) return CopyStatus::sinkFailed;
    begin += n;
    *moved += n;
  }
  return CopyStatus::done;
}

uint64_t CPackReader::SkipData(uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    if (begin == end && !Fill()) break;
    size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, end - begin));
    begin += n;
    done += n;
  }
  return done;
}

bool CPackWriter::WriteHeader(uint32_t header) {
  unsigned char b[kHeaderSize] = {
      static_cast<unsigned char>(header), static_cast<unsigned char>(header >> 8),
      static_cast<unsigned char>(header >> 16), static_cast<unsigned char>(header >> 24)};
  return sink.Write(b, sizeof b);
}

std::string CPackWriter::EncodeRecordHead(const std::string& name, int32_t dataSize,
                                          uint32_t dateTime) {
  std::string out = name;
  out.push_back('\0');
  auto put = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(dataSize));
  put(dateTime);
  return out;
}

bool CPackWriter::WriteRecordHead(const std::string& name, int32_t dataSize, uint32_t dateTime) {
  // A zero inside the name would make a reader end it early and take the rest for size and time.
  if (name.size() >= kNameCapacity || name.find('\0') != std::string::npos ||
      UnsafeNameReason(name) != nullptr || dataSize < 0) {
    return false;
  }
  std::string bytes = EncodeRecordHead(name, dataSize, dateTime);
  return sink.Write(bytes.data(), bytes.size());
}

}  // namespace setup::pack
