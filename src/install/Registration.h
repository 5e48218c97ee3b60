// The registry entries of an installed product: the machine-wide uninstall entry that the
// system's Add/Remove Programs lists, and the current user's product keys with the count of
// products installed per programmer family. They reach the registry through the platform, so
// that the same steps write the real registry, an emulated one or a failing one.
#pragma once

#include <functional>
#include <string>

namespace setup::registration {

// Shows a step's message to the user and returns when the user has answered it.
using StepMessage = std::function<void(const std::string& text)>;

// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<ProductName>, with
// the driver INF the driver step registered (empty when none). Each failure is shown and the
// step goes on with the next value; a key that cannot be had ends it.
void WriteUninstallEntry(const std::string& oemInfName, const StepMessage& show);

// HKEY_CURRENT_USER\software\<company>: the product counted once per user, and the folder and
// programs of this install under <ProductName>\Setup. Reports nothing.
void RegisterProduct();

}  // namespace setup::registration
