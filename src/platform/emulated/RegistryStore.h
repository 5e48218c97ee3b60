// The registry of an emulated machine as a tree of keys, and its text form in the syntax of
// the Windows registry editor (REGEDIT4). Key and value names compare without regard to case
// and keep the case they were created with; keys and values keep their order of creation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace setup::emulated {

struct RegistryValue {
  std::string name;  // empty: the key's default value
  uint32_t type = 0;
  std::string data;  // raw bytes, as RegSetValueExA stores them
};

struct RegistryKey {
  std::string name;
  RegistryKey* parent = nullptr;
  std::vector<RegistryValue> values;
  std::vector<std::unique_ptr<RegistryKey>> children;

  RegistryKey* Child(const std::string& name) const;
  RegistryKey* AddChild(const std::string& name);
  const RegistryValue* Value(const std::string& name) const;
  void SetValue(const std::string& name, uint32_t type, const std::string& data);
  // "HKEY_LOCAL_MACHINE\Software\..." of this key.
  std::string Path() const;
};

class CRegistryStore {
 public:
  CRegistryStore();

  // The root key of a predefined handle value, or null.
  RegistryKey* Root(uintptr_t handle) const;
  // Walks a relative path of backslash-separated names (empty names are skipped); null when
  // a key is missing.
  static RegistryKey* Find(RegistryKey* from, const std::string& path);
  // Creates every missing key on the way; *created tells whether the last one was new.
  static RegistryKey* Create(RegistryKey* from, const std::string& path, bool* created);

  // Replaces the whole registry by the text; on failure the store is unchanged and *error
  // names the line.
  bool Load(const std::string& text, std::string* error);
  std::string Save() const;

  // Every key, parents before children, in creation order.
  void Walk(const std::function<void(const RegistryKey&)>& visit) const;

 private:
  struct RootKey {
    uintptr_t handle;
    std::unique_ptr<RegistryKey> key;
  };
  std::vector<RootKey> roots;
};

}  // namespace setup::emulated
