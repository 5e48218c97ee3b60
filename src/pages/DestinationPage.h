// CDestinationPage (template 137): the installation folder and the disk space it needs. The
// folder box is read-only; only Browse changes it. When the folder's drive has too little free
// space the page says so in red and the frame's Next is disabled. Next fixes installDir,
// creates it and derives one target folder per payload volume into packTargets.
//
// The page outlives the wizard run's other pages: the welcome and licence pages call its
// UpdateSpaceInfo before they hand over to it again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "wizard/HeaderPage.h"

namespace setup {

// The space the payload needs, in megabytes of single precision, from its byte count.
float RequiredMegabytes(int32_t payloadTotal);
// "Space required : 12.3 MB".
std::string SpaceRequiredText(float requiredMegabytes);
// The root whose free space counts for folder: "X:\" for a folder that begins with a drive,
// else "\", the root of the current drive.
std::string DriveRootOf(const std::string& folder);
// The free megabytes of a drive root's answer, in double precision so large disks fit.
double FreeMegabytes(const DiskFreeSpace& space);
// installDir, a backslash, the sub-folder and a backslash.
std::string PackTargetFolder(const std::string& installDir, const std::string& subFolder);

class CDestinationPage : public CHeaderPage {
 public:
  CDestinationPage();

  bool OnInitDialog() override;
  int OnWizardBack() override;
  int OnWizardNext() override;

  // Shows the space the payload needs and checks it against the free space of the folder's
  // drive: the warning and a disabled Next when it is short, no warning and Next enabled when
  // it is enough. Does nothing before the page window exists.
  void UpdateSpaceInfo();

  DECLARE_MESSAGE_TABLE()

 private:
  void OnBrowse();
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);
  // The warning line in red, Next disabled.
  void ShowWarning(const std::string& text);
};

}  // namespace setup
