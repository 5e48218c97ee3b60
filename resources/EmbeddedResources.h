// The compiled resource script (.res format) of the native build, for the headless windows.
#pragma once

#include <string_view>

namespace setup {

std::string_view EmbeddedResources();

}  // namespace setup
