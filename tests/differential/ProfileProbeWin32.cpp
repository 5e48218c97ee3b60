// Prints the results of the profile cases as the real profile functions give them, each case
// on its own file in a fresh folder under the temporary folder (a new name per case, so no
// cached copy of an earlier file can answer).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProfileCases.h"
#include "ProfileProbeFormat.h"

using namespace setup::differential;

namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(handle);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  CloseHandle(handle);
  return ok;
}

// The buffer is filled with a marker first so that a call that writes nothing (capacity 0)
// or writes past the capacity shows.
std::string RunRead(const ProfileOp& op, const std::string& path) {
  size_t capacity = static_cast<size_t>(op.number);
  std::vector<char> buffer(capacity + 16, '\x7f');
  DWORD count = GetPrivateProfileStringA(op.section.c_str(), op.key.c_str(), op.text.c_str(),
                                         buffer.data(), static_cast<DWORD>(capacity), path.c_str());
  std::string value;
  size_t i = 0;
  while (i < capacity && buffer[i] != '\0') value += buffer[i++];
  std::string out = FormatRead(count, value);
  if (capacity > 0 && i == capacity) out += "  unterminated\n";
  for (size_t j = capacity + 1; j < buffer.size(); ++j) {
    if (buffer[j] != '\x7f') {
      out += "  written past the capacity\n";
      break;
    }
  }
  return out;
}

}  // namespace

int main() {
  // The output is compared byte for byte: no CRLF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  char temp[MAX_PATH];
  if (GetTempPathA(MAX_PATH, temp) == 0) return 2;
  std::string folder = std::string(temp) + "profile-probe-" + std::to_string(GetCurrentProcessId());
  if (!CreateDirectoryA(folder.c_str(), nullptr)) return 2;

  std::string out;
  int index = 0;
  for (const ProfileCase& testCase : ProfileCases()) {
    out += FormatCase(testCase);
    std::string path = folder + "\\case" + std::to_string(++index) + ".ini";
    if (testCase.file && !WriteWholeFile(path, *testCase.file)) {
      out += "  cannot create the file\n";
      continue;
    }
    for (const ProfileOp& op : testCase.ops) {
      out += FormatOp(op);
      switch (op.kind) {
        case ProfileOp::Kind::Read:
          out += RunRead(op, path);
          break;
        case ProfileOp::Kind::ReadInt:
          out += FormatInt(GetPrivateProfileIntA(op.section.c_str(), op.key.c_str(),
                                                 static_cast<INT>(op.number), path.c_str()));
          break;
        case ProfileOp::Kind::Write: {
          BOOL ok = WritePrivateProfileStringA(op.section.c_str(), op.key.c_str(), op.text.c_str(),
                                               path.c_str());
          out += FormatWrite(ok != FALSE, ReadWholeFile(path));
          break;
        }
      }
    }
    DeleteFileA(path.c_str());
  }
  RemoveDirectoryA(folder.c_str());
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  return 0;
}
