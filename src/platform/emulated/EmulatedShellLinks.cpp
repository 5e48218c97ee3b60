/*
 * Creates link objects whose edit and file interfaces work on one shared LinkState. CreateLink
 * needs Initialize to have run on the same thread; the setters then fill the state, Save turns it
 * into link file bytes, and Load replaces it with what a file holds. The shared pointer keeps the
 * state alive as long as one of the objects exists, but the file system and the facts are held by
 * reference and must outlive them all.
 */
#include "platform/emulated/EmulatedShellLinks.h"

#include "platform/WinConstants.h"
#include "platform/emulated/AnsiCodePage.h"
#include "platform/emulated/ShellLinkFormat.h"

namespace setup::emulated {

namespace {

// CoInitialize calls not yet matched by CoUninitialize, on this thread.
thread_local int comDepth = 0;

// Capacity counts the terminating zero: 260 leaves at most 259 characters, and 1 leaves none.
std::string Cut(const std::string& text, size_t capacity) {
  return capacity == 0 ? std::string() : text.substr(0, capacity - 1);
}

// What the object and its two interfaces share, as one COM object would.
struct LinkState {
  CEmulatedFileSystem& files;
  const MachineFacts& facts;
  ShellLinkData data;
};

class CLinkEdit final : public IShellLinkEdit {
 public:
  explicit CLinkEdit(std::shared_ptr<LinkState> state) : state(std::move(state)) {}

  // As the shell does: the path is made full, and what the target is (attributes, times,
  // size, volume) is taken from it when it exists; S_FALSE says it does not.
  HResult SetPath(const std::string& path) override {
    ShellLinkData& data = state->data;
    // Only the target text is cleared; attributes, times, size and volume keep their former
    // values.
    if (path.empty()) {
      data.target.clear();
      return win::kSOk;
    }
    ResolvedPath entry;
    // A path that cannot be resolved leaves the link's data untouched.
    if (state->files.Resolve(path, &entry) != win::kErrorSuccess) return win::kEInvalidArg;
    data.target = entry.path.Text();
    data.driveType = win::kDriveFixed;
    data.driveSerialNumber = DriveSerialNumber(entry.path.drive);
    // Reset before the check for a missing entry, so that a new target that does not exist keeps
    // nothing of the previous one.
    data.fileAttributes = 0;
    data.times = FileTimes();
    data.fileSize = 0;
    if (entry.kind == ResolvedPath::Missing) return win::kSFalse;
    const FileRecord record = state->files.RecordOf(entry);
    data.fileAttributes = record.attributes;
    data.times = record.times;
    // Only the low 32 bits are kept: a file of 4 GiB and 10 bytes is recorded as 10. Anything but
    // a file gets 0.
    data.fileSize =
        entry.kind == ResolvedPath::File ? static_cast<uint32_t>(entry.info.st_size) : 0;
    return win::kSOk;
  }
  HResult SetWorkingDirectory(const std::string& folder) override {
    state->data.workingDirectory = folder;
    return win::kSOk;
  }
  HResult SetDescription(const std::string& text) override {
    state->data.description = text;
    return win::kSOk;
  }
  HResult SetIconLocation(const std::string& path, int index) override {
    state->data.iconLocation = path;
    state->data.iconIndex = index;
    return win::kSOk;
  }
  HResult GetPath(size_t capacity, uint32_t, std::string* path) override {
    if (capacity == 0) return win::kEInvalidArg;
    *path = Cut(state->data.target, capacity);
    // S_FALSE tells an unset target from a set one that a capacity of 1 cuts to nothing.
    return state->data.target.empty() ? win::kSFalse : win::kSOk;
  }
  HResult GetWorkingDirectory(size_t capacity, std::string* folder) override {
    if (capacity == 0) return win::kEInvalidArg;
    *folder = Cut(state->data.workingDirectory, capacity);
    return win::kSOk;
  }
  HResult GetDescription(size_t capacity, std::string* text) override {
    if (capacity == 0) return win::kEInvalidArg;
    *text = Cut(state->data.description, capacity);
    return win::kSOk;
  }
  HResult GetIconLocation(size_t capacity, std::string* path, int* index) override {
    if (capacity == 0) return win::kEInvalidArg;
    *path = Cut(state->data.iconLocation, capacity);
    *index = state->data.iconIndex;
    return win::kSOk;
  }
  // The machine keeps no link tracking: a link stays as stored.
  HResult Resolve(uint32_t) override { return win::kSOk; }

 private:
  std::shared_ptr<LinkState> state;
};

class CLinkFile final : public IShellLinkFile {
 public:
  explicit CLinkFile(std::shared_ptr<LinkState> state) : state(std::move(state)) {}

  HResult Save(const std::u16string& path, bool) override {
    std::string name;
    // A name the code page cannot spell names no file of this machine.
    if (!Utf16ToAnsi(path, state->facts.codePage, &name)) return win::kEInvalidArg;
    if (!state->files.WriteWholeFile(name, WriteShellLink(state->data, state->facts.codePage)))
      return win::HResultFromWin32(state->files.LastError());
    return win::kSOk;
  }
  HResult Load(const std::u16string& path, uint32_t) override {
    std::string name;
    if (!Utf16ToAnsi(path, state->facts.codePage, &name)) return win::kEInvalidArg;
    const std::optional<std::string> bytes = state->files.ReadWholeFile(name);
    if (!bytes) {
      const uint32_t error = state->files.LastError();
      // An error code of 0 would turn into a success result, so it is replaced by file-not-found.
      return win::HResultFromWin32(error != 0 ? error : win::kErrorFileNotFound);
    }
    ShellLinkData data;
    std::string reason;
    // Parsed into a local first, so that a damaged file leaves the link as it was.
    if (!ReadShellLink(*bytes, state->facts.codePage, &data, &reason)) return win::kEFail;
    // The whole state is replaced: earlier edits are lost, and edit interfaces already handed out
    // see the loaded values.
    state->data = data;
    return win::kSOk;
  }

 private:
  std::shared_ptr<LinkState> state;
};

class CLinkObject final : public IShellLinkObject {
 public:
  explicit CLinkObject(std::shared_ptr<LinkState> state) : state(std::move(state)) {}

  std::unique_ptr<IShellLinkEdit> QueryShellLink(HResult* result) override {
    *result = win::kSOk;
    // Each query makes a new wrapper around the same state, so what is set through this interface
    // is what the file interface saves.
    return std::make_unique<CLinkEdit>(state);
  }
  std::unique_ptr<IShellLinkFile> QueryPersistFile(HResult* result) override {
    *result = win::kSOk;
    return std::make_unique<CLinkFile>(state);
  }

 private:
  std::shared_ptr<LinkState> state;
};

}  // namespace

uint32_t DriveSerialNumber(char drive) {
  // The low byte is the letter's character code: C, 0x43, gives 0x5E7A0043. A lower-case c would
  // give another number.
  return 0x5E7A0000u | static_cast<uint8_t>(drive);
}

HResult CEmulatedShellLinks::Initialize() {
  // Only the first call on a thread returns S_OK, but a nested one counts as well and needs its
  // own Uninitialize. The count belongs to the thread, not to this object.
  return ++comDepth == 1 ? win::kSOk : win::kSFalse;
}

void CEmulatedShellLinks::Uninitialize() {
  // A surplus call is ignored; a negative depth would make the next Initialize miss 1 and
  // CreateLink pass its check for 0.
  if (comDepth > 0) --comDepth;
}

std::unique_ptr<IShellLinkObject> CEmulatedShellLinks::CreateLink(HResult* result) {
  if (comDepth == 0) {
    *result = win::kCoENotInitialized;
    return nullptr;
  }
  *result = win::kSOk;
  ShellLinkData data;
  return std::make_unique<CLinkObject>(
      std::make_shared<LinkState>(LinkState{files, facts, std::move(data)}));
}

bool CEmulatedShellLinks::AnsiToWide(const std::string& text, size_t capacity,
                                     std::u16string* wide) {
  std::u16string converted = AnsiToUtf16(text, facts.codePage);
  // Capacity is in UTF-16 units with the terminating zero: three units need a capacity of 4. Text
  // that does not fit is refused, not cut, and *wide stays unchanged.
  if (converted.size() + 1 > capacity) return false;
  *wide = std::move(converted);
  return true;
}

}  // namespace setup::emulated
