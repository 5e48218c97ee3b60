// The registry steps of the install sequence. Both run on the install worker; the uninstall
// entry reports its failures in message boxes, the product registration reports nothing, and
// neither stops the installation.
#include "install/Registration.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "install/InstallingPage.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

namespace registration {

namespace {

constexpr long kSuccess = static_cast<long>(win::kErrorSuccess);
const char kUninstallKeys[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

const char kKeyFailed[] = "Create Tarnel RegItem error";
const char kIconFailed[] = "Could not create software logo";
const char kNameFailed[] = "Could not set the DisplayName.";
// One text for the four values after the name.
const char kEntryFailed[] = "Could not set the UnistallString.";

// A REG_SZ holds its terminating zero.
std::string SzData(const std::string& text) {
  return text + '\0';
}

std::string DwordData(uint32_t value) {
  std::string data;
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>(value >> (8 * i)));
  return data;
}

// A name that stands for exactly one key beneath its parent. An empty name would put the
// values on the parent itself (the Uninstall key that every product shares, or the company
// key), and a backslash would lead to a key elsewhere in the tree.
bool IsOneKeyName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

// Paths are stored only when a program can open them: a longer one is a path of no file, and
// cutting it would name another.
bool FitsAPath(const std::string& path) {
  return path.size() < win::kMaxPath;
}

// A counter as a REG_DWORD of four bytes; anything else under the name is no count.
std::optional<uint32_t> QueryDword(IRegistry& registry, RegKey key, const std::string& name) {
  uint32_t type = win::kRegNone;
  std::string data;
  if (registry.QueryValue(key, name, &type, &data) != kSuccess) return std::nullopt;
  if (type != win::kRegDword || data.size() != 4) return std::nullopt;
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
  return value;
}

// Counts the product once per user: its flag value says it was counted, so a second install
// of the same product leaves the count of its family alone.
void CountProductOnce(IRegistry& registry, RegKey company, const std::string& productName,
                      const std::string& countName) {
  if (QueryDword(registry, company, productName).value_or(0) != 0) return;
  uint32_t count = QueryDword(registry, company, countName).value_or(0);
  // A count at its top stays there rather than wrapping round to zero.
  if (count < std::numeric_limits<uint32_t>::max()) ++count;
  registry.SetValue(company, countName, win::kRegDword, DwordData(count));
  registry.SetValue(company, productName, win::kRegDword, DwordData(1));
}

void SetPathKey(IRegistry& registry, RegKey setup, const std::string& name,
                const std::string& path) {
  if (FitsAPath(path)) registry.SetDefaultValue(setup, name, path);
}

}  // namespace

void WriteUninstallEntry(const std::string& oemInfName, const StepMessage& show) {
  const std::string displayName = ReadIni(ini::ShortcutDescript1Uninstall);
  const std::string productName = ReadIni(ini::RegProductNameUninstall);
  const std::string peDir = ReadIni(ini::PeDirUninstallEntry);
  IRegistry& registry = Os().Registry();

  RegKey key = 0;
  if (!IsOneKeyName(productName) ||
      registry.CreateKey(win::kHkeyLocalMachine, kUninstallKeys + productName, win::kKeyAllAccess,
                         &key, nullptr) != kSuccess) {
    show(kKeyFailed);
    return;
  }
  const SetupState& state = State();
  const std::string programDir = state.installDir + "\\" + peDir;
  const struct {
    const char* name;
    uint32_t type;
    std::string text;  // the DWORD's data for EstimatedSize
    bool isPath;
    const char* failure;
  } values[] = {
      {"DisplayIcon", win::kRegSz, programDir + "\\tarnel.ico", true, kIconFailed},
      {"DisplayName", win::kRegSz, displayName, false, kNameFailed},
      {"UninstallString", win::kRegSz, programDir + "\\uninstall.exe", true, kEntryFailed},
      {"InstallLocation", win::kRegSz, state.installDir, true, kEntryFailed},
      {"InfFile", win::kRegSz, oemInfName, true, kEntryFailed},
      // The byte count of the payload, as the size the system shows.
      {"EstimatedSize", win::kRegDword, DwordData(static_cast<uint32_t>(state.payloadTotal)), false,
       kEntryFailed},
  };
  for (const auto& value : values) {
    const std::string data = value.type == win::kRegSz ? SzData(value.text) : value.text;
    const bool stored = (!value.isPath || FitsAPath(value.text)) &&
                        registry.SetValue(key, value.name, value.type, data) == kSuccess;
    if (!stored) show(value.failure);
  }
  registry.CloseKey(key);
}

void RegisterProduct() {
  const std::string productName = ReadIni(ini::RegProductNameRegistration);
  const int32_t family = static_cast<int32_t>(ReadIniNumber(ini::RegType));
  const std::string countName = "USB" + std::to_string(family) + " Count";
  const SetupState& state = State();
  if (!IsOneKeyName(productName) || !IsOneKeyName(state.company)) return;
  IRegistry& registry = Os().Registry();

  RegKey software = 0;
  if (registry.OpenKey(win::kHkeyCurrentUser, "software", win::kKeyAllAccess, &software) !=
      kSuccess)
    return;
  RegKey company = 0;
  if (registry.CreateKey(software, state.company, win::kKeyAllAccess, &company, nullptr) ==
      kSuccess) {
    CountProductOnce(registry, company, productName, countName);
    RegKey product = 0;
    if (registry.CreateKey(company, productName, win::kKeyAllAccess, &product, nullptr) ==
        kSuccess) {
      RegKey setup = 0;
      if (registry.CreateKey(product, "Setup", win::kKeyAllAccess, &setup, nullptr) == kSuccess) {
        SetPathKey(registry, setup, "SetupDir", state.installDir);
        SetPathKey(registry, setup, "ExecFile",
                   state.installDir + "\\" + ReadIni(ini::ExecFileRegistration));
        SetPathKey(registry, setup, "ClientFile",
                   state.installDir + "\\" + ReadIni(ini::ClientFileRegistration));
        registry.CloseKey(setup);
      }
      registry.CloseKey(product);
    }
    registry.CloseKey(company);
  }
  registry.CloseKey(software);
}

}  // namespace registration

void CInstallingPage::WriteUninstallEntry() {
  registration::WriteUninstallEntry(oemInfName,
                                    [this](const std::string& text) { ShowStepMessage(text); });
}

void CInstallingPage::RegisterProduct() {
  registration::RegisterProduct();
}

}  // namespace setup
