// Device contexts, GDI objects and the program's own resources.
#include <algorithm>
#include <cstring>

#include "framework/win32/Win32Dc.h"
#include "framework/win32/Win32WindowSystemImpl.h"

namespace setup::win32ui {
namespace {
// RT_STRING for the wide call (the header's RT_STRING follows the build's character set).
const LPCWSTR kStringTableType = MAKEINTRESOURCEW(6);
}  // namespace

std::unique_ptr<CDC> CWin32WindowSystem::GetDC(WindowHandle window) {
  // A null window would give the whole screen.
  if (!IsWindow(window)) return nullptr;
  return CWin32DC::ForWindow(ToHwnd(window));
}

std::unique_ptr<CDC> CWin32WindowSystem::BeginPaint(WindowHandle window) {
  if (!IsWindow(window)) return nullptr;
  return CWin32DC::ForPaint(ToHwnd(window));
}

std::unique_ptr<CDC> CWin32WindowSystem::WrapDC(DcHandle dc) {
  return CWin32DC::Wrap(ToHdc(dc));
}

std::u16string CWin32WindowSystem::LoadString(int stringId, uint32_t language) {
  if (stringId < 0 || stringId > 0xFFFF) return {};
  HINSTANCE module = ProgramModule();
  // String tables are stored in blocks of 16: block n (numbered from 1) holds the strings
  // (n - 1) * 16 to n * 16 - 1. FindResourceEx looks for the block in exactly the language
  // given, then in its neutral sublanguage, then in the neutral language; LoadString would
  // choose by the thread's user-interface language instead.
  HRSRC block = FindResourceExW(module, kStringTableType, MAKEINTRESOURCEW(stringId / 16 + 1),
                                static_cast<WORD>(language));
  if (block == nullptr) return {};
  // Resources of a loaded module need no freeing; LockResource only gives their address.
  HGLOBAL loaded = LoadResource(module, block);
  const auto* data = static_cast<const WCHAR*>(LockResource(loaded));
  if (data == nullptr) return {};
  const WCHAR* end = data + SizeofResource(module, block) / sizeof(WCHAR);
  // Each string is its length in characters followed by that many UTF-16 characters, with
  // no terminator; a missing string has length 0.
  const WCHAR* p = data;
  for (int i = 0; i < stringId % 16; ++i) {
    if (p >= end) return {};
    p += 1 + *p;
  }
  if (p >= end || *p > end - p - 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(p + 1), *p);
}

IconHandle CWin32WindowSystem::LoadIcon(int iconId) {
  // The icon group's image for the system's large icon size, shared and never destroyed;
  // null when the program has no such icon.
  return reinterpret_cast<IconHandle>(LoadIconW(ProgramModule(), MAKEINTRESOURCEW(iconId)));
}

GdiHandle CWin32WindowSystem::LoadBitmap(int bitmapId) {
  // A device-dependent bitmap converted for the screen; the caller deletes it.
  return FromGdi(LoadBitmapW(ProgramModule(), MAKEINTRESOURCEW(bitmapId)));
}

GdiHandle CWin32WindowSystem::CreateFontIndirect(const LogFont& font) {
  LOGFONTA description{};
  description.lfHeight = font.height;
  description.lfWidth = font.width;
  description.lfEscapement = font.escapement;
  description.lfOrientation = font.orientation;
  description.lfWeight = font.weight;
  description.lfItalic = font.italic ? TRUE : FALSE;
  description.lfUnderline = font.underline ? TRUE : FALSE;
  description.lfStrikeOut = font.strikeOut ? TRUE : FALSE;
  description.lfCharSet = font.charSet;
  description.lfOutPrecision = font.outPrecision;
  description.lfClipPrecision = font.clipPrecision;
  description.lfQuality = font.quality;
  description.lfPitchAndFamily = font.pitchAndFamily;
  // LF_FACESIZE with the terminator.
  const size_t length = std::min(font.faceName.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::memcpy(description.lfFaceName, font.faceName.data(), length);
  // Succeeds for any description: the font mapper picks the nearest face when the font is
  // first selected.
  return FromGdi(CreateFontIndirectA(&description));
}

GdiHandle CWin32WindowSystem::CreateSolidBrush(ColorRef color) {
  return FromGdi(::CreateSolidBrush(color));
}

bool CWin32WindowSystem::DeleteObject(GdiHandle object) {
  // FALSE for a null handle or an object still selected into a context.
  return object != nullptr && ::DeleteObject(ToGdi(object)) != FALSE;
}

CSize CWin32WindowSystem::GetBitmapSize(GdiHandle bitmap) {
  BITMAP info{};
  // Fills the record and returns its size; 0 when the handle is no bitmap.
  if (bitmap == nullptr || GetObjectW(ToGdi(bitmap), sizeof(info), &info) == 0) return {};
  return {info.bmWidth, info.bmHeight};
}

int CWin32WindowSystem::GetSystemMetrics(int index) {
  // 0 for an unknown index.
  return ::GetSystemMetrics(index);
}

}  // namespace setup::win32ui
