// The thinnest platform that ExpandPack can run on: host paths, one system call per request.
// It shows what the extraction itself costs, apart from the emulated machine's bookkeeping.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace bench {

std::unique_ptr<setup::IPlatform> CreateHostPlatform();

}  // namespace bench
