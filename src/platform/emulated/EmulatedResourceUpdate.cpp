#include "platform/emulated/EmulatedResourceUpdate.h"

#include "platform/WinConstants.h"
#include "platform/emulated/PeFile.h"

namespace setup::emulated {

namespace {

// Far above any program a setup installs, and below what a damaged size could make us allocate.
constexpr int64_t kMaxProgramFileSize = int64_t{256} << 20;

// A name beside path that no entry has yet.
bool UnusedNameBeside(IFileSystem& files, const std::string& path, const char* kind,
                      std::string* name) {
  for (int n = 1; n < 100; ++n) {
    *name = path + "." + kind + std::to_string(n);
    if (!files.Exists(*name)) return true;
  }
  return false;
}

// Puts content in place of the file at path through a new file beside it: the old file is
// moved aside before the new one takes its name, and moved back when that fails.
bool ReplaceFileContent(IFileSystem& files, const std::string& path, const std::string& content) {
  FileTimes times;
  const bool haveTimes = files.GetTimes(path, &times);
  const uint32_t attributes = files.GetAttributes(path);
  std::string fresh, aside;
  if (!UnusedNameBeside(files, path, "new", &fresh)) return false;
  uint32_t error = 0;
  std::unique_ptr<IFile> file = files.Open(fresh, FileAccess::Write, &error);
  if (file == nullptr) return false;
  const bool written = file->Write(content.data(), content.size()) == content.size();
  file.reset();
  if (!written || !UnusedNameBeside(files, path, "old", &aside) || !files.MoveFile(path, aside)) {
    files.DeleteFile(fresh);
    return false;
  }
  if (!files.MoveFile(fresh, path)) {
    files.MoveFile(aside, path);
    files.DeleteFile(fresh);
    return false;
  }
  files.DeleteFile(aside);
  // The program file is the same file, changed: it keeps its creation time and attributes.
  if (haveTimes) files.SetTimes(path, FileTimes{times.creation, 0, 0});
  if (attributes != win::kInvalidFileAttributes)
    files.SetAttributes(path, attributes | win::kFileAttributeArchive);
  return true;
}

class CEmulatedResourceUpdate final : public IResourceUpdate {
 public:
  CEmulatedResourceUpdate(IFileSystem& files, std::string path, std::string program,
                          ResourceTable table)
      : files(files), path(std::move(path)), program(std::move(program)), table(std::move(table)) {}

  bool Update(uint16_t type, uint16_t number, uint16_t language, const std::string& data) override {
    if (ended) return false;
    table[ResourceKey{ResourceName::Number(type), ResourceName::Number(number),
                      ResourceName::Number(language)}] = ResourceData{data, 0};
    return true;
  }

  bool End(bool discard) override {
    if (ended) return false;
    ended = true;
    if (discard) return true;
    std::string updated, error;
    if (!ReplacePeResources(program, table, &updated, &error)) return false;
    return ReplaceFileContent(files, path, updated);
  }

 private:
  IFileSystem& files;
  const std::string path;
  const std::string program;
  ResourceTable table;
  bool ended = false;
};

}  // namespace

std::unique_ptr<IResourceUpdate> CEmulatedResourceUpdates::Begin(const std::string& programPath) {
  const uint32_t attributes = files.GetAttributes(programPath);
  if (attributes == win::kInvalidFileAttributes ||
      (attributes & (win::kFileAttributeReadonly | win::kFileAttributeDirectory)) != 0)
    return nullptr;
  // Opened for writing as the system opens it, so that a file in use cannot be begun.
  uint32_t error = 0;
  std::unique_ptr<IFile> file = files.Open(programPath, FileAccess::ReadWrite, &error);
  if (file == nullptr) return nullptr;
  const int64_t size = file->Size();
  if (size < 0 || size > kMaxProgramFileSize) return nullptr;
  std::string program(static_cast<size_t>(size), '\0');
  if (file->Read(program.data(), program.size()) != program.size()) return nullptr;
  file.reset();

  ResourceTable table;
  std::string reason;
  if (!ReadPeResources(program, &table, &reason)) return nullptr;
  return std::make_unique<CEmulatedResourceUpdate>(files, programPath, std::move(program),
                                                   std::move(table));
}

}  // namespace setup::emulated
