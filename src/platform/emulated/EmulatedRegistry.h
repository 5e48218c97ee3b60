// The registry calls of an emulated machine on its registry store: handles with the access
// they were opened with, and the error codes of the real calls.
//
// On a 64-bit machine the setup, a 32-bit process, sees HKEY_LOCAL_MACHINE\Software through
// WOW64's registry redirection: a path that leads into it goes to Software\WOW6432Node
// instead, unless the call asks for the 64-bit view (KEY_WOW64_64KEY). Other roots and
// HKEY_LOCAL_MACHINE\System are shared by both views.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/Platform.h"
#include "platform/emulated/RegistryStore.h"

namespace setup::emulated {

class CEmulatedRegistry : public IRegistry {
 public:
  // wow64: the machine redirects a 32-bit process's view (MachineFacts::Wow64).
  explicit CEmulatedRegistry(CRegistryStore& store, bool wow64 = false)
      : store(store), wow64(wow64) {}

  long OpenKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result) override;
  long CreateKey(RegKey parent, const std::string& subKey, uint32_t access, RegKey* result,
                 uint32_t* disposition) override;
  long QueryValue(RegKey key, const std::string& name, uint32_t* type, std::string* data) override;
  long SetValue(RegKey key, const std::string& name, uint32_t type,
                const std::string& data) override;
  long SetDefaultValue(RegKey key, const std::string& subKey, const std::string& text) override;
  long CloseKey(RegKey key) override;

  // Handles not closed yet (predefined keys are never counted).
  size_t OpenHandles() const;
  // Serialises access to the store for whoever reads or saves it while the setup runs.
  std::mutex& Mutex() { return mutex; }

 private:
  struct Handle {
    RegistryKey* key;
    uint32_t access;
  };

  // Null for an unknown handle; predefined keys carry every right.
  std::optional<Handle> Lookup(RegKey key) const;
  RegKey AddHandle(RegistryKey* key, uint32_t access);
  // Where subKey of from leads in the view that access asks for: the key to walk from and
  // the path to walk.
  std::pair<RegistryKey*, std::string> Target(RegistryKey* from, const std::string& subKey,
                                              uint32_t access) const;

  CRegistryStore& store;
  const bool wow64;
  mutable std::mutex mutex;
  std::unordered_map<RegKey, Handle> handles;
  RegKey nextHandle = 0x100;
};

}  // namespace setup::emulated
