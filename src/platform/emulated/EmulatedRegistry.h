// The registry calls of an emulated machine on its registry store: handles with the access
// they were opened with, and the error codes of the real calls.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/Platform.h"
#include "platform/emulated/RegistryStore.h"

namespace setup::emulated {

class CEmulatedRegistry : public IRegistry {
 public:
  explicit CEmulatedRegistry(CRegistryStore& store) : store(store) {}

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

  CRegistryStore& store;
  mutable std::mutex mutex;
  std::unordered_map<RegKey, Handle> handles;
  RegKey nextHandle = 0x100;
};

}  // namespace setup::emulated
