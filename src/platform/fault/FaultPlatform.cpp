/*
 * Wraps another platform and makes chosen calls fail on demand, so that error handling can be
 * exercised. Each service has a wrapper that asks CFaultPlatform::ShouldFail before a call that
 * can be made to fail; on yes it reports failure the way that service does, otherwise it passes
 * the call to the wrapped service. Plans and counters are kept per FaultKind under one mutex,
 * while the last error of an injected file system failure is kept per thread. Several wrappers go
 * through CFaultFiles::Fails, so that their failures too show up in its LastError.
 */
#include "platform/fault/FaultPlatform.h"

#include <algorithm>

#include "platform/fault/FaultResourceUpdate.h"
#include "platform/fault/FaultShellLinks.h"
#include "platform/WinConstants.h"

namespace setup {

namespace {

// The error used when a plan names none, chosen as a plausible one for the kind of call. Kinds
// without a case of their own, such as Open, Copy or RegSet, get access denied.
uint32_t UsualError(FaultKind kind) {
  switch (kind) {
    case FaultKind::Read:
      return win::kErrorReadFault;
    case FaultKind::Write:
      return win::kErrorDiskFull;
    case FaultKind::Seek:
    case FaultKind::LocalTime:
      return win::kErrorInvalidParameter;
    case FaultKind::Exists:
    case FaultKind::GetAttributes:
    case FaultKind::SetCurrentDirectory:
    case FaultKind::RegOpen:
    case FaultKind::RegQuery:
    case FaultKind::ShellExecute:
      return win::kErrorFileNotFound;
    case FaultKind::DiskFreeSpace:
      return win::kErrorNotReady;
    case FaultKind::ShutdownPrivilege:
      return win::kErrorNoToken;
    case FaultKind::CopyOemInf:
      return win::kErrorFileNotFound;
    case FaultKind::DisableRedirection:
    case FaultKind::RevertRedirection:
      return win::kErrorInvalidFunction;
    // The shell link kinds report COM result codes; the cast keeps their bits in the unsigned
    // field that all plans share.
    case FaultKind::ShellLinkCreate:
      return static_cast<uint32_t>(win::kRegdbEClassNotReg);
    case FaultKind::ShellLinkInterface:
    case FaultKind::PersistFileInterface:
      return static_cast<uint32_t>(win::kENoInterface);
    case FaultKind::ShellLinkSave:
    case FaultKind::ShellLinkLoad:
      return static_cast<uint32_t>(win::kEFail);
    default:
      return win::kErrorAccessDenied;
  }
}

// The last error of an injected failure, per thread as the system keeps it; a call that is
// passed on hands the last error back to the wrapped platform.
struct InjectedError {
  // The platform whose plan failed the call, used only for comparison and never followed. It tells
  // nested fault platforms on the same thread apart; null means that no injected error is current.
  const void* owner = nullptr;
  uint32_t error = 0;
};
// Per thread, so that a failure injected on one thread does not replace the error another thread
// is about to ask for.
thread_local InjectedError injected;

void Inject(const void* owner, uint32_t error) {
  injected = {owner, error};
}
void PassOn() {
  injected = {};
}

// An open file whose reads, writes, seeks and time changes can fail. It owns the wrapped file but
// only refers to the platform, which must therefore outlive it. Errors are kept per file here,
// apart from the thread's injected error.
class CFaultFile final : public IFile {
 public:
  CFaultFile(std::unique_ptr<IFile> inner, CFaultPlatform& faults)
      : inner(std::move(inner)), faults(faults) {}

  size_t Read(void* buffer, size_t size) override {
    // ShouldFail fills error only when it says yes, so an earlier code stays there; the failed
    // flag decides whether it counts.
    if (faults.ShouldFail(FaultKind::Read, &error)) {
      failed = true;
      return 0;
    }
    failed = false;
    return inner->Read(buffer, size);
  }
  // A planned failure can still write a first part of the buffer, as a disk that fills up halfway
  // does; the count returned is that of the wrapped file.
  size_t Write(const void* buffer, size_t size) override {
    size_t moved = 0;
    if (faults.ShouldFail(FaultKind::Write, &error, &moved)) {
      failed = true;
      // Short even when the planned part is the whole buffer: callers see failures by the count.
      const size_t part = std::min(moved, size == 0 ? 0 : size - 1);
      // For 10 bytes a planned part of 4 writes 4 and one of 10 writes 9. With nothing to write
      // the wrapped file is not called at all.
      return part == 0 ? 0 : inner->Write(buffer, part);
    }
    failed = false;
    return inner->Write(buffer, size);
  }
  bool Seek(int64_t offset) override {
    if (faults.ShouldFail(FaultKind::Seek, &error)) {
      failed = true;
      return false;
    }
    failed = false;
    return inner->Seek(offset);
  }
  int64_t Size() override { return inner->Size(); }
  // Counts under the same kind as SetTimes by path in CFaultFiles, so one plan covers both and
  // their calls add up.
  bool SetTimes(const FileTimes& times) override {
    if (faults.ShouldFail(FaultKind::SetTimes, &error)) {
      failed = true;
      return false;
    }
    failed = false;
    return inner->SetTimes(times);
  }
  // After an injected failure its code stands until the next operation that is passed on; after
  // that the wrapped file answers again.
  uint32_t LastError() const override { return failed ? error : inner->LastError(); }

 private:
  std::unique_ptr<IFile> inner;
  CFaultPlatform& faults;
  uint32_t error = 0;
  bool failed = false;
};

// The file system wrapper and the keeper of the injected last error. In its methods Fails comes
// before the wrapped call and cuts it off, so an injected failure leaves the wrapped file system
// unchanged.
class CFaultFiles final : public IFileSystem {
 public:
  CFaultFiles(IFileSystem& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}

  std::unique_ptr<IFile> Open(const std::string& path, FileAccess access,
                              uint32_t* error) override {
    uint32_t code = 0;
    // The code goes into a local first because callers may pass null for error.
    if (Fails(FaultKind::Open, &code)) {
      if (error != nullptr) *error = code;
      return nullptr;
    }
    std::unique_ptr<IFile> file = inner.Open(path, access, error);
    if (file == nullptr) return nullptr;
    // Opened files are wrapped too, with the same platform, so their reads and writes count toward
    // its plans.
    return std::make_unique<CFaultFile>(std::move(file), faults);
  }
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return !Fails(FaultKind::Copy) && inner.CopyFile(from, to, failIfExists);
  }
  bool MoveFile(const std::string& from, const std::string& to) override {
    return !Fails(FaultKind::Move) && inner.MoveFile(from, to);
  }
  bool DeleteFile(const std::string& path) override {
    return !Fails(FaultKind::Delete) && inner.DeleteFile(path);
  }
  bool Exists(const std::string& path) override {
    return !Fails(FaultKind::Exists) && inner.Exists(path);
  }
  uint32_t GetAttributes(const std::string& path) override {
    // There is no separate success flag here; this value is how the call reports failure.
    if (Fails(FaultKind::GetAttributes)) return win::kInvalidFileAttributes;
    return inner.GetAttributes(path);
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    return !Fails(FaultKind::SetAttributes) && inner.SetAttributes(path, attributes);
  }
  bool GetTimes(const std::string& path, FileTimes* times) override {
    return !Fails(FaultKind::GetTimes) && inner.GetTimes(path, times);
  }
  bool SetTimes(const std::string& path, const FileTimes& times) override {
    return !Fails(FaultKind::SetTimes) && inner.SetTimes(path, times);
  }
  bool CreateDirectory(const std::string& path) override {
    return !Fails(FaultKind::CreateDirectory) && inner.CreateDirectory(path);
  }
  bool GetDiskFreeSpace(const std::string& root, DiskFreeSpace* space) override {
    return !Fails(FaultKind::DiskFreeSpace) && inner.GetDiskFreeSpace(root, space);
  }
  uint32_t LastError() const override {
    // Only an error of this very platform is answered here. If the wrapped platform is a fault
    // platform too, its failure carries its own address as owner and is found by asking inward.
    return injected.owner == &faults ? injected.error : inner.LastError();
  }

  // Counts the call; a failing one leaves its error as this thread's last error.
  bool Fails(FaultKind kind, uint32_t* error = nullptr) {
    uint32_t code = 0;
    if (!faults.ShouldFail(kind, &code)) {
      // Has to happen before the caller goes on to the wrapped service: clearing afterwards would
      // wipe out an error that a nested fault platform had just injected.
      PassOn();
      return false;
    }
    Inject(&faults, code);
    if (error != nullptr) *error = code;
    return true;
  }

 private:
  IFileSystem& inner;
  CFaultPlatform& faults;
};

// Only changing the current folder can fail; the queries go straight through. Going through
// files.Fails makes the failure's code readable from the file system's LastError.
class CFaultPaths final : public IPaths {
 public:
  CFaultPaths(IPaths& inner, CFaultFiles& files) : inner(inner), files(files) {}
  std::string ModuleFileName(size_t capacity) override { return inner.ModuleFileName(capacity); }
  std::string TempPath(size_t capacity) override { return inner.TempPath(capacity); }
  std::string SystemDirectory() override { return inner.SystemDirectory(); }
  std::string WindowsDirectory() override { return inner.WindowsDirectory(); }
  std::string CurrentDirectory() override { return inner.CurrentDirectory(); }
  bool SetCurrentDirectory(const std::string& path) override {
    return !files.Fails(FaultKind::SetCurrentDirectory) && inner.SetCurrentDirectory(path);
  }

 private:
  IPaths& inner;
  CFaultFiles& files;
};

// Reads have no failing form and always reach the wrapped profile; only writes follow a plan, with
// the error left in the file system wrapper.
class CFaultProfile final : public IProfile {
 public:
  CFaultProfile(IProfile& inner, CFaultFiles& files) : inner(inner), files(files) {}
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, size_t capacity,
                         const std::string& file) override {
    return inner.ReadString(section, key, defaultValue, capacity, file);
  }
  uint32_t ReadInt(const std::string& section, const std::string& key, int32_t defaultValue,
                   const std::string& file) override {
    return inner.ReadInt(section, key, defaultValue, file);
  }
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) override {
    return !files.Fails(FaultKind::ProfileWrite) && inner.WriteString(section, key, value, file);
  }

 private:
  IProfile& inner;
  CFaultFiles& files;
};

// Registry calls return their error code as the result, so an injected code is handed back
// directly and the thread's last error is not touched. The output parameters stay as the caller
// set them.
class CFaultRegistry final : public IRegistry {
 public:
  CFaultRegistry(IRegistry& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}
  long OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::RegOpen, &code)) return static_cast<long>(code);
    return inner.OpenKey(parent, subKey, access, result);
  }
  long CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result,
                 uint32_t* disposition) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::RegCreate, &code)) return static_cast<long>(code);
    return inner.CreateKey(parent, subKey, access, result, disposition);
  }
  long QueryValue(RegKey key, const std::string& name, uint32_t* type, std::string* data) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::RegQuery, &code)) return static_cast<long>(code);
    return inner.QueryValue(key, name, type, data);
  }
  long SetValue(RegKey key, const std::string& name, uint32_t type,
                const std::string& data) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::RegSet, &code)) return static_cast<long>(code);
    return inner.SetValue(key, name, type, data);
  }
  // Shares its kind with SetValue: a plan for the second RegSet call strikes here if one SetValue
  // came before.
  long SetDefaultValue(RegKey key, const std::string& subKey, const std::string& text) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::RegSet, &code)) return static_cast<long>(code);
    return inner.SetDefaultValue(key, subKey, text);
  }
  // Neither counted nor made to fail, so keys that were opened can still be closed under any plan.
  long CloseKey(RegKey key) override { return inner.CloseKey(key); }

 private:
  IRegistry& inner;
  CFaultPlatform& faults;
};

// Starts programs and documents through the wrapped shell unless a plan says otherwise; an
// injected failure starts nothing.
class CFaultShell final : public IShell {
 public:
  CFaultShell(IShell& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}
  intptr_t Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                   const std::string& directory, int show) override {
    uint32_t code = 0;
    // The shell reports failures as small numbers in place of an instance handle.
    if (faults.ShouldFail(FaultKind::ShellExecute, &code)) return static_cast<intptr_t>(code);
    return inner.Execute(verb, file, parameters, directory, show);
  }

 private:
  IShell& inner;
  CFaultPlatform& faults;
};

// Both calls answer an injected failure with false and leave the wrapped service alone, so a
// planned ExitWindows failure never reaches the real request.
class CFaultPower final : public IPower {
 public:
  CFaultPower(IPower& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}
  bool EnableShutdownPrivilege(uint32_t* lastError) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ShutdownPrivilege, &code)) return false;
    return inner.EnableShutdownPrivilege(lastError);
  }
  bool ExitWindows(uint32_t flags, uint32_t reason) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ExitWindows, &code)) return false;
    return inner.ExitWindows(flags, reason);
  }

 private:
  IPower& inner;
  CFaultPlatform& faults;
};

// Passes everything on except the conversion of local time fields, the one call here with a kind
// of its own. An injected failure leaves *result unwritten.
class CFaultSystem final : public ISystem {
 public:
  CFaultSystem(ISystem& inner, CFaultPlatform& faults) : inner(inner), faults(faults) {}
  uint16_t ProcessorArchitecture() override { return inner.ProcessorArchitecture(); }
  uint32_t PlatformId() override { return inner.PlatformId(); }
  bool SetThreadLocale(uint32_t lcid) override { return inner.SetThreadLocale(lcid); }
  uint32_t ThreadLocale() override { return inner.ThreadLocale(); }
  void Sleep(uint32_t milliseconds) override { inner.Sleep(milliseconds); }
  FileTime CurrentTime() override { return inner.CurrentTime(); }
  bool LocalFieldsToFileTime(const LocalTimeFields& fields, FileTime* result) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::LocalTime, &code)) return false;
    return inner.LocalFieldsToFileTime(fields, result);
  }
  bool DosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime* result) override {
    return inner.DosDateTimeToFileTime(date, time, result);
  }

 private:
  ISystem& inner;
  CFaultPlatform& faults;
};

// Driver installation and the switches for file system redirection. It takes the file system
// wrapper instead of the platform, so each injected failure also sets the last error there.
class CFaultDriverSetup final : public IDriverSetup {
 public:
  CFaultDriverSetup(IDriverSetup& inner, CFaultFiles& files) : inner(inner), files(files) {}
  bool CopyOemInf(const std::string& infPath, std::string* destination) override {
    if (files.Fails(FaultKind::CopyOemInf)) {
      // Keeps a name from an earlier call from passing for the result of this one.
      destination->clear();
      return false;
    }
    return inner.CopyOemInf(infPath, destination);
  }
  bool HasDisableRedirection() override {
    // A planned failure makes the function look absent from the system, which differs from
    // DisableRedirection failing: there the function exists and the call itself goes wrong.
    return !files.Fails(FaultKind::FindDisableRedirection) && inner.HasDisableRedirection();
  }
  bool HasRevertRedirection() override {
    return !files.Fails(FaultKind::FindRevertRedirection) && inner.HasRevertRedirection();
  }
  bool DisableRedirection(RedirectionState* oldState) override {
    return !files.Fails(FaultKind::DisableRedirection) && inner.DisableRedirection(oldState);
  }
  bool RevertRedirection(RedirectionState oldState) override {
    return !files.Fails(FaultKind::RevertRedirection) && inner.RevertRedirection(oldState);
  }

 private:
  IDriverSetup& inner;
  CFaultFiles& files;
};

}  // namespace

// Holds all wrappers for the lifetime of the platform, each bound to its counterpart in the
// wrapped platform. They keep references, so the wrapped platform must outlive this one.
struct CFaultPlatform::Services {
  Services(IPlatform& inner, CFaultPlatform& faults)
      : files(inner.Files(), faults),
        paths(inner.Paths(), files),
        profile(inner.Profile(), files),
        registry(inner.Registry(), faults),
        system(inner.System(), faults),
        shell(inner.Shell(), faults),
        power(inner.Power(), faults),
        driverSetup(inner.DriverSetup(), files),
        shellLinks(inner.ShellLinks(), faults),
        resourceUpdates(inner.ResourceUpdates(), faults) {}

  // Must stay declared ahead of paths, profile and driverSetup: members are built in the order of
  // declaration, and those three are given a reference to it.
  CFaultFiles files;
  CFaultPaths paths;
  CFaultProfile profile;
  CFaultRegistry registry;
  CFaultSystem system;
  CFaultShell shell;
  CFaultPower power;
  CFaultDriverSetup driverSetup;
  CFaultShellLinks shellLinks;
  CFaultResourceUpdates resourceUpdates;
};

// The wrappers get a reference to this platform while it is still being built; the ones defined
// above only store it and do not call through it yet.
CFaultPlatform::CFaultPlatform(IPlatform& inner)
    : services(std::make_unique<Services>(inner, *this)) {}

// Defined here because Services is complete only in this file, and deleting it needs the full
// type.
CFaultPlatform::~CFaultPlatform() = default;

// Plans the nth call of a kind from now on to fail, once or, when persistent, along with all calls
// after it. A new plan replaces the former one of that kind; the counters go on. An error of 0
// asks for the usual one.
void CFaultPlatform::FailCall(FaultKind kind, int nth, bool persistent, uint32_t error) {
  std::lock_guard<std::mutex> lock(mutex);
  Plan& plan = plans[static_cast<size_t>(kind)];
  // Counts from the calls already made: after 5 calls, nth = 2 sets failAt to 7. Zero or a
  // negative nth leaves no plan, as call numbers start at 1 and 0 is free to mean none.
  plan.failAt = nth > 0 ? plan.calls + nth : 0;
  plan.persistent = persistent;
  plan.error = error != 0 ? error : UsualError(kind);
  // Drops the part left by an earlier FailWritePartly, so that a plain write failure writes
  // nothing.
  plan.moved = 0;
}

// Like FailCall for writes, but the failing call first lets up to moved bytes through;
// CFaultFile::Write holds that to less than the whole buffer.
void CFaultPlatform::FailWritePartly(int nth, size_t moved, bool persistent, uint32_t error) {
  std::lock_guard<std::mutex> lock(mutex);
  Plan& plan = plans[static_cast<size_t>(FaultKind::Write)];
  plan.failAt = nth > 0 ? plan.calls + nth : 0;
  plan.persistent = persistent;
  plan.error = error != 0 ? error : UsualError(FaultKind::Write);
  plan.moved = moved;
}

// Takes back the plan only. Calls and failures keep their counts, and a later FailCall still
// counts from the current call.
void CFaultPlatform::Clear(FaultKind kind) {
  std::lock_guard<std::mutex> lock(mutex);
  plans[static_cast<size_t>(kind)].failAt = 0;
}

// Counts every call that asked ShouldFail, whether it was then passed on or failed.
int CFaultPlatform::Calls(FaultKind kind) const {
  std::lock_guard<std::mutex> lock(mutex);
  return plans[static_cast<size_t>(kind)].calls;
}

// Counts injected failures only; errors from the wrapped platform do not appear here.
int CFaultPlatform::Failures(FaultKind kind) const {
  std::lock_guard<std::mutex> lock(mutex);
  return plans[static_cast<size_t>(kind)].failures;
}

// Counts one call and decides its fate. Counting and deciding happen under one lock, so of several
// threads exactly one gets the planned call number. The lock is gone by the time the wrapper calls
// the wrapped service. On a yes *error is always written and so must not be null; moved may be.
bool CFaultPlatform::ShouldFail(FaultKind kind, uint32_t* error, size_t* moved) {
  std::lock_guard<std::mutex> lock(mutex);
  Plan& plan = plans[static_cast<size_t>(kind)];
  const int call = ++plan.calls;
  // Continuing the example of failAt = 7: calls 1 to 6 pass, call 7 fails, and call 8 fails only
  // under a persistent plan.
  if (plan.failAt == 0 || call < plan.failAt) return false;
  if (call > plan.failAt && !plan.persistent) return false;
  // The partial write belongs to the first failing call; later failures of a persistent plan write
  // nothing, like a disk that stays full.
  if (moved != nullptr) *moved = call == plan.failAt ? plan.moved : 0;
  // A single failure uses up its plan, so the following calls pass without a Clear.
  if (!plan.persistent) plan.failAt = 0;
  ++plan.failures;
  *error = plan.error;
  return true;
}

// The accessors hand out the same wrapper each time; the references are valid as long as this
// platform lives.
IFileSystem& CFaultPlatform::Files() {
  return services->files;
}
IPaths& CFaultPlatform::Paths() {
  return services->paths;
}
IProfile& CFaultPlatform::Profile() {
  return services->profile;
}
IRegistry& CFaultPlatform::Registry() {
  return services->registry;
}
ISystem& CFaultPlatform::System() {
  return services->system;
}
IShell& CFaultPlatform::Shell() {
  return services->shell;
}
IPower& CFaultPlatform::Power() {
  return services->power;
}
IDriverSetup& CFaultPlatform::DriverSetup() {
  return services->driverSetup;
}
IShellLinks& CFaultPlatform::ShellLinks() {
  return services->shellLinks;
}
IResourceUpdates& CFaultPlatform::ResourceUpdates() {
  return services->resourceUpdates;
}

}  // namespace setup
