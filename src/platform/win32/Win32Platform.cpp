/*
 * Gathers the Win32 services into a single object that callers see only through the IPlatform
 * interface. CreatePlatform builds it and passes ownership to the caller, and the accessors then
 * hand out the service members as interface references. Each call to CreatePlatform makes a
 * separate set of services.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/win32/Win32DriverSetup.h"
#include "platform/win32/Win32ResourceUpdate.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32ShellLinks.h"

namespace setup::win32 {

namespace {

class CWin32Platform final : public IPlatform {
 public:
  // The references point into this object, so none may be used after the platform is destroyed.
  IFileSystem& Files() override { return files; }
  IPaths& Paths() override { return paths; }
  IProfile& Profile() override { return profile; }
  IRegistry& Registry() override { return registry; }
  ISystem& System() override { return system; }
  IShell& Shell() override { return shell; }
  IPower& Power() override { return power; }
  IDriverSetup& DriverSetup() override { return driverSetup; }
  IShellLinks& ShellLinks() override { return shellLinks; }
  IResourceUpdates& ResourceUpdates() override { return resourceUpdates; }

 private:
  CWin32FileSystem files;
  CWin32Paths paths;
  CWin32Profile profile;
  CWin32Registry registry;
  CWin32System system;
  CWin32Shell shell;
  CWin32Power power;
  CWin32DriverSetup driverSetup;
  CWin32ShellLinks shellLinks;
  CWin32ResourceUpdates resourceUpdates;
};

}  // namespace

std::unique_ptr<IPlatform> CreatePlatform() {
  return std::make_unique<CWin32Platform>();
}

}  // namespace setup::win32
