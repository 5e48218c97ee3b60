// A pack file of any bytes: read record by record from memory, each record's data moved or
// skipped in turn; then expanded by ExpandPack on the emulated machine into an empty folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "payload/ExpandPack.h"
#include "payload/PackFormat.h"
#include "setup/SetupState.h"
#include "tests/fuzz/FuzzMachine.h"

namespace {

using namespace setup;

// The input in the small, uneven pieces of a source that returns short reads.
class CMemorySource : public pack::IByteSource {
 public:
  CMemorySource(const uint8_t* data, size_t size) : data(data), size(size) {}
  size_t Read(void* buffer, size_t wanted) override {
    const size_t n = std::min({wanted, size - position, size_t{7} + position % 5000});
    std::memcpy(buffer, data + position, n);
    position += n;
    return n;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

class CCountingSink : public pack::IByteSink {
 public:
  bool Write(const void*, size_t count) override {
    bytes += count;
    return true;
  }
  uint64_t bytes = 0;
};

class CNoOutput : public IPackOutput {
 public:
  void SetStepText(const std::string&) override {}
  void SetFileText(const std::string&) override {}
  void SetProgress(int position) override {
    if (position < 0 || position > 500) {
      fprintf(stderr, "progress %d\n", position);
      abort();
    }
  }
  void RunPostInstall() override {}
};

void ReadInMemory(const uint8_t* data, size_t size) {
  CMemorySource source(data, size);
  pack::CPackReader reader(source);
  uint32_t header = 0;
  size_t consumed = 0;
  if (!reader.ReadHeader(&header, &consumed)) return;
  pack::RecordHead head;
  for (bool copy = true; reader.ReadRecordHead(&head) == pack::RecordStatus::record; copy = !copy) {
    pack::UnsafeNameReason(head.name);
    const LocalTimeFields fields = pack::DecodeDateTime(head.dateTime);
    uint32_t word = 0;
    if (pack::EncodeDateTime(fields, &word) && word != head.dateTime) {
      fprintf(stderr, "date-time word %08x decodes and encodes as %08x\n", head.dateTime, word);
      abort();
    }
    const uint64_t dataSize = static_cast<uint64_t>(head.dataSize);
    if (copy) {
      CCountingSink sink;
      uint64_t moved = 0;
      if (reader.CopyData(dataSize, sink, &moved) != pack::CopyStatus::done) break;
      if (moved != dataSize || sink.bytes != dataSize) abort();
    } else if (reader.SkipData(dataSize) != dataSize) {
      break;
    }
  }
  reader.AtEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadInMemory(data, size);

  // On disk, every record costs a file: the expansion sees the input's first kOnDisk bytes,
  // a pack cut short as the reader sees one, and the later records would take the same paths.
  constexpr size_t kOnDisk = 256;
  const size_t onDisk = std::min(size, kOnDisk);
  fuzz::CFuzzMachine& machine = fuzz::CFuzzMachine::Get();
  machine.EmptyFolder("C:\\Target");
  machine.WriteFile("C:\\Pack\\in.pak", data, onDisk);
  ResetState();
  State().payloadTotal = static_cast<int32_t>(onDisk);
  CNoOutput output;
  ExpandPack("C:\\Pack\\in.pak", "C:\\Target\\", output);
  return 0;
}
