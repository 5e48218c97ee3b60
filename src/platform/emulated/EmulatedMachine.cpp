/*
 * Builds, opens and saves a Windows machine that lives in a host folder. Create writes the initial
 * files and then goes through Open, so a new machine is parsed and loaded the same way as an
 * existing one before its standard folders and registry values are added. Open reads the facts,
 * and Load uses them to build the file system, the registry and the services on top of them. While
 * the machine runs, the registry and the entry metadata are held in memory, and Save writes them
 * back on request and from the destructor. The accessors dereference what Load builds, so a
 * machine is handed out only after Load has succeeded.
 */
#include "platform/emulated/EmulatedMachine.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

namespace fs = std::filesystem;

// Only Create writes this file; Save rewrites just the registry and the metadata.
const char* const kFactsFile = "machine.ini";
const char* const kRegistryFile = "registry.reg";
const char* const kEventsFile = "events.log";
const char* const kMetadataFile = ".metadata";

// Gives nullopt only when the file cannot be opened. An empty file gives an empty string, so
// callers can tell an absent file from an empty one.
std::optional<std::string> ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside the target and renamed over it, so that a crash leaves the old file whole.
bool WriteHostFile(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    // Buffered data may reach the disk only here, so a failed write shows up before the rename can
    // replace the good file. The enclosing block then closes the stream ahead of the rename.
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

// Switches the calling thread's file-system redirection off for a scope.
class RedirectionOff {
 public:
  explicit RedirectionOff(CEmulatedFileSystem& files)
      : files(files), off(files.DisableRedirection(&wasOff)) {}
  ~RedirectionOff() {
    // Where DisableRedirection failed, as it does without redirection, there is no earlier state
    // to put back.
    if (off) files.RevertRedirection(wasOff);
  }
  RedirectionOff(const RedirectionOff&) = delete;
  RedirectionOff& operator=(const RedirectionOff&) = delete;

 private:
  CEmulatedFileSystem& files;
  bool wasOff = false;
  // Must stay declared after wasOff. Members are initialised in declaration order, and this
  // initialiser calls DisableRedirection, which fills wasOff; the other way round, the default
  // false would overwrite the saved state.
  const bool off;
};

// Cuts at the last backslash: "C:\A\B" gives "C:\A", and "C:\A" gives "C:" without a backslash. A
// path with no backslash gives an empty string.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Does not check that the machine is 64-bit; the callers here test facts.Wow64() first.
std::string Wow64SystemDir(const MachineFacts& facts) {
  return facts.windowsDir + "\\SysWOW64";
}

ShellFolders ShellFoldersOf(const MachineFacts& facts) {
  ShellFolders folders;
  const std::string profile = facts.ProfileDir();
  folders.desktop = profile + "\\Desktop";
  folders.startMenu = profile + "\\Start Menu";
  folders.programs = folders.startMenu + "\\Programs";
  if (facts.platformId == win::kVerPlatformWin32Nt) {
    folders.personal = profile + "\\My Documents";
    // All Users is a sibling of the user's profile: a profile of "C:\Profiles\Ann" gives
    // "C:\Profiles\All Users".
    const std::string common = ParentOf(profile) + "\\All Users";
    folders.commonDesktop = common + "\\Desktop";
    folders.commonStartMenu = common + "\\Start Menu";
    folders.commonPrograms = folders.commonStartMenu + "\\Programs";
  } else {
    folders.personal = "C:\\My Documents";
  }
  return folders;
}

CEmulatedMachine::CEmulatedMachine(std::string folder, const MachineFacts& facts)
    : folder(std::move(folder)), facts(facts) {}

// Saves while all members are still alive. The result is dropped here, so a caller that must know
// about a failed write calls Save itself first.
CEmulatedMachine::~CEmulatedMachine() {
  Save();
}

std::unique_ptr<CEmulatedMachine> CEmulatedMachine::Create(const std::string& folder,
                                                           const MachineFacts& facts,
                                                           std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<CEmulatedMachine> {
    if (error != nullptr) *error = what;
    return nullptr;
  };
  std::error_code code;
  fs::create_directories(folder, code);
  if (code) return fail("cannot create " + folder + ": " + code.message());
  if (fs::exists(fs::path(folder) / kFactsFile)) return fail(folder + " already holds a machine");
  for (const auto& [letter, host] : facts.drives) {
    if (host.empty()) continue;
    const fs::path path = fs::path(host).is_absolute() ? fs::path(host) : fs::path(folder) / host;
    // An absolute host folder belongs to the user and must already exist, while a relative one is
    // part of the machine and is created. With the machine in /m, "drives/C" becomes /m/drives/C.
    if (fs::path(host).is_absolute()) {
      if (!fs::is_directory(path))
        return fail(std::string(1, letter) + ": " + host + " is not a folder");
    } else {
      fs::create_directories(path, code);
      if (code) return fail("cannot create " + path.string() + ": " + code.message());
    }
  }
  // Appending an empty component adds the trailing separator, so /m becomes /m/ and file names can
  // simply be added.
  const std::string base = (fs::path(folder) / "").string();
  if (!WriteHostFile(base + kFactsFile, FormatMachineIni(facts)) ||
      !WriteHostFile(base + kRegistryFile, "REGEDIT4\n") || !WriteHostFile(base + kEventsFile, ""))
    return fail("cannot write the machine's files in " + folder);

  std::unique_ptr<CEmulatedMachine> machine = Open(folder, error);
  if (machine == nullptr) return nullptr;
  if (!machine->MakeStandardLayout(error) || !machine->Save(error)) return nullptr;
  return machine;
}

std::unique_ptr<CEmulatedMachine> CEmulatedMachine::Open(const std::string& folder,
                                                         std::string* error) {
  const std::optional<std::string> text = ReadHostFile((fs::path(folder) / kFactsFile).string());
  if (!text) {
    if (error != nullptr) *error = folder + " holds no " + kFactsFile;
    return nullptr;
  }
  MachineFacts facts;
  if (!ParseMachineIni(*text, &facts, error)) return nullptr;
  // Drive folders inside the machine must not depend on the process's current folder.
  std::error_code code;
  const fs::path absolute = fs::absolute(folder, code);
  // If the absolute path cannot be worked out, the folder is used as given. The constructor is
  // private, which rules out make_unique.
  std::unique_ptr<CEmulatedMachine> machine(
      new CEmulatedMachine(code ? folder : absolute.lexically_normal().string(), facts));
  if (!machine->Load(error)) {
    // Nothing was loaded, so nothing may be saved over the machine's files.
    machine->files.reset();
    return nullptr;
  }
  return machine;
}

bool CEmulatedMachine::Load(std::string* error) {
  std::map<char, CEmulatedFileSystem::Drive> drives;
  for (const auto& [letter, host] : facts.drives) {
    CEmulatedFileSystem::Drive drive;
    if (!host.empty()) {
      const fs::path path = fs::path(host).is_absolute() ? fs::path(host) : fs::path(folder) / host;
      // A trailing slash survives normalisation, so it is removed next: /m/drives/C/ becomes
      // /m/drives/C. The root folder "/" keeps its only character.
      drive.host = path.lexically_normal().string();
      while (drive.host.size() > 1 && drive.host.back() == '/') drive.host.pop_back();
    }
    const auto free = facts.freeBytes.find(letter);
    drive.freeBytes = free == facts.freeBytes.end() ? 0 : free->second;
    drives[letter] = drive;
  }
  files = std::make_unique<CEmulatedFileSystem>(drives, facts.CurrentDir(), facts.clockStart);
  if (facts.Wow64()) files->RedirectSystemFolder(facts.SystemDir(), Wow64SystemDir(facts));

  const std::string base = (fs::path(folder) / "").string();
  // A missing metadata file is no error: Create opens a new machine before its first Save has
  // written one. A file that is there but does not parse stops the load.
  if (const auto metadata = ReadHostFile(base + kMetadataFile)) {
    if (!files->Store().Parse(*metadata)) {
      if (error != nullptr) *error = std::string("bad ") + kMetadataFile + " in " + folder;
      return false;
    }
  }
  if (const auto text = ReadHostFile(base + kRegistryFile)) {
    if (!registryStore.Load(*text, error)) return false;
  }
  paths = std::make_unique<CEmulatedPaths>(facts, *files);
  profile = std::make_unique<CEmulatedProfile>(facts, *files);
  registry = std::make_unique<CEmulatedRegistry>(registryStore, facts.Wow64());
  system = std::make_unique<CEmulatedSystem>(facts, files->Store());
  // The log has to exist before the shell, power and driver setup objects, which are constructed
  // with it.
  events = std::make_unique<CEventLog>(base + kEventsFile);
  shell = std::make_unique<CEmulatedShell>(*files, *events);
  power = std::make_unique<CEmulatedPower>(facts, *events);
  driverSetup = std::make_unique<CEmulatedDriverSetup>(facts, *files, *events);
  shellLinks = std::make_unique<CEmulatedShellLinks>(*files, facts);
  resourceUpdates = std::make_unique<CEmulatedResourceUpdates>(*files);
  return true;
}

bool CEmulatedMachine::Save(std::string* error) {
  // A machine whose Load failed has no files or registry object, so its destructor ends up here
  // and leaves the stored files alone.
  if (files == nullptr || registry == nullptr) return true;
  const std::string base = (fs::path(folder) / "").string();
  std::string registryText;
  {
    // Held only while the registry is turned into text, so that other threads cannot change it
    // halfway. The slower file writes happen after the lock is released.
    std::lock_guard<std::mutex> lock(registry->Mutex());
    registryText = registryStore.Save();
  }
  // Records of entries deleted behind the machine's back are dropped.
  std::map<std::string, FileRecord> records = files->Store().Records();
  // Works on a copy, so the live store keeps its records. erase returns the next iterator, which
  // is why only the other branch advances.
  for (auto it = records.begin(); it != records.end();) {
    const std::optional<std::string> host = files->HostOf(it->first);
    struct stat info;
    if (host && ::stat(host->c_str(), &info) == 0) {
      ++it;
    } else {
      it = records.erase(it);
    }
  }
  // The registry goes first, and if that write fails the metadata file is not touched. Each file
  // is replaced on its own.
  if (!WriteHostFile(base + kRegistryFile, registryText) ||
      !WriteHostFile(base + kMetadataFile, CFileStore::Format(records))) {
    if (error != nullptr) *error = "cannot save the machine in " + folder;
    return false;
  }
  return true;
}

// Creates the folders first, then the registry values that name them, and stops at the first
// failure.
bool CEmulatedMachine::MakeStandardLayout(std::string* error) {
  const ShellFolders shellFolders = ShellFoldersOf(facts);
  const std::string programFiles = "C:\\Program Files";
  // The machine's own folders, System32 and SysWOW64 alike, not a 32-bit process's view.
  const RedirectionOff unredirected(*files);
  const std::string wow64 = facts.Wow64() ? Wow64SystemDir(facts) : std::string();
  const std::string all[] = {facts.windowsDir,
                             facts.SystemDir(),
                             facts.SystemDir() + "\\drivers",
                             wow64,
                             wow64.empty() ? wow64 : wow64 + "\\drivers",
                             facts.windowsDir + "\\INF",
                             facts.windowsDir + "\\Temp",
                             programFiles,
                             facts.ProfileDir(),
                             shellFolders.desktop,
                             shellFolders.programs,
                             shellFolders.personal,
                             facts.TempDir(),
                             shellFolders.commonDesktop,
                             shellFolders.commonPrograms};
  for (const std::string& target : all) {
    // Folders this machine does not have, such as SysWOW64 on a 32-bit system or the common
    // folders on the 9x family, are empty strings here.
    if (target.empty()) continue;
    // Every level from the drive down, as a user's tree would have it.
    for (size_t slash = target.find('\\', 3);; slash = target.find('\\', slash + 1)) {
      // The search starts at 3, past "C:\", so the drive itself is never created. "C:\Windows\INF"
      // gives "C:\Windows" first, then the whole path.
      const std::string level = slash == std::string::npos ? target : target.substr(0, slash);
      // Targets share their upper levels, so finding one already there is normal.
      if (!files->CreateDirectory(level) && files->LastError() != win::kErrorAlreadyExists) {
        if (error != nullptr)
          *error = "cannot create " + level + " (error " + std::to_string(files->LastError()) + ")";
        return false;
      }
      // Must leave before the loop's step: npos + 1 wraps to 0 and the search would start over.
      if (slash == std::string::npos) break;
    }
  }

  // The system writes its own keys in the 64-bit view; a 64-bit machine also keeps the common
  // folders in the view of 32-bit programs (on a 32-bit machine both views are one).
  auto setText = [&](uintptr_t root, const std::string& key, const std::string& name,
                     const std::string& value, uint32_t view = win::kKeyWow6464Key) {
    RegKey handle = 0;
    if (registry->CreateKey(root, key, win::kKeyAllAccess | view, &handle, nullptr) != 0)
      return false;
    // The added null is part of the data, as registry strings are stored with their terminator.
    const bool ok = registry->SetValue(handle, name, win::kRegSz, value + '\0') == 0;
    // Closed whether or not the value could be set.
    registry->CloseKey(handle);
    return ok;
  };
  const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  const std::string userFolders = explorer + "Shell Folders";
  bool ok = setText(win::kHkeyCurrentUser, userFolders, "Desktop", shellFolders.desktop) &&
            setText(win::kHkeyCurrentUser, userFolders, "Programs", shellFolders.programs) &&
            setText(win::kHkeyCurrentUser, userFolders, "Start Menu", shellFolders.startMenu) &&
            setText(win::kHkeyCurrentUser, userFolders, "Personal", shellFolders.personal) &&
            setText(win::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                    "ProgramFilesDir", programFiles);
  for (const uint32_t view : {win::kKeyWow6464Key, win::kKeyWow6432Key}) {
    // Without common folders the loop ends with ok still true, so a 9x machine succeeds with the
    // user's values alone.
    if (!ok || shellFolders.commonDesktop.empty()) break;
    ok = setText(win::kHkeyLocalMachine, userFolders, "Common Desktop", shellFolders.commonDesktop,
                 view) &&
         setText(win::kHkeyLocalMachine, userFolders, "Common Start Menu",
                 shellFolders.commonStartMenu, view) &&
         setText(win::kHkeyLocalMachine, userFolders, "Common Programs",
                 shellFolders.commonPrograms, view);
  }
  if (!ok && error != nullptr) *error = "cannot write the Shell Folders values";
  return ok;
}

}  // namespace setup::emulated
