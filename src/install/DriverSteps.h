// The driver steps of the install sequence, on the platform's services: the driver package
// (its INF registered with the setup services, the driver and library copied into the system
// folders) and the legacy kernel-driver service. CInstallingPage runs them on the worker and
// shows what they report on its detail line and in its message box.
#pragma once

#include <string>

namespace setup {

class CInstallingPage;

namespace drivers {

// Where a driver step reports to the user.
class IStepDisplay {
 public:
  virtual ~IStepDisplay() = default;
  virtual void SetDetailText(const std::string& text) = 0;
  virtual void ShowStepMessage(const std::string& text) = 0;
};

// The installing page's detail line (1022) and message box.
class CPageDisplay final : public IStepDisplay {
 public:
  explicit CPageDisplay(CInstallingPage& page) : page(page) {}
  void SetDetailText(const std::string& text) override;
  void ShowStepMessage(const std::string& text) override;

 private:
  CInstallingPage& page;
};

// A find-first query for path, as the steps test for a file before they delete it.
bool FileExists(const std::string& path);

// Leaves one variant of the driver and the library in the package folder: the 64-bit ones,
// renamed to the plain names, on 64-bit Windows; the plain ones elsewhere.
void SelectDriverBinaries();

// The driver package step; returns the INF path that the setup services report for their
// copy (oemInfName), empty when there is none.
std::string InstallDriverPackage(IStepDisplay& display);

// The legacy step: the driver file into the system's drivers folder and its service key.
void InstallLegacyDriverService(IStepDisplay& display);

}  // namespace drivers
}  // namespace setup
