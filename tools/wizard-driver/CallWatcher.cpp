/*
 * Watches a running 32-bit setup as its debugger and writes chosen system calls to an events file.
 * A thread of its own attaches to the process, and the first breakpoint event makes the session
 * put breakpoints on the hooked functions found in the setup's import table. A hit at a function's
 * entry collects the arguments and sets a second breakpoint at the return address; the hit there
 * adds the result and records the line. Start waits until the breakpoints stand or have failed,
 * and Stop ends the watch and leaves the setup running.
 */
#include "CallWatcher.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/EventText.h"

namespace setup::driver {

namespace {

// Tells OnBreakpoint which arguments to read at the entry and what to record at the return.
enum class Hook { ShellExecute, CopyOemInf, AdjustPrivileges, ExitWindows };

struct HookName {
  Hook hook;
  const char* dll;
  const char* function;
};

constexpr HookName kHooks[] = {
    {Hook::ShellExecute, "shell32.dll", "ShellExecuteA"},
    {Hook::CopyOemInf, "setupapi.dll", "SetupCopyOEMInfA"},
    {Hook::AdjustPrivileges, "advapi32.dll", "AdjustTokenPrivileges"},
    {Hook::ExitWindows, "user32.dll", "ExitWindowsEx"},
};

// The instruction is one byte long, so it can replace the start of any other without touching what
// follows it.
constexpr BYTE kInt3 = 0xCC;
// With this bit in EFLAGS the processor runs one instruction and then raises a single-step
// exception.
constexpr DWORD kTrapFlag = 0x100;

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// The state of one watch. Addresses are 32-bit addresses in the setup's process, not pointers
// here, so memory is reached through Read and WriteByte. Only the watching thread uses a session,
// so it needs no lock.
class CDebugSession {
 public:
  CDebugSession(DWORD processId, const std::wstring& eventsFile)
      : processId(processId), eventsFile(eventsFile) {}

  // Handles one debug event; false when the process has ended.
  bool Handle(const DEBUG_EVENT& event, DWORD* status);
  bool Armed() const { return armed; }
  const std::string& Error() const { return error; }
  void Disarm();

 private:
  template <typename T>
  bool Read(DWORD address, T* value) const {
    // A partial read counts as failed.
    SIZE_T got = 0;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<UINT_PTR>(address)),
                             value, sizeof(T), &got) &&
           got == sizeof(T);
  }
  bool WriteByte(DWORD address, BYTE value);
  std::string ReadText(DWORD address) const;
  DWORD LastErrorOf(HANDLE thread, const CONTEXT& context) const;
  bool Arm();
  // The end is exclusive. It is known only after Arm has read the headers.
  bool InImage(DWORD address) const { return address >= imageBase && address < imageEnd; }
  void Record(const std::string& line);
  bool OnBreakpoint(DWORD threadId, DWORD address);
  void OnSingleStep(DWORD threadId);

  struct Breakpoint {
    Hook hook;
    BYTE original = 0;
  };
  // A call on its way: where it returns, and what its entry saw.
  struct Pending {
    Hook hook;
    DWORD threadId;
    BYTE original;
    std::string line;  // the event's text so far
    DWORD buffer = 0;  // SetupCopyOEMInfA's destination buffer
  };

  DWORD processId;
  std::wstring eventsFile;
  HANDLE process = nullptr;
  DWORD imageBase = 0, imageEnd = 0;
  // These handles come with the debug events, and the system closes them when the exit events are
  // continued, so nothing here closes them.
  std::map<DWORD, HANDLE> threads;
  // These breakpoints stay for the whole watch, while those in returns are removed at their first
  // hit by the waiting thread.
  std::map<DWORD, Breakpoint> entries;  // by address
  std::map<DWORD, Pending> returns;     // by return address
  std::map<DWORD, DWORD> stepping;      // thread -> entry to set again after one step
  bool armed = false;
  std::string error;
};

bool CDebugSession::WriteByte(DWORD address, BYTE value) {
  LPVOID at = reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(address));
  DWORD old = 0;
  // Code pages are normally not writable, so the protection is lifted for the write and put back
  // after it. old stays 0 if that fails, and then there is nothing to put back.
  VirtualProtectEx(process, at, 1, PAGE_EXECUTE_READWRITE, &old);
  SIZE_T written = 0;
  const BOOL ok = WriteProcessMemory(process, at, &value, 1, &written);
  if (old != 0) VirtualProtectEx(process, at, 1, old, &old);
  // Without this the processor might go on running the old instruction byte.
  FlushInstructionCache(process, at, 1);
  return ok && written == 1;
}

// Reads byte by byte, so a text that ends just before an unreadable page still comes out whole. A
// null address gives an empty text, a failed read gives what was read so far, and 4096 characters
// are the limit.
std::string CDebugSession::ReadText(DWORD address) const {
  std::string text;
  if (address == 0) return text;
  for (char c;
       text.size() < 4096 && Read(address + static_cast<DWORD>(text.size()), &c) && c != '\0';)
    text += c;
  return text;
}

DWORD CDebugSession::LastErrorOf(HANDLE thread, const CONTEXT& context) const {
  // The thread's environment block, where its last error lies at offset 0x34.
  LDT_ENTRY entry{};
  // In a 32-bit thread the FS segment starts at the environment block. This needs a context
  // fetched with its segment registers.
  if (!GetThreadSelectorEntry(thread, context.SegFs, &entry)) return 0xFFFFFFFF;
  // The descriptor holds the base in three pieces: low 0xD000, middle 0xFD and high 0x7F make
  // 0x7FFDD000.
  const DWORD teb = entry.BaseLow | static_cast<DWORD>(entry.HighWord.Bytes.BaseMid) << 16 |
                    static_cast<DWORD>(entry.HighWord.Bytes.BaseHi) << 24;
  // This value stays, and is recorded, if the block cannot be read.
  DWORD lastError = 0xFFFFFFFF;
  Read(teb + 0x34, &lastError);
  return lastError;
}

void CDebugSession::Record(const std::string& line) {
  // Opened and closed for each line, so every event is in the file at once and others can read it
  // meanwhile. Append access puts each line at the end; if the file cannot be opened, the line is
  // dropped.
  HANDLE file = CreateFileW(eventsFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The functions the import table of the setup names, at the addresses the loader put there.
bool CDebugSession::Arm() {
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  // The DOS header gives the offset of the NT headers, which hold the image size and the place of
  // the import table.
  if (!Read(imageBase, &dos) || !Read(imageBase + static_cast<DWORD>(dos.e_lfanew), &nt)) {
    error = "cannot read the setup's headers";
    return false;
  }
  imageEnd = imageBase + nt.OptionalHeader.SizeOfImage;
  const IMAGE_DATA_DIRECTORY imports =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (DWORD at = imageBase + imports.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor{};
    // An entry without a name ends the table.
    if (!Read(at, &descriptor) || descriptor.Name == 0) break;
    const std::string dll = ReadText(imageBase + descriptor.Name);
    const DWORD names =
        descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
    for (DWORD i = 0;; ++i) {
      DWORD thunk = 0, address = 0;
      if (!Read(imageBase + names + i * 4, &thunk) || thunk == 0) break;
      // A function imported by number has no name to compare.
      if (thunk & IMAGE_ORDINAL_FLAG32) continue;
      // The name follows a two-byte hint.
      const std::string function = ReadText(imageBase + thunk + 2);
      for (const HookName& hook : kHooks) {
        if (lstrcmpiA(dll.c_str(), hook.dll) != 0 || function != hook.function) continue;
        // Names and addresses run in parallel, so the same index finds the address the loader has
        // filled in.
        if (!Read(imageBase + descriptor.FirstThunk + i * 4, &address) || address == 0) continue;
        Breakpoint breakpoint{hook.hook};
        // The original byte has to be read before it is overwritten, as it is needed to run the
        // function and to disarm.
        if (!Read(address, &breakpoint.original) || !WriteByte(address, kInt3)) {
          error = std::string("cannot set a breakpoint on ") + hook.function;
          return false;
        }
        entries[address] = breakpoint;
      }
    }
  }
  armed = true;
  return true;
}

// Has to run before detaching: without a debugger, a breakpoint left in the code would end the
// setup at the next call.
void CDebugSession::Disarm() {
  for (const auto& [address, breakpoint] : entries) WriteByte(address, breakpoint.original);
  for (const auto& [address, pending] : returns) WriteByte(address, pending.original);
  entries.clear();
  returns.clear();
}

// True when the breakpoint was one of ours (the thread's context has been set to go on).
bool CDebugSession::OnBreakpoint(DWORD threadId, DWORD address) {
  const auto thread = threads.find(threadId);
  if (thread == threads.end()) return false;
  CONTEXT context{};
  // The segment registers are asked for because LastErrorOf needs FS.
  context.ContextFlags = CONTEXT_FULL | CONTEXT_SEGMENTS;
  if (!GetThreadContext(thread->second, &context)) return false;

  // A hit at a return address counts only for the thread whose call is pending there.
  if (const auto pending = returns.find(address);
      pending != returns.end() && pending->second.threadId == threadId) {
    // Copied, because erasing the entry invalidates the iterator.
    Pending call = pending->second;
    returns.erase(pending);
    WriteByte(address, call.original);
    // After the breakpoint Eip stands one byte past it. Going back lets the restored instruction
    // run from its start.
    context.Eip = address;
    SetThreadContext(thread->second, &context);
    // A 32-bit Windows function returns its result in Eax.
    const DWORD result = context.Eax;
    switch (call.hook) {
      case Hook::ShellExecute:
        Record(call.line + " result=" + std::to_string(result));
        break;
      case Hook::CopyOemInf:
        // The destination buffer is filled by the call itself, so it can be read only now, and
        // only after success.
        if (result != 0)
          Record(call.line + " destination=" + QuoteEventText(ReadText(call.buffer)) +
                 " result=copied");
        else
          Record(call.line + " result=error " +
                 std::to_string(LastErrorOf(thread->second, context)));
        break;
      case Hook::AdjustPrivileges:
        // The last error is what matters here: AdjustTokenPrivileges can return success although
        // it has not assigned every privilege.
        Record("EnableShutdownPrivilege token=opened lastError=" +
               std::to_string(LastErrorOf(thread->second, context)));
        break;
      // Answered at the entry, so no such call is pending.
      case Hook::ExitWindows:
        break;
    }
    return true;
  }

  const auto entry = entries.find(address);
  if (entry == entries.end()) return false;
  DWORD returnAddress = 0;
  DWORD arguments[8] = {};
  // At the first instruction Esp still points to the return address, with the arguments above it:
  // argument 5 lies at Esp + 24. Eight are read for every hook, though some functions take fewer.
  Read(context.Esp, &returnAddress);
  for (DWORD i = 0; i < 8; ++i) Read(context.Esp + 4 + i * 4, &arguments[i]);
  // Calls from other modules, such as one system library calling another, run on unrecorded.
  if (InImage(returnAddress)) {
    if (entry->second.hook == Hook::ExitWindows) {
      // Recorded, and answered as a started shutdown without calling the system.
      Record("ExitWindows flags=" + Hex(arguments[0]) + " reason=" + Hex(arguments[1]) +
             " result=started");
      context.Eax = TRUE;
      context.Eip = returnAddress;
      // Does what the function's own return would: it removes the return address and two arguments
      // of 4 bytes, 12 bytes in all.
      context.Esp += 4 + 2 * 4;
      SetThreadContext(thread->second, &context);
      return true;
    }
    Pending call{entry->second.hook, threadId, 0, {}, 0};
    switch (call.hook) {
      case Hook::ShellExecute:
        call.line = "ShellExecute verb=" + QuoteEventText(ReadText(arguments[1])) +
                    " file=" + QuoteEventText(ReadText(arguments[2])) +
                    " parameters=" + QuoteEventText(ReadText(arguments[3])) +
                    " directory=" + QuoteEventText(ReadText(arguments[4])) +
                    " show=" + std::to_string(static_cast<int>(arguments[5]));
        break;
      case Hook::CopyOemInf:
        call.line = "SetupCopyOEMInf source=" + QuoteEventText(ReadText(arguments[0]));
        call.buffer = arguments[4];
        break;
      // AdjustTokenPrivileges needs nothing from its entry; its line is built at the return.
      default:
        break;
    }
    // One pending call is kept per return address. Without the count, a second one would read the
    // breakpoint already set there and save it as the original byte.
    if (returns.count(returnAddress) == 0 && Read(returnAddress, &call.original) &&
        WriteByte(returnAddress, kInt3))
      returns[returnAddress] = call;
  }
  // The function runs: its first byte back for one step, then the breakpoint again.
  WriteByte(address, entry->second.original);
  context.Eip = address;
  context.EFlags |= kTrapFlag;
  SetThreadContext(thread->second, &context);
  // Tells OnSingleStep which breakpoint to set again for this thread.
  stepping[threadId] = address;
  return true;
}

void CDebugSession::OnSingleStep(DWORD threadId) {
  const auto step = stepping.find(threadId);
  if (step == stepping.end()) return;
  // Set again only while the entry is still listed, so a disarmed function stays clean.
  if (entries.count(step->second) != 0) WriteByte(step->second, kInt3);
  stepping.erase(step);
  const auto thread = threads.find(threadId);
  if (thread == threads.end()) return;
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (GetThreadContext(thread->second, &context)) {
    // With the flag left on, each further instruction would raise an exception.
    context.EFlags &= ~kTrapFlag;
    SetThreadContext(thread->second, &context);
  }
}

bool CDebugSession::Handle(const DEBUG_EVENT& event, DWORD* status) {
  *status = DBG_CONTINUE;
  switch (event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
      process = event.u.CreateProcessInfo.hProcess;
      imageBase =
          static_cast<DWORD>(reinterpret_cast<UINT_PTR>(event.u.CreateProcessInfo.lpBaseOfImage));
      threads[event.dwThreadId] = event.u.CreateProcessInfo.hThread;
      // Unlike the process and thread handles, the file handles in these events belong to the
      // debugger, which must close them.
      if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
      break;
    case CREATE_THREAD_DEBUG_EVENT:
      threads[event.dwThreadId] = event.u.CreateThread.hThread;
      break;
    case EXIT_THREAD_DEBUG_EVENT:
      threads.erase(event.dwThreadId);
      break;
    case LOAD_DLL_DEBUG_EVENT:
      if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
      break;
    case EXIT_PROCESS_DEBUG_EVENT:
      return false;
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      const DWORD address = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(record.ExceptionAddress));
      // Breakpoints are continued as handled. Exceptions that are neither a breakpoint nor a step
      // asked for here are passed back, so the setup's own handlers get them.
      if (record.ExceptionCode == EXCEPTION_BREAKPOINT) {
        // The first one is the break-in of the attach: the loader has filled the import table.
        if (!armed && error.empty()) {
          // Tried once only: either armed or error is set afterwards, so later breakpoints go to
          // OnBreakpoint.
          Arm();
        } else {
          OnBreakpoint(event.dwThreadId, address);
        }
      } else if (record.ExceptionCode == EXCEPTION_SINGLE_STEP &&
                 stepping.count(event.dwThreadId) != 0) {
        OnSingleStep(event.dwThreadId);
      } else {
        *status = DBG_EXCEPTION_NOT_HANDLED;
      }
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace

// The event is manual-reset and starts unset, so once the thread has reported, it stays signalled
// even if Start begins to wait later.
CCallWatcher::Watch::Watch(DWORD id, std::wstring file)
    : processId(id),
      eventsFile(std::move(file)),
      ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CCallWatcher::Watch::~Watch() {
  if (ready != nullptr) CloseHandle(ready);
}

bool CCallWatcher::Start(DWORD id, const std::wstring& file, DWORD attachMs, std::string* error) {
  watch = std::make_shared<Watch>(id, file);
  // The thread holds its own share of the watch, which therefore outlives this object if the
  // thread is detached.
  thread = win32::CWin32Thread([shared = watch] { Run(*shared); });
  if (!thread.Joinable()) {
    *error = "cannot start the watching thread (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The thread writes startError before it sets the event, so after a successful wait it can be
  // read without a lock.
  if (WaitForSingleObject(watch->ready, attachMs) != WAIT_OBJECT_0) {
    *error = "the setup's calls could not be watched: attaching to it took more than " +
             std::to_string(attachMs / 1000) + " s";
    Stop();
    return false;
  }
  *error = watch->startError;
  return error->empty();
}

// Does nothing if no thread was started or it has been joined already. A thread that does not end
// within 5 seconds is let go and keeps its share of the watch.
void CCallWatcher::Stop() {
  if (!thread.Joinable()) return;
  watch->stopping.store(true);
  if (!thread.JoinWithin(5000)) thread.Detach();
}

// The debug events go to the thread that attached, so this thread lives as long as the
// watch: it answers every event at once, as the whole process waits while one is pending.
void CCallWatcher::Run(Watch& watch) {
  if (!DebugActiveProcess(watch.processId)) {
    watch.startError = "cannot attach to the setup (error " + std::to_string(GetLastError()) + ")";
    SetEvent(watch.ready);
    return;
  }
  // By default the system kills the debugged process when the debugging thread ends; the setup is
  // to go on.
  DebugSetProcessKillOnExit(FALSE);
  CDebugSession session(watch.processId, watch.eventsFile);
  bool running = true;
  bool signalled = false;
  while (running && !watch.stopping.load()) {
    DEBUG_EVENT event{};
    // The short wait lets the loop notice a stop request within about 50 ms when no events come.
    if (!WaitForDebugEvent(&event, 50)) continue;
    DWORD status = DBG_CONTINUE;
    running = session.Handle(event, &status);
    // Attaching first reports the process, its threads and its libraries, so several events pass
    // before the session is armed or has failed. Start is told once.
    if (!signalled && (session.Armed() || !session.Error().empty())) {
      watch.startError = session.Error();
      signalled = true;
      SetEvent(watch.ready);
    }
    // Every event must be continued, the process exit included, or the setup stays frozen.
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  // Reached without a report when the process ended or a stop came first; Start must not be left
  // waiting.
  if (!signalled) {
    watch.startError = "the setup ended before its calls could be watched";
    SetEvent(watch.ready);
  }
  if (running) {
    // Skipped when the process has ended, as there is nothing left to restore or detach from.
    session.Disarm();
    DebugActiveProcessStop(watch.processId);
  }
}

}  // namespace setup::driver
