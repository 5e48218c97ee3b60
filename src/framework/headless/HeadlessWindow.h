// The state of one in-memory window of the headless back end, as tests and the scenario
// driver read it. Only the window's own thread changes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/Gdi.h"
#include "framework/WindowTypes.h"

namespace setup {
class CWnd;
}

namespace setup::headless {

enum class WindowKind : uint8_t {
  Dialog,
  Button,
  Edit,
  Static,
  ComboBox,
  ListBox,
  Progress,
  Animate,
  Other
};

struct SystemMenuItem {
  uint32_t flags = 0;
  uint32_t commandId = 0;
  std::string text;  // UTF-8
};

// The colours a control was last painted with: what its parent's WM_CTLCOLOR answered.
struct PaintColors {
  bool painted = false;
  ColorRef textColor = 0;
  ColorRef bkColor = 0;
  int bkMode = 0;
  bool hasBrush = false;
  ColorRef brushColor = 0;
};

struct HeadlessWindow {
  WindowHandle handle = nullptr;
  bool alive = true;
  WindowKind kind = WindowKind::Other;
  std::string className;          // "#32770" for dialogs
  WindowHandle parent = nullptr;  // for a top-level window: its owner
  bool isChild = false;
  std::vector<WindowHandle> children;  // in creation (template) order
  int controlId = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  // Child: in the parent's client coordinates; top-level: screen coordinates.
  CRect rect;
  std::string text;  // ANSI bytes as given; wide texts are kept as UTF-8
  GdiHandle font = nullptr;
  bool needsPaint = false;
  PaintColors colors;

  // Dialogs.
  CWnd* object = nullptr;
  int templateId = 0;
  int baseUnitX = 7;
  int baseUnitY = 16;
  int defaultId = 0;
  bool modal = false;
  bool ended = false;
  intptr_t result = 0;
  IconHandle bigIcon = nullptr;
  IconHandle smallIcon = nullptr;
  std::vector<SystemMenuItem> systemMenu;  // the items appended to the system menu

  // Buttons.
  int check = 0;
  bool pressed = false;
  // Combo boxes.
  std::vector<std::string> items;
  int curSel = -1;
  // Progress bars.
  int rangeMin = 0;
  int rangeMax = 100;
  int pos = 0;
  int step = 10;
  // Animation controls: the open clip (0: none) and the playing state.
  int clipId = 0;
  bool playing = false;
  int playFrom = 0;
  int playTo = 0;
  int playRepeat = 0;
  // Static images (SS_ICON, SS_BITMAP): the resource named in the template.
  int imageId = -1;
  IconHandle icon = nullptr;
  // Edit controls.
  int limitText = 0;

  struct Timer {
    uint32_t periodMs = 0;
    uint64_t dueMs = 0;
  };
  std::map<uintptr_t, Timer> timers;
};

}  // namespace setup::headless
