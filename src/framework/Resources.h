// What a back end that does not use the system's resource loader needs of the program's
// resources: dialog templates, strings by language, bitmap sizes, icons and the animation
// clip. The headless back end reads them through this interface, implemented over the
// compiled resources of the program (or by a test's own table).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/WindowTypes.h"

namespace setup {

// One control of a dialog template. Positions and sizes are in dialog units.
struct DialogItemTemplate {
  int id = 0;
  // Window class by name: "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"
  // (the predefined atoms 0x80-0x85 give these names), "msctls_progress32", "SysAnimate32".
  std::string className;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::u16string text;
  // A title given as a resource number (the image of an SS_ICON or SS_BITMAP static); -1
  // when the title is text.
  int titleResourceId = -1;
};

struct DialogTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  std::u16string caption;
  // DS_SETFONT: point size, weight, italic, face.
  int pointSize = 0;
  int weight = 0;
  bool italic = false;
  std::u16string faceName;
  std::vector<DialogItemTemplate> items;
};

class IResources {
 public:
  virtual ~IResources() = default;
  virtual std::optional<DialogTemplate> FindDialog(int id) = 0;
  virtual std::optional<std::u16string> FindString(int id, uint32_t language) = 0;
  // Width and height in pixels of a bitmap resource.
  virtual std::optional<CSize> FindBitmap(int id) = 0;
  virtual bool HasIcon(int id) = 0;
  // An "AVI" resource (the animation clip).
  virtual bool HasClip(int id) = 0;
};

}  // namespace setup
