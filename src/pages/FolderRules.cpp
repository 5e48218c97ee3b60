/*
 * Decides whether typed text can serve as a folder and creates the folder on request.
 * ValidateFolder runs MakeFolderPath first as a pure text check and, once the user has answered
 * Yes to the question, a second time to create the levels. In between it asks the file system what
 * already stands at the path. A result of FolderInvalid or FolderCannotCreate has been shown in a
 * message box before ValidateFolder returns it.
 */
#include "pages/FolderRules.h"

#include <algorithm>

#include "framework/WinApp.h"
#include "framework/WindowSystem.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"

namespace setup {

namespace {

// Paths hold at most this many characters.
constexpr size_t kMaxPathText = win::kMaxPath - 1;

bool IsFolder(const std::string& path) {
  const uint32_t attributes = Os().Files().GetAttributes(path);
  // The failure value has every bit set, so the directory test alone would take a missing path for
  // a folder.
  return attributes != win::kInvalidFileAttributes &&
         (attributes & win::kFileAttributeDirectory) != 0;
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "The folder:\n\n<text>\n\n<tail>", the text exactly as typed.
std::string FolderMessage(std::string_view text, std::string_view tail) {
  std::string message = "The folder:\n\n";
  message += text;
  message += "\n\n";
  message += tail;
  return message;
}

int Ask(const std::string& message, uint32_t style) {
  if (CWinApp* app = CurrentApp()) return app->MessageBox(message, style);
  return WindowSystem().MessageBox(nullptr, message, "", style);
}

void ReportFailure(std::string_view text, int result) {
  const std::string message = result == FolderInvalid
                                  ? FolderMessage(text, "is invalid. Please reenter.")
                                  : FolderMessage(text, "can not be created. Please double check.");
  Ask(message, win::kMbOk | win::kMbIconExclamation);
}

}  // namespace

bool IsValidFolderName(std::string_view component) {
  if (component.empty()) return false;
  const auto edge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
  // front and back need the non-empty component ensured above.
  if (edge(component.front()) || edge(component.back())) return false;
  return component.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

int MakeFolderPath(std::string_view text, bool checkOnly) {
  const std::string path(text.substr(0, kMaxPathText));
  // Two characters cannot hold drive, colon and backslash; past this line, indexes 0 to 2 exist.
  if (path.size() <= 2) return FolderInvalid;
  if (!IsDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\') return FolderInvalid;
  if (path.size() == 3) return checkOnly || IsFolder(path) ? FolderOk : FolderCannotCreate;
  size_t start = 3;
  for (;;) {
    // For "C:\ab\c" the first pass has start 3 and stop 5, giving "ab" and the level "C:\ab"; the
    // second has start 6 and stop 7, the path's size, and ends the loop.
    const size_t stop = std::min(path.find('\\', start), path.size());
    if (!IsValidFolderName(std::string_view(path).substr(start, stop - start))) {
      return FolderInvalid;
    }
    if (!checkOnly) {
      const std::string level = path.substr(0, stop);
      // An existing level is fine; whatever the call says, the level must be a folder now.
      Os().Files().CreateDirectory(level);
      if (!IsFolder(level)) return FolderCannotCreate;
    }
    if (stop == path.size()) return FolderOk;
    start = stop + 1;
    if (start == path.size()) return FolderInvalid;  // a trailing backslash
  }
}

int ValidateFolder(std::string_view text) {
  // Checking the text alone first keeps malformed input from reaching the file system or the
  // question.
  int result = MakeFolderPath(text, true);
  if (result != FolderOk) {
    ReportFailure(text, result);
    return result;
  }
  const std::string path(text);
  const uint32_t attributes = Os().Files().GetAttributes(path);
  if (attributes != win::kInvalidFileAttributes) {
    if ((attributes & win::kFileAttributeDirectory) != 0) return FolderOk;
    // A file of that name: nothing can be installed beneath it.
    ReportFailure(text, FolderCannotCreate);
    return FolderCannotCreate;
  }
  const std::string question =
      FolderMessage(text, "does not exist. Do you want the folder to be created?");
  if (Ask(question, win::kMbYesNo | win::kMbIconQuestion) != win::kIdYes) return FolderDeclined;
  result = MakeFolderPath(text, false);
  if (result != FolderOk) {
    ReportFailure(text, result);
    return result;
  }
  return FolderOk;
}

}  // namespace setup
