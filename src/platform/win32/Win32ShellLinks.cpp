#include "platform/win32/Win32ShellLinks.h"

#include <vector>

#include "platform/win32/WinApi.h"
// windows.h first: the shell and COM headers need its types.
#include <objbase.h>
#include <shlobj.h>

namespace setup::win32 {

namespace {

// A COM interface pointer, released when the holder goes.
template <typename Interface>
class CComRef {
 public:
  explicit CComRef(Interface* pointer) : pointer(pointer) {}
  ~CComRef() {
    if (pointer != nullptr) pointer->Release();
  }
  CComRef(const CComRef&) = delete;
  CComRef& operator=(const CComRef&) = delete;
  Interface* operator->() const { return pointer; }
  Interface* Get() const { return pointer; }

 private:
  Interface* pointer;
};

// The getters write a terminated text of at most capacity - 1 characters into the buffer; it
// is cleared first so that a call that fails without writing leaves an empty text.
template <typename Call>
HResult GetText(size_t capacity, std::string* text, Call call) {
  if (capacity == 0) return E_INVALIDARG;
  std::vector<char> buffer(capacity, '\0');
  const HRESULT result = call(buffer.data(), static_cast<int>(capacity));
  buffer.back() = '\0';
  text->assign(buffer.data());
  return result;
}

class CWin32LinkEdit final : public IShellLinkEdit {
 public:
  explicit CWin32LinkEdit(IShellLinkA* link) : link(link) {}

  HResult SetPath(const std::string& path) override { return link->SetPath(path.c_str()); }
  HResult SetWorkingDirectory(const std::string& folder) override {
    return link->SetWorkingDirectory(folder.c_str());
  }
  HResult SetDescription(const std::string& text) override {
    return link->SetDescription(text.c_str());
  }
  HResult SetIconLocation(const std::string& path, int index) override {
    return link->SetIconLocation(path.c_str(), index);
  }
  HResult GetPath(size_t capacity, uint32_t flags, std::string* path) override {
    // No find data is asked for: the null pointer is allowed.
    return GetText(capacity, path, [&](char* buffer, int size) {
      return link->GetPath(buffer, size, nullptr, flags);
    });
  }
  HResult GetWorkingDirectory(size_t capacity, std::string* folder) override {
    return GetText(capacity, folder,
                   [&](char* buffer, int size) { return link->GetWorkingDirectory(buffer, size); });
  }
  HResult GetDescription(size_t capacity, std::string* text) override {
    return GetText(capacity, text,
                   [&](char* buffer, int size) { return link->GetDescription(buffer, size); });
  }
  HResult GetIconLocation(size_t capacity, std::string* path, int* index) override {
    int icon = 0;
    const HResult result = GetText(capacity, path, [&](char* buffer, int size) {
      return link->GetIconLocation(buffer, size, &icon);
    });
    *index = icon;
    return result;
  }
  // No window: with SLR_NO_UI the shell asks nothing of the user.
  HResult Resolve(uint32_t flags) override { return link->Resolve(nullptr, flags); }

 private:
  CComRef<IShellLinkA> link;
};

class CWin32LinkFile final : public IShellLinkFile {
 public:
  explicit CWin32LinkFile(IPersistFile* file) : file(file) {}

  HResult Save(const std::u16string& path, bool remember) override {
    return file->Save(reinterpret_cast<LPCOLESTR>(path.c_str()), remember ? TRUE : FALSE);
  }
  HResult Load(const std::u16string& path, uint32_t mode) override {
    return file->Load(reinterpret_cast<LPCOLESTR>(path.c_str()), mode);
  }

 private:
  CComRef<IPersistFile> file;
};

class CWin32LinkObject final : public IShellLinkObject {
 public:
  explicit CWin32LinkObject(IUnknown* object) : object(object) {}

  // QueryInterface leaves the pointer null on failure; on success it holds one reference,
  // which the face releases.
  std::unique_ptr<IShellLinkEdit> QueryShellLink(HResult* result) override {
    IShellLinkA* link = nullptr;
    *result = object->QueryInterface(IID_IShellLinkA, reinterpret_cast<void**>(&link));
    if (FAILED(*result) || link == nullptr) return nullptr;
    return std::make_unique<CWin32LinkEdit>(link);
  }
  std::unique_ptr<IShellLinkFile> QueryPersistFile(HResult* result) override {
    IPersistFile* file = nullptr;
    *result = object->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(*result) || file == nullptr) return nullptr;
    return std::make_unique<CWin32LinkFile>(file);
  }

 private:
  CComRef<IUnknown> object;
};

}  // namespace

HResult CWin32ShellLinks::Initialize() {
  // S_FALSE when the thread already had COM; either way one CoUninitialize matches it.
  return CoInitialize(nullptr);
}

void CWin32ShellLinks::Uninitialize() {
  CoUninitialize();
}

std::unique_ptr<IShellLinkObject> CWin32ShellLinks::CreateLink(HResult* result) {
  IUnknown* object = nullptr;
  *result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                             IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(*result) || object == nullptr) return nullptr;
  return std::make_unique<CWin32LinkObject>(object);
}

bool CWin32ShellLinks::AnsiToWide(const std::string& text, size_t capacity, std::u16string* wide) {
  // With the whole string (-1) the count includes the terminator; 0 means it did not fit
  // (ERROR_INSUFFICIENT_BUFFER) and the buffer's content is then not to be used.
  if (capacity == 0) return false;  // a zero count would ask for the size instead
  std::vector<wchar_t> buffer(capacity, L'\0');
  const int written =
      MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer.data(), static_cast<int>(capacity));
  if (written <= 0) return false;
  wide->assign(buffer.begin(), buffer.begin() + (written - 1));
  return true;
}

}  // namespace setup::win32
