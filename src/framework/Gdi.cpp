/*
 * Wraps the window system's font, brush and bitmap handles, with Attach replacing whatever an
 * object held before.
 */
#include "framework/Gdi.h"

#include "framework/WindowSystem.h"

namespace setup {

bool CGdiObject::DeleteObject() {
  if (handle == nullptr) return false;
  const bool deleted = WindowSystem().DeleteObject(handle);
  // Cleared even when the deletion fails, so the destructor cannot delete the handle twice.
  handle = nullptr;
  return deleted;
}

bool CGdiObject::Attach(GdiHandle newHandle) {
  // A failed creation passes null, which still deletes the old object.
  DeleteObject();
  handle = newHandle;
  return handle != nullptr;
}

bool CFont::CreateFontIndirect(const LogFont& description) {
  return Attach(WindowSystem().CreateFontIndirect(description));
}

bool CBrush::CreateSolidBrush(ColorRef color) {
  return Attach(WindowSystem().CreateSolidBrush(color));
}

bool CBitmap::LoadBitmap(int resourceId) {
  return Attach(WindowSystem().LoadBitmap(resourceId));
}

CSize CBitmap::GetSize() const {
  if (GetSafeHandle() == nullptr) return {};
  return WindowSystem().GetBitmapSize(GetSafeHandle());
}

}  // namespace setup
