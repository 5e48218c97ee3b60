#include "platform/emulated/EmulatedRegistry.h"

#include "platform/WinConstants.h"

namespace setup::emulated {

namespace {

constexpr long kSuccess = static_cast<long>(win::kErrorSuccess);

// A sub-key path may not start with a backslash.
bool IsBadPath(const std::string& subKey) {
  return !subKey.empty() && subKey[0] == '\\';
}

}  // namespace

std::optional<CEmulatedRegistry::Handle> CEmulatedRegistry::Lookup(RegKey key) const {
  const auto found = handles.find(key);
  if (found != handles.end()) return found->second;
  if (RegistryKey* predefined = store.Root(key)) return Handle{predefined, win::kKeyAllAccess};
  return std::nullopt;
}

RegKey CEmulatedRegistry::AddHandle(RegistryKey* key, uint32_t access) {
  const RegKey handle = nextHandle;
  // Handle values are multiples of four, as the system's are.
  nextHandle += 4;
  handles[handle] = Handle{key, access};
  return handle;
}

long CEmulatedRegistry::OpenKey(RegKey parent, const std::string& subKey, uint32_t access,
                                RegKey* result) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> from = Lookup(parent);
  if (!from) return static_cast<long>(win::kErrorInvalidHandle);
  if (IsBadPath(subKey)) return static_cast<long>(win::kErrorBadPathname);
  RegistryKey* key = CRegistryStore::Find(from->key, subKey);
  if (key == nullptr) return static_cast<long>(win::kErrorFileNotFound);
  *result = AddHandle(key, access);
  return kSuccess;
}

long CEmulatedRegistry::CreateKey(RegKey parent, const std::string& subKey, uint32_t access,
                                  RegKey* result, uint32_t* disposition) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> from = Lookup(parent);
  if (!from) return static_cast<long>(win::kErrorInvalidHandle);
  if (IsBadPath(subKey)) return static_cast<long>(win::kErrorBadPathname);
  RegistryKey* key = CRegistryStore::Find(from->key, subKey);
  bool created = false;
  if (key == nullptr) {
    // Opening an existing key needs no right on the parent; adding one needs this one.
    if ((from->access & win::kKeyCreateSubKey) == 0)
      return static_cast<long>(win::kErrorAccessDenied);
    key = CRegistryStore::Create(from->key, subKey, &created);
  }
  *result = AddHandle(key, access);
  if (disposition != nullptr)
    *disposition = created ? win::kRegCreatedNewKey : win::kRegOpenedExistingKey;
  return kSuccess;
}

long CEmulatedRegistry::QueryValue(RegKey key, const std::string& name, uint32_t* type,
                                   std::string* data) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> handle = Lookup(key);
  if (!handle) return static_cast<long>(win::kErrorInvalidHandle);
  if ((handle->access & win::kKeyQueryValue) == 0)
    return static_cast<long>(win::kErrorAccessDenied);
  const RegistryValue* value = handle->key->Value(name);
  if (value == nullptr) return static_cast<long>(win::kErrorFileNotFound);
  if (type != nullptr) *type = value->type;
  if (data != nullptr) *data = value->data;
  return kSuccess;
}

long CEmulatedRegistry::SetValue(RegKey key, const std::string& name, uint32_t type,
                                 const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> handle = Lookup(key);
  if (!handle) return static_cast<long>(win::kErrorInvalidHandle);
  if ((handle->access & win::kKeySetValue) == 0) return static_cast<long>(win::kErrorAccessDenied);
  handle->key->SetValue(name, type, data);
  return kSuccess;
}

long CEmulatedRegistry::SetDefaultValue(RegKey key, const std::string& subKey,
                                        const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> handle = Lookup(key);
  if (!handle) return static_cast<long>(win::kErrorInvalidHandle);
  if (IsBadPath(subKey)) return static_cast<long>(win::kErrorBadPathname);
  RegistryKey* target = CRegistryStore::Find(handle->key, subKey);
  if (target == nullptr) {
    if ((handle->access & win::kKeyCreateSubKey) == 0)
      return static_cast<long>(win::kErrorAccessDenied);
    target = CRegistryStore::Create(handle->key, subKey, nullptr);
  } else if (target == handle->key && (handle->access & win::kKeySetValue) == 0) {
    return static_cast<long>(win::kErrorAccessDenied);
  }
  // The text is stored with its terminating zero, whatever length the caller passed.
  target->SetValue("", win::kRegSz, text + '\0');
  return kSuccess;
}

long CEmulatedRegistry::CloseKey(RegKey key) {
  std::lock_guard<std::mutex> lock(mutex);
  if (handles.erase(key) != 0) return kSuccess;
  if (store.Root(key) != nullptr) return kSuccess;
  return static_cast<long>(win::kErrorInvalidHandle);
}

size_t CEmulatedRegistry::OpenHandles() const {
  std::lock_guard<std::mutex> lock(mutex);
  return handles.size();
}

}  // namespace setup::emulated
