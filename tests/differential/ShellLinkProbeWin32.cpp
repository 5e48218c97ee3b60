// shelllink_probe.exe write DIR: makes the link of every case with the shell's own link object
// (IShellLinkA, IPersistFile) in DIR. shelllink_probe.exe read DIR: loads every case's file
// there with the link object and prints what its getters give (ShellLinkCases.h).
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: the shell link interfaces need its types.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ShellLinkCases.h"

using namespace setup::differential;

namespace {

std::wstring Wide(const std::string& text) {
  wchar_t buffer[MAX_PATH];
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer, MAX_PATH);
  return n > 0 ? std::wstring(buffer) : std::wstring();
}

int Run(bool write, const std::string& folder) {
  int status = 0;
  size_t i = 0;
  for (const LinkCase& c : LinkCases()) {
    const std::string path = folder + "\\" + LinkFileName(++i);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::fprintf(stderr, "no link object\n");
      return 2;
    }
    if (write) {
      link->SetPath(c.target.c_str());
      if (!c.workingDirectory.empty()) link->SetWorkingDirectory(c.workingDirectory.c_str());
      if (!c.description.empty()) link->SetDescription(c.description.c_str());
      if (!c.iconLocation.empty()) link->SetIconLocation(c.iconLocation.c_str(), c.iconIndex);
      if (c.showCommand != 1) link->SetShowCmd(c.showCommand);
      if (FAILED(file->Save(Wide(path).c_str(), FALSE))) status = 1;
    } else if (FAILED(file->Load(Wide(path).c_str(), STGM_READ))) {
      std::printf("case %s\n  unreadable: load failed\n", c.name);
    } else {
      char target[MAX_PATH] = {}, folderText[MAX_PATH] = {}, description[1024] = {},
           icon[MAX_PATH] = {};
      int index = 0, show = 0;
      link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      link->GetWorkingDirectory(folderText, MAX_PATH);
      link->GetDescription(description, sizeof description);
      link->GetIconLocation(icon, MAX_PATH, &index);
      link->GetShowCmd(&show);
      const std::string text = FormatLink(c, target, folderText, description, icon, index, show);
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    file->Release();
    link->Release();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The output is compared byte for byte: no CRLF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "write" && mode != "read") {
    std::fprintf(stderr, "usage: shelllink_probe write|read DIR\n");
    return 2;
  }
  CoInitialize(nullptr);
  const int status = Run(mode == "write", argv[2]);
  CoUninitialize();
  return status;
}
