#include "platform/win32/Win32Services.h"

namespace setup::win32 {

namespace {

HKEY ToHkey(RegKey key) {
  return reinterpret_cast<HKEY>(key);
}
RegKey FromHkey(HKEY key) {
  return reinterpret_cast<RegKey>(key);
}

}  // namespace

long CWin32Registry::OpenKey(RegKey parent, const std::string& subKey, uint32_t access,
                             RegKey* result) {
  HKEY opened = nullptr;
  // The handle is written only on success; the result is an error code, not GetLastError.
  const LONG status = RegOpenKeyExA(ToHkey(parent), subKey.c_str(), 0, access, &opened);
  *result = FromHkey(opened);
  return status;
}

long CWin32Registry::CreateKey(RegKey parent, const std::string& subKey, uint32_t access,
                               RegKey* result, uint32_t* disposition) {
  HKEY opened = nullptr;
  DWORD how = 0;
  // Opens the key when it exists; creates every missing level otherwise.
  const LONG status = RegCreateKeyExA(ToHkey(parent), subKey.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, access, nullptr, &opened, &how);
  *result = FromHkey(opened);
  if (disposition != nullptr) *disposition = how;
  return status;
}

long CWin32Registry::QueryValue(RegKey key, const std::string& name, uint32_t* type,
                                std::string* data) {
  // An empty name is the key's default value. Without a buffer the call reports the size of
  // the data; with one too small it reports ERROR_MORE_DATA and the size needed, which can
  // grow between the two calls when someone else writes the value.
  DWORD kind = REG_NONE;
  DWORD size = 0;
  LONG status = RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &kind, nullptr, &size);
  if (status == ERROR_SUCCESS && data != nullptr) {
    do {
      data->assign(size, '\0');
      status = RegQueryValueExA(ToHkey(key), name.c_str(), nullptr, &kind,
                                reinterpret_cast<BYTE*>(data->data()), &size);
    } while (status == ERROR_MORE_DATA);
    if (status == ERROR_SUCCESS) {
      data->resize(size);
    } else {
      data->clear();
    }
  }
  if (status == ERROR_SUCCESS && type != nullptr) *type = kind;
  return status;
}

long CWin32Registry::SetValue(RegKey key, const std::string& name, uint32_t type,
                              const std::string& data) {
  // The bytes are stored as given; a REG_SZ caller includes the terminating zero.
  return RegSetValueExA(ToHkey(key), name.c_str(), 0, type,
                        reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

long CWin32Registry::SetDefaultValue(RegKey key, const std::string& subKey,
                                     const std::string& text) {
  // Creates subKey when missing and stores text, with its zero, as the default REG_SZ value;
  // the length argument is ignored by the system.
  return RegSetValueA(ToHkey(key), subKey.c_str(), REG_SZ, text.c_str(),
                      static_cast<DWORD>(text.size()));
}

long CWin32Registry::CloseKey(RegKey key) {
  return RegCloseKey(ToHkey(key));
}

}  // namespace setup::win32
