/*
 * Builds a chain of wrappers around a shell link. CreateLink wraps the inner link object, and that
 * object's QueryPersistFile wraps the file interface, so the fault platform reference travels down
 * to Save and Load. Each step asks ShouldFail first and reaches the inner object only when no
 * failure is due.
 */
#include "platform/fault/FaultShellLinks.h"

namespace setup {

namespace {

class CFaultLinkFile final : public IShellLinkFile {
 public:
  CFaultLinkFile(std::unique_ptr<IShellLinkFile> inner, CFaultPlatform& faults)
      : inner(std::move(inner)), faults(faults) {}

  HResult Save(const std::u16string& path, bool remember) override {
    uint32_t code = 0;
    // The code is returned as the HResult itself, without conversion, so an error given to
    // FailCall for this kind has to be an HRESULT and not a Win32 error number.
    if (faults.ShouldFail(FaultKind::ShellLinkSave, &code)) return static_cast<HResult>(code);
    return inner->Save(path, remember);
  }
  HResult Load(const std::u16string& path, uint32_t mode) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ShellLinkLoad, &code)) return static_cast<HResult>(code);
    return inner->Load(path, mode);
  }

 private:
  std::unique_ptr<IShellLinkFile> inner;
  CFaultPlatform& faults;
};

class CFaultLinkObject final : public IShellLinkObject {
 public:
  CFaultLinkObject(std::unique_ptr<IShellLinkObject> inner, CFaultPlatform& faults)
      : inner(std::move(inner)), faults(faults) {}

  std::unique_ptr<IShellLinkEdit> QueryShellLink(HResult* result) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::ShellLinkInterface, &code)) {
      *result = static_cast<HResult>(code);
      return nullptr;
    }
    // The edit interface goes out unwrapped, so calls made on it are neither counted nor failed
    // here.
    return inner->QueryShellLink(result);
  }
  std::unique_ptr<IShellLinkFile> QueryPersistFile(HResult* result) override {
    uint32_t code = 0;
    if (faults.ShouldFail(FaultKind::PersistFileInterface, &code)) {
      *result = static_cast<HResult>(code);
      return nullptr;
    }
    std::unique_ptr<IShellLinkFile> file = inner->QueryPersistFile(result);
    if (file == nullptr) return nullptr;
    return std::make_unique<CFaultLinkFile>(std::move(file), faults);
  }

 private:
  std::unique_ptr<IShellLinkObject> inner;
  CFaultPlatform& faults;
};

}  // namespace

std::unique_ptr<IShellLinkObject> CFaultShellLinks::CreateLink(HResult* result) {
  uint32_t code = 0;
  if (faults.ShouldFail(FaultKind::ShellLinkCreate, &code)) {
    *result = static_cast<HResult>(code);
    return nullptr;
  }
  std::unique_ptr<IShellLinkObject> object = inner.CreateLink(result);
  // A real failure passes through with the result the inner call left; wrapping null would hide it
  // from the caller.
  if (object == nullptr) return nullptr;
  return std::make_unique<CFaultLinkObject>(std::move(object), faults);
}

}  // namespace setup
