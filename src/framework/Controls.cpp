/*
 * Fetches a combo box item's text in two messages, first the length and then the characters.
 */
#include "framework/Controls.h"

namespace setup {

std::string CComboBox::GetLBText(int index) const {
  const LResult length = SendMessage(win::kCbGetLbTextLen, static_cast<WParam>(index));
  if (length < 0) return {};
  // The extra byte takes the terminating zero, which resize cuts off.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LResult copied = SendMessage(win::kCbGetLbText, static_cast<WParam>(index),
                                     reinterpret_cast<LParam>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
  return text;
}

}  // namespace setup
