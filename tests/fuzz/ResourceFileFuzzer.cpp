// The .res reader on any bytes, and each entry it lists through the parser of its type and the
// loader's lookups.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/ResourceFile.h"

namespace {

using namespace setup::res;

// The parsers' results are dropped: the check is only that the calls return normally on damaged
// data. An entry whose type is a string has no parser here, but still goes through the loader's
// lookups below if its own name is a number.
void ParseEntry(const CResourceFile& file, const ResourceEntry& entry) {
  if (entry.type.isOrdinal) {
    switch (entry.type.ordinal) {
      case rt::kDialog:
        if (auto dialog = ParseDialogTemplate(entry.data)) {
          for (const DialogItem& item : dialog->items) DialogItemClassName(item.windowClass);
          DialogItemClassName(dialog->windowClass);
        }
        break;
      case rt::kBitmap:
        if (auto bitmap = ParseBitmap(entry.data)) {
          // The first and last pixels are the two ends of the range PixelRgb can be asked for; a
          // bitmap with a zero side has neither.
          if (bitmap->width > 0 && bitmap->height > 0) {
            bitmap->PixelRgb(0, 0);
            bitmap->PixelRgb(bitmap->width - 1, bitmap->height - 1);
          }
        }
        break;
      case rt::kString:
        for (unsigned index = 0; index < 16; ++index) {
          std::u16string text;
          ParseStringBlock(entry.data, index, text);
        }
        break;
      case rt::kGroupIcon:
        ParseIconDirectory(entry.data);
        break;
    }
  }
  if (!entry.name.isOrdinal) return;
  const uint16_t id = entry.name.ordinal;
  file.LoadDialog(id, entry.language);
  file.LoadBitmap(id, entry.language);
  file.LoadIconGroup(id, entry.language);
  std::u16string text;
  // String block n starts at string (n - 1) * 16, so an entry named 2 asks for string 16. Name 0
  // gives -16, which the cast wraps to 65520.
  file.LoadString(static_cast<uint16_t>((id - 1) * 16), entry.language, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CResourceFile file;
  if (!file.Load(bytes)) return 0;
  for (const ResourceEntry& entry : file.Entries()) {
    ParseEntry(file, entry);
    file.Find(entry.type, entry.name, 0x0804);
  }
  return 0;
}
