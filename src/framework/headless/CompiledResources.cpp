/*
 * Answers the headless windows' resource queries by looking each id up in the compiled resource
 * data the object has loaded, then converting what it finds into the framework's own types. Every
 * query first checks that the id fits a resource number; an id that is refused or not found gives
 * nullopt or false. Strings are looked up in the language the caller asks for, everything else in
 * one fixed language.
 */
#include "framework/headless/CompiledResources.h"

#include "platform/WinConstants.h"

namespace setup::headless {

namespace {
// Dialogs, bitmaps, icons and the clip exist in one language; the loader's fallback finds
// them from any language asked for.
constexpr uint16_t kLanguage = static_cast<uint16_t>(win::kLangEnglishUs);

// The callers narrow the id to uint16_t after this test; without it 0x10001 would wrap to 1 and
// find a different resource.
bool ValidId(int id) {
  return id > 0 && id <= 0xFFFF;
}
}  // namespace

std::optional<DialogTemplate> CCompiledResources::FindDialog(int id) {
  if (!ValidId(id)) return std::nullopt;
  std::optional<res::DialogTemplate> parsed = file.LoadDialog(static_cast<uint16_t>(id), kLanguage);
  if (!parsed) return std::nullopt;
  DialogTemplate t;
  t.style = parsed->style;
  t.exStyle = parsed->exStyle;
  t.x = parsed->x;
  t.y = parsed->y;
  t.cx = parsed->cx;
  t.cy = parsed->cy;
  t.caption = parsed->caption;
  // Without a font in the template these fields keep the defaults of DialogTemplate.
  if (parsed->hasFont) {
    t.pointSize = parsed->pointSize;
    t.weight = parsed->weight;
    t.italic = parsed->italic;
    t.faceName = parsed->typeface;
  }
  for (const res::DialogItem& item : parsed->items) {
    DialogItemTemplate i;
    i.id = item.id;
    i.className = res::DialogItemClassName(item.windowClass);
    i.style = item.style;
    i.exStyle = item.exStyle;
    i.x = item.x;
    i.y = item.y;
    i.cx = item.cx;
    i.cy = item.cy;
    // A title is either a resource number or text, so only one of the two fields is filled.
    if (item.title.isOrdinal) {
      i.titleResourceId = item.title.ordinal;
    } else {
      i.text = item.title.name;
    }
    t.items.push_back(std::move(i));
  }
  return t;
}

std::optional<std::u16string> CCompiledResources::FindString(int id, uint32_t language) {
  if (!ValidId(id)) return std::nullopt;
  std::u16string text;
  if (!file.LoadString(static_cast<uint16_t>(id), static_cast<uint16_t>(language), text)) {
    return std::nullopt;
  }
  return text;
}

std::optional<CSize> CCompiledResources::FindBitmap(int id) {
  if (!ValidId(id)) return std::nullopt;
  std::optional<res::BitmapImage> bitmap = file.LoadBitmap(static_cast<uint16_t>(id), kLanguage);
  if (!bitmap) return std::nullopt;
  return CSize{bitmap->width, bitmap->height};
}

bool CCompiledResources::HasIcon(int id) {
  return ValidId(id) && file.LoadIconGroup(static_cast<uint16_t>(id), kLanguage).has_value();
}

bool CCompiledResources::HasClip(int id) {
  return ValidId(id) &&
         file.Find(res::NameOrOrdinal::Name(u"AVI"),
                   res::NameOrOrdinal::Ordinal(static_cast<uint16_t>(id)), kLanguage) != nullptr;
}

}  // namespace setup::headless
