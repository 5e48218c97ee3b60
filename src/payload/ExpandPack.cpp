#include "payload/ExpandPack.h"

#include <algorithm>
#include <cstdint>

#include "payload/PackFormat.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "setup/SetupState.h"

namespace setup {
namespace {

// The counters are 32-bit; a payload that would overflow them has already been refused when
// the volumes were measured, so saturating only keeps a hostile pack from wrapping them.
void Add(int32_t* counter, uint64_t amount) {
  uint64_t sum = static_cast<uint64_t>(std::max<int32_t>(*counter, 0)) + amount;
  *counter = static_cast<int32_t>(std::min<uint64_t>(sum, INT32_MAX));
}

int ProgressPosition(const SetupState& state) {
  if (state.payloadTotal <= 0) return 0;
  double position = static_cast<double>(state.packDataBytes) / state.payloadTotal * 400;
  return static_cast<int>(std::min(position, 500.0));
}

// The local-time conversion of date-time words, each distinct word converted once: a medium
// built in one go stamps most of its files with a handful of words, and on Win32 every
// conversion asks the system for the zone's rules. A word the system cannot represent is
// remembered as such. The table is small and fixed, so memory does not grow with the pack;
// a word that meets another in its slot is converted again, with the same result.
class CTimeCache {
 public:
  bool Convert(uint32_t word, FileTime* result) {
    Slot& slot = slots[(word * 0x9E3779B1u) >> (32 - kSlotBits)];
    if (!slot.used || slot.word != word) {
      slot.used = true;
      slot.word = word;
      slot.time = 0;
      slot.ok = Os().System().LocalFieldsToFileTime(pack::DecodeDateTime(word), &slot.time);
    }
    *result = slot.time;
    return slot.ok;
  }

 private:
  static constexpr int kSlotBits = 6;
  struct Slot {
    bool used = false;
    bool ok = false;
    uint32_t word = 0;
    FileTime time = 0;
  };
  Slot slots[1 << kSlotBits];
};

// Replaces the modification time of the file just written with the record's local time;
// creation time, access time and attributes keep their values. Set on the open file, it
// costs no second open of the file by name. A time the system cannot represent leaves the
// written one.
void RestoreTime(IFile& file, uint32_t dateTime, CTimeCache& times) {
  FileTimes fileTimes;
  if (!times.Convert(dateTime, &fileTimes.lastWrite)) return;
  file.SetTimes(fileTimes);
}

// Expands the records of an open pack; returns when the pack ends or must be stopped.
void ExpandRecords(pack::CPackReader& reader, const std::string& targetDir, IPackOutput& output) {
  SetupState& state = State();
  pack::RecordHead head;
  CTimeCache times;
  while (!output.StopRequested()) {
    pack::RecordStatus status = reader.ReadRecordHead(&head);
    // Name bytes count as they are read, even those of a name the pack ends in.
    Add(&state.packOverheadBytes, head.nameBytes);
    if (status != pack::RecordStatus::record) return;
    if (pack::UnsafeNameReason(head.name) != nullptr) return;
    std::string path = targetDir + head.name;
    if (path.size() >= win::kMaxPath) return;

    uint32_t error = 0;
    std::unique_ptr<IFile> file = Os().Files().Open(path, FileAccess::Write, &error);
    if (!file) return;
    output.SetFileText(path);

    pack::CFileSink sink(*file);
    uint64_t moved = 0;
    pack::CopyStatus copied = reader.CopyData(static_cast<uint64_t>(head.dataSize), sink, &moved);
    if (copied == pack::CopyStatus::done) RestoreTime(*file, head.dateTime, times);
    file.reset();
    if (copied != pack::CopyStatus::done) return;

    Add(&state.packOverheadBytes, pack::kWordsSize);
    Add(&state.packDataBytes, static_cast<uint64_t>(head.dataSize));
    output.SetProgress(ProgressPosition(state));

    if (static_cast<int64_t>(state.packDataBytes) + state.packOverheadBytes == state.payloadTotal) {
      output.RunPostInstall();
    }
  }
}

}  // namespace

bool ExpandPack(const std::string& packPath, const std::string& targetDir, IPackOutput& output) {
  uint32_t error = 0;
  std::unique_ptr<IFile> packFile = Os().Files().Open(packPath, FileAccess::Read, &error);
  if (!packFile) return true;
  {
    pack::CFileSource source(*packFile);
    pack::CPackReader reader(source);
    uint32_t header = 0;
    size_t consumed = 0;
    bool complete = reader.ReadHeader(&header, &consumed);
    Add(&State().packOverheadBytes, consumed);
    output.SetStepText("Extracting files...");
    if (complete) ExpandRecords(reader, targetDir, output);
  }
  packFile.reset();
  Os().Files().DeleteFile(packPath);
  return true;
}

}  // namespace setup
