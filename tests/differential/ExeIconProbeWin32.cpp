// exeicon_probe replace FOLDER ICON PROGRAM...: gives each program in FOLDER the icon
// FOLDER\ICON with ReplaceExeIcon on the real system, one line per program with the result.
// exeicon_probe start PROGRAM: says whether the program starts: a library is loaded, a
// program that ends by itself reports its exit code, one that waits for its user is ended once
// it does.
#include <cstdio>
#include <string>

#include "icons/ExeIcon.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WinApi.h"

using namespace setup;

namespace {

int Replace(int argc, char** argv) {
  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  SetOs(platform.get());
  const std::string folder = argv[2];
  const std::string icon = folder + "\\" + argv[3];
  for (int i = 4; i < argc; ++i) {
    const bool replaced = ReplaceExeIcon(icon, folder + "\\" + argv[i]);
    std::printf("%s: %s\n", argv[i], replaced ? "replaced" : "not replaced");
  }
  SetOs(nullptr);
  return 0;
}

bool EndsWith(const std::string& text, const char* end) {
  const std::string tail(end);
  return text.size() >= tail.size() &&
         _stricmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

int Start(const std::string& program) {
  if (EndsWith(program, ".dll")) {
    HMODULE library = LoadLibraryA(program.c_str());
    std::printf("%s\n", library != nullptr ? "loads" : "does not load");
    if (library != nullptr) FreeLibrary(library);
    return 0;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string commandLine = "\"" + program + "\"";
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::printf("does not start (error %lu)\n", GetLastError());
    return 0;
  }
  // Idle means the program reached its message loop (or a message box) and waits for its user.
  const DWORD idle = WaitForInputIdle(process.hProcess, 15000);
  if (WaitForSingleObject(process.hProcess, 300) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("exits with %lu\n", code);
  } else if (idle == 0) {
    std::printf("waits for its user\n");
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
  } else {
    std::printf("neither ends nor waits for its user\n");
    TerminateProcess(process.hProcess, 0);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "replace" && argc >= 4) return Replace(argc, argv);
  if (command == "start" && argc == 3) return Start(argv[2]);
  std::fprintf(stderr, "usage: exeicon_probe replace FOLDER ICON PROGRAM... | start PROGRAM\n");
  return 2;
}
