// The window procedures of the headless standard and common controls, one per control class.
// Each handles its class's own messages and hands every other message to the default window
// procedure (Impl::DefaultImpl), as the system's control procedures do.
#pragma once

#include <cstdint>
#include <string>

#include "framework/headless/HeadlessImpl.h"
#include "platform/WinUiConstants.h"

namespace setup::headless {

using Impl = CHeadlessWindowSystem::Impl;

LResult ButtonProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
LResult EditProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
LResult StaticProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
LResult ComboBoxProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
LResult ProgressProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);
LResult AnimateProc(Impl& impl, HeadlessWindow& w, uint32_t message, WParam wParam, LParam lParam);

// The BS_ type of a button's style.
inline uint32_t ButtonType(const HeadlessWindow& w) {
  return w.style & win::kBsTypeMask;
}

// WM_GETTEXT's copy: at most capacity - 1 bytes and a terminating zero; the count copied.
LResult CopyText(const std::string& text, WParam capacity, LParam buffer);

}  // namespace setup::headless
