/*
 * Runs registry calls against the store through a table of handles, each holding a key and the
 * rights it was opened with. A call takes the mutex and looks up its handle; those that take a
 * sub-key then refuse a bad path, let Target choose the view, and find or create the key from
 * there. Lookup, AddHandle and Target take no lock and rely on the caller holding it. The mutex is
 * not recursive, so a thread holding it through Mutex() must release it before calling in here.
 */
#include "platform/emulated/EmulatedRegistry.h"

#include <vector>

#include "platform/WinConstants.h"
#include "platform/emulated/WindowsPath.h"

namespace setup::emulated {

namespace {

constexpr long kSuccess = static_cast<long>(win::kErrorSuccess);

// A sub-key path may not start with a backslash.
bool IsBadPath(const std::string& subKey) {
  return !subKey.empty() && subKey[0] == '\\';
}

const char kSoftware[] = "Software";
const char kWow6432Node[] = "WOW6432Node";

// The names of a key path; empty names (doubled backslashes) are skipped as the store does.
std::vector<std::string> SplitNames(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  // For A\\B the second pass finds end equal to start and adds nothing, giving A and B. A trailing
  // backslash leaves start at the size, where the last pass adds nothing either.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

// Opened handles are tried first, then the store's predefined roots. The result is a copy, so it
// stays valid when AddHandle later changes the map.
std::optional<CEmulatedRegistry::Handle> CEmulatedRegistry::Lookup(RegKey key) const {
  const auto found = handles.find(key);
  if (found != handles.end()) return found->second;
  if (RegistryKey* predefined = store.Root(key)) return Handle{predefined, win::kKeyAllAccess};
  return std::nullopt;
}

// Opening the same key twice gives two handles, each with its own rights and each to be closed.
// Values count upwards, so a closed handle's value is not handed out next.
RegKey CEmulatedRegistry::AddHandle(RegistryKey* key, uint32_t access) {
  const RegKey handle = nextHandle;
  // Handle values are multiples of four, as the system's are.
  nextHandle += 4;
  handles[handle] = Handle{key, access};
  return handle;
}

std::pair<RegistryKey*, std::string> CEmulatedRegistry::Target(RegistryKey* from,
                                                               const std::string& subKey,
                                                               uint32_t access) const {
  const std::vector<std::string> added = SplitNames(subKey);
  // An empty path is the handle's own key, in whichever view it was opened.
  if (!wow64 || (access & win::kKeyWow6464Key) != 0 || added.empty()) return {from, subKey};
  // WOW64 decides on the whole path, so a handle to the 64-bit Software key does not carry
  // its view over to the keys opened beneath it.
  std::vector<std::string> names;
  RegistryKey* root = from;
  // The climb stops at the root, whose own name is left out, so names becomes the path below the
  // root.
  for (; root->parent != nullptr; root = root->parent) names.insert(names.begin(), root->name);
  if (root != store.Root(win::kHkeyLocalMachine)) return {from, subKey};
  names.insert(names.end(), added.begin(), added.end());
  // names[0] exists because added is not empty. A path already inside WOW6432Node is left alone,
  // or the node would be inserted twice.
  if (!EqualsNoCase(names[0], kSoftware) ||
      (names.size() > 1 && EqualsNoCase(names[1], kWow6432Node)))
    return {from, subKey};
  // Software\Acme becomes Software\WOW6432Node\Acme. The walk then starts at the root instead of
  // the handle's key, as the new name lies above the part the caller gave.
  names.insert(names.begin() + 1, kWow6432Node);
  std::string path;
  for (const std::string& name : names) path += (path.empty() ? "" : "\\") + name;
  return {root, path};
}

long CEmulatedRegistry::OpenKey(RegKey parent, const std::string& subKey, uint32_t access,
                                RegKey* result) {
  std::lock_guard<std::mutex> lock(mutex);
  const std::optional<Handle> from = Lookup(parent);
  if (!from) return static_cast<long>(win::kErrorInvalidHandle);
  if (IsBadPath(subKey)) return static_cast<long>(win::kErrorBadPathname);
  const auto [start, path] = Target(from->key, subKey, access);
  RegistryKey* key = CRegistryStore::Find(start, path);
  // On this and the earlier failures *result is left as it was.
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
  const auto [start, path] = Target(from->key, subKey, access);
  RegistryKey* key = CRegistryStore::Find(start, path);
  bool created = false;
  if (key == nullptr) {
    // Opening an existing key needs no right on the parent; adding one needs this one.
    if ((from->access & win::kKeyCreateSubKey) == 0)
      return static_cast<long>(win::kErrorAccessDenied);
    // The new key goes where Target pointed, so a redirected path is also created in the
    // redirected place.
    key = CRegistryStore::Create(start, path, &created);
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
  // A missing value gives the same code as a missing key in OpenKey. Either out pointer may be
  // null, so a caller can ask for the type or the data alone.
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
  // RegSetValueA has no access argument: the sub-key is always in the process's own view.
  const auto [start, path] = Target(handle->key, subKey, 0);
  RegistryKey* target = CRegistryStore::Find(start, path);
  // A missing sub-key is created on the way, which takes the same right as in CreateKey.
  if (target == nullptr) {
    if ((handle->access & win::kKeyCreateSubKey) == 0)
      return static_cast<long>(win::kErrorAccessDenied);
    target = CRegistryStore::Create(start, path, nullptr);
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
  // Closing a predefined key succeeds and changes nothing: Lookup still finds it afterwards.
  if (store.Root(key) != nullptr) return kSuccess;
  return static_cast<long>(win::kErrorInvalidHandle);
}

size_t CEmulatedRegistry::OpenHandles() const {
  std::lock_guard<std::mutex> lock(mutex);
  return handles.size();
}

}  // namespace setup::emulated
