#include "platform/win32/Win32ResourceUpdate.h"

#include "platform/win32/WinApi.h"

namespace setup::win32 {

namespace {

class CWin32ResourceUpdate final : public IResourceUpdate {
 public:
  explicit CWin32ResourceUpdate(HANDLE handle) : handle(handle) {}
  ~CWin32ResourceUpdate() override {
    // The handle is released only by ending the update; discarding writes nothing.
    if (handle != nullptr) EndUpdateResourceA(handle, TRUE);
  }
  CWin32ResourceUpdate(const CWin32ResourceUpdate&) = delete;
  CWin32ResourceUpdate& operator=(const CWin32ResourceUpdate&) = delete;

  bool Update(uint16_t type, uint16_t number, uint16_t language, const std::string& data) override {
    if (handle == nullptr) return false;
    // Adds the resource, or replaces the one of the same type, name and language; the data is
    // copied, so the buffer need not outlive the call. FALSE on failure.
    return UpdateResourceA(handle, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(number), language,
                           const_cast<char*>(data.data()),
                           static_cast<DWORD>(data.size())) != FALSE;
  }

  bool End(bool discard) override {
    if (handle == nullptr) return false;
    // Writes the collected changes into the file (or drops them) and frees the handle in every
    // case, failed or not.
    const BOOL ended = EndUpdateResourceA(handle, discard ? TRUE : FALSE);
    handle = nullptr;
    return ended != FALSE;
  }

 private:
  HANDLE handle;
};

}  // namespace

std::unique_ptr<IResourceUpdate> CWin32ResourceUpdates::Begin(const std::string& programPath) {
  // FALSE: the program's existing resources are kept. Null when the file cannot be opened for
  // writing or holds no program image.
  HANDLE handle = BeginUpdateResourceA(programPath.c_str(), FALSE);
  if (handle == nullptr) return nullptr;
  return std::make_unique<CWin32ResourceUpdate>(handle);
}

}  // namespace setup::win32
