// The driver steps' services on the real system: the setup services and kernel32's WOW64
// redirection switches.
#pragma once

#include "platform/DriverSetup.h"

namespace setup::win32 {

class CWin32DriverSetup final : public IDriverSetup {
 public:
  bool CopyOemInf(const std::string& infPath, std::string* destination) override;
  bool HasDisableRedirection() override;
  bool HasRevertRedirection() override;
  bool DisableRedirection(RedirectionState* oldState) override;
  bool RevertRedirection(RedirectionState oldState) override;
};

}  // namespace setup::win32
