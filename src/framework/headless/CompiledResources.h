// The program's resources for the headless windows, read from compiled resource data (the
// native build's embedded .res bytes) as the system's loader reads them from a module.
#pragma once

#include <string_view>

#include "framework/ResourceFile.h"
#include "framework/Resources.h"

namespace setup::headless {

class CCompiledResources final : public IResources {
 public:
  // The bytes must outlive the object; false from IsLoaded when they are not a .res file.
  explicit CCompiledResources(std::string_view resBytes) { loaded = file.Load(resBytes); }
  bool IsLoaded() const { return loaded; }

  std::optional<DialogTemplate> FindDialog(int id) override;
  std::optional<std::u16string> FindString(int id, uint32_t language) override;
  std::optional<CSize> FindBitmap(int id) override;
  bool HasIcon(int id) override;
  bool HasClip(int id) override;

 private:
  res::CResourceFile file;
  bool loaded = false;
};

}  // namespace setup::headless
