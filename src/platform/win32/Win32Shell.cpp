#include "platform/win32/Win32Services.h"

namespace setup::win32 {

namespace {
const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}
}  // namespace

intptr_t CWin32Shell::Execute(const std::string& verb, const std::string& file,
                              const std::string& parameters, const std::string& directory,
                              int show) {
  // A null verb is the default one, null parameters and folder mean none; the file is always
  // passed, an empty one failing as a missing file. The result is not a real instance handle:
  // above 32 for success, an error number otherwise.
  HINSTANCE result = ShellExecuteA(nullptr, OrNull(verb), file.c_str(), OrNull(parameters),
                                   OrNull(directory), show);
  return reinterpret_cast<intptr_t>(result);
}

}  // namespace setup::win32
