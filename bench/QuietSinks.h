// Progress and page outputs that show nothing, so that a measurement times the payload code
// alone.
#pragma once

#include <string>

#include "payload/ExpandPack.h"
#include "payload/PayloadVolumes.h"

namespace bench {

class CQuietProgress : public setup::IUnpackProgress {
 public:
  void SetProgressPos(int) override {}
  void SetStatusText(const std::string&) override {}
};

class CQuietOutput : public setup::IPackOutput {
 public:
  void SetStepText(const std::string&) override {}
  void SetFileText(const std::string&) override {}
  void SetProgress(int) override {}
  void RunPostInstall() override { ++posts; }
  int posts = 0;
};

}  // namespace bench
