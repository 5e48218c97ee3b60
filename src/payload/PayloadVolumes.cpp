#include "payload/PayloadVolumes.h"

#include <cstdint>
#include <memory>

#include "payload/PackFormat.h"
#include "payload/ZipReader.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"

namespace setup {

CDamagedVolumeException::CDamagedVolumeException(std::string volumePath, std::string reason)
    : CFileException(invalidFile, win::kErrorInvalidData, std::move(volumePath)),
      reason(std::move(reason)) {}

std::string CDamagedVolumeException::GetErrorMessage() const {
  return fileName + " is damaged: " + reason + ".";
}

// The pack lands in tempDir under the entry's name, and no folder is created there.
const char* PackNameProblem(const std::string& name) {
  if (name.empty()) return "its first entry has no name";
  if (name.find_first_of("\\/:") != std::string::npos ||
      name.find_first_not_of(". ") == std::string::npos) {
    return "the name of its first entry is not a plain file name";
  }
  return nullptr;
}

int32_t VolumeMembersToVisit() {
  return IniMembersToVisit(ReadIniCount(ini::Disk1Number), {&ini::Disk1File, &ini::Disk1Dir});
}

void CPayloadVolumes::MeasureVolumes() {
  // The lists describe this medium only, however often the volumes are measured.
  volumePaths.clear();
  state.packNames.clear();
  state.tempDir = Os().Paths().TempPath(win::kMaxPath);
  const int32_t last = VolumeMembersToVisit();
  int64_t total = 0;
  int32_t missingInARow = 0;
  bool missingSeen = false;
  for (int32_t i = 1; i <= last; ++i) {
    std::string name = ReadIni(ini::Disk1FileVolume, i);
    std::string path = state.setupDir + "\\" + name + ".zip";
    volumePaths.push_back(path);
    if (!Os().Files().Exists(path)) {
      // The unpacking stops with an error at the first missing volume when a later one is
      // there, and unpacks what it has when none is: a run of names that are all missing
      // (each key present) decides nothing more.
      missingSeen = true;
      if (++missingInARow == kMaxAbsentMembers) break;
      continue;
    }
    missingInARow = 0;

    CZipReader zip(Os().Files());
    zip.Open(path);
    zip.GoToFirstEntry();
    ZipEntryInfo entry = zip.GetEntryInfo();
    // Sizes of 2 GiB and more would wrap the signed counters of the installation.
    if (entry.uncompressedSize > INT32_MAX) {
      throw CDamagedVolumeException(path, "its first entry is 2 GB or larger");
    }
    total += static_cast<int64_t>(entry.uncompressedSize);
    if (total > INT32_MAX) {
      throw CDamagedVolumeException(path, "the payload up to this volume is 2 GB or larger");
    }
    if (const char* problem = PackNameProblem(entry.name)) {
      throw CDamagedVolumeException(path, problem);
    }
    state.packNames.push_back(entry.name);
    zip.Close();
    // The unpacking fails at the missing volume before this one, and creates only the pack
    // file named here: nothing after it is ever unpacked.
    if (missingSeen) break;
  }
  state.payloadTotal = static_cast<int32_t>(total);
}

void CPayloadVolumes::UnpackVolumes() {
  if (unpackStarted) return;
  unpackStarted = true;
  progress.SetStatusText("unpacking data...");
  // packNames and volumePaths are paired by position; a missing volume makes the lists part
  // company, and its turn then reports it as not found.
  for (size_t i = 0; i < state.packNames.size(); ++i) {
    UnpackVolume(state.packNames[i], volumePaths[i]);
  }
}

void CPayloadVolumes::UnpackVolume(const std::string& packName, const std::string& volumePath) {
  IFileSystem& files = Os().Files();
  std::string packPath = state.tempDir + packName;
  uint32_t error = 0;
  std::unique_ptr<IFile> out = files.Open(packPath, FileAccess::Write, &error);
  if (!out) throw CFileException(CFileException::CauseFromOsError(error), error, packPath);

  CZipReader zip(files);
  zip.Open(volumePath);
  zip.GoToFirstEntry();
  ZipEntryInfo entry = zip.GetEntryInfo();
  zip.OpenEntry();

  constexpr size_t kChunk = 1024;
  char buffer[kChunk];
  for (;;) {
    size_t n = zip.Read(buffer, kChunk);
    if (n > 0) {
      if (out->Write(buffer, n) != n) {
        uint32_t writeError = out->LastError();
        throw CFileException(CFileException::CauseFromOsError(writeError), writeError, packPath);
      }
      state.unpackedBytes += static_cast<int32_t>(n);
      int position = 100;
      if (state.payloadTotal > 0) {
        double ratio = static_cast<double>(state.unpackedBytes) / state.payloadTotal * 100;
        position = ratio < 100 ? static_cast<int>(ratio) : 100;
      }
      if (position != shownPosition) {
        shownPosition = position;
        progress.SetProgressPos(position);
      }
    }
    if (n < kChunk) break;
  }
  Os().System().Sleep(10);
  out.reset();

  FileTimes times;
  times.creation = times.lastAccess = Os().System().CurrentTime();
  if (!Os().System().DosDateTimeToFileTime(entry.dosDate, entry.dosTime, &times.lastWrite)) {
    times.lastWrite = times.creation;
  }
  files.SetTimes(packPath, times);
  files.SetAttributes(packPath, entry.externalAttributes);  // a refusal is ignored
  zip.Close();
}

}  // namespace setup
