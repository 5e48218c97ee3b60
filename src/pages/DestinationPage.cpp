#include "pages/DestinationPage.h"

#include <cmath>
#include <cstdint>

#include "framework/WinApp.h"
#include "pages/FolderBrowser.h"
#include "payload/PayloadVolumes.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"
#include "resource.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"
#include "wizard/WizardSheet.h"

namespace setup {

namespace {
// Paths hold at most this many characters.
constexpr size_t kMaxPath = 259;
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kDialogFace = Rgb(236, 233, 216);
constexpr const char* kNotEnoughSpace = "There is not enough space to continue installation!";

// The value with one decimal, as a correctly rounding "%0.1f" writes it (a half goes to the
// even digit), without the C runtime's floating-point formatting.
std::string OneDecimalText(float value) {
  if (std::isnan(value)) return "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  // Ten times a single-precision value is exact in double precision (24 + 4 bits), so
  // rounding it to a whole number is the one rounding step.
  const double tenths = std::nearbyint(std::fabs(static_cast<double>(value)) * 10);
  // tenths = mantissa * 2^exponent with a whole mantissa below 2^53.
  int exponent = 0;
  const double fraction = std::frexp(tenths, &exponent);
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  if (exponent < 0) {
    mantissa >>= -exponent;  // drops only zero bits: tenths is whole
    exponent = 0;
  }
  std::string digits = std::to_string(mantissa);
  for (; exponent > 0; --exponent) {
    int carry = 0;
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
      const int doubled = (*digit - '0') * 2 + carry;
      *digit = static_cast<char>('0' + doubled % 10);
      carry = doubled / 10;
    }
    if (carry != 0) digits.insert(digits.begin(), '1');
  }
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  digits.insert(digits.end() - 1, '.');
  return sign + digits;
}
}  // namespace

float RequiredMegabytes(int32_t payloadTotal) {
  return static_cast<float>(payloadTotal) / 1024 / 1024;
}

std::string SpaceRequiredText(float requiredMegabytes) {
  return "Space required : " + OneDecimalText(requiredMegabytes) + " MB";
}

std::string DriveRootOf(const std::string& folder) {
  // A path's drive part is whatever stands before a colon in the second place.
  if (folder.size() >= 2 && folder[1] == ':') return folder.substr(0, 2) + "\\";
  return "\\";
}

double FreeMegabytes(const DiskFreeSpace& space) {
  return static_cast<double>(space.freeClusters) * space.sectorsPerCluster * space.bytesPerSector /
         1048576;
}

std::string PackTargetFolder(const std::string& installDir, const std::string& subFolder) {
  return installDir + "\\" + subFolder + "\\";
}

// clang-format off
BEGIN_MESSAGE_TABLE(CDestinationPage, CHeaderPage)
  MapCommand<&CDestinationPage::OnBrowse>(IDB_BROWSE),
  MapCtlColor<&CDestinationPage::OnCtlColor>(),
END_MESSAGE_TABLE(CDestinationPage, CHeaderPage);
// clang-format on

CDestinationPage::CDestinationPage() : CHeaderPage(IDD_DESTINATION) {}

bool CDestinationPage::OnInitDialog() {
  CHeaderPage::OnInitDialog();
  SetDlgItemText(IDC_FOLDER_EDIT, ReadIni(ini::DirDestPage));
  UpdateSpaceInfo();
  return true;
}

void CDestinationPage::UpdateSpaceInfo() {
  if (GetSafeHwnd() == nullptr) return;
  const float required = RequiredMegabytes(State().payloadTotal);
  SetDlgItemText(IDC_SPACE_REQUIRED, SpaceRequiredText(required));

  const std::string root = DriveRootOf(GetDlgItemText(IDC_FOLDER_EDIT));
  DiskFreeSpace space;
  if (!Os().Files().GetDiskFreeSpace(root, &space)) {
    // Without an answer there is nothing to compare; the space is not known to be enough.
    ShowWarning("The free space on " + root + " cannot be determined.");
    return;
  }
  if (required > FreeMegabytes(space)) {
    ShowWarning(kNotEnoughSpace);
    return;
  }
  GetDlgItem(IDC_SPACE_WARNING).ShowWindow(win::kSwHide);
  if (GetSheet() != nullptr) GetSheet()->EnableNext(true);
}

void CDestinationPage::ShowWarning(const std::string& text) {
  SetDlgItemText(IDC_SPACE_WARNING, text);
  GetDlgItem(IDC_SPACE_WARNING).ShowWindow(win::kSwShow);
  if (GetSheet() != nullptr) GetSheet()->EnableNext(false);
}

void CDestinationPage::OnBrowse() {
  const std::string current = GetDlgItemText(IDC_FOLDER_EDIT);
  CFolderBrowser browser("Browse folder", "Please select a folder to install:", current.c_str());
  if (browser.DoModal() != 1) return;
  SetDlgItemText(IDC_FOLDER_EDIT, browser.GetPath());
  Invalidate(true);
  UpdateWindow();
}

GdiHandle CDestinationPage::OnCtlColor(CDC& dc, CWnd& control, int ctlType) {
  const GdiHandle standard = CWizardPage::OnCtlColor(dc, control, ctlType);
  const int id = control.GetDlgCtrlID();
  if (id != IDC_SPACE_WARNING && id != IDC_FOLDER_EDIT) return standard;
  dc.SetTextColor(id == IDC_SPACE_WARNING ? kRed : kBlack);
  dc.SetBkColor(kDialogFace);
  dc.SetBkMode(win::kBkTransparent);
  return whiteBrush.GetSafeHandle();
}

int CDestinationPage::OnWizardBack() {
  return kAdjacentPage;
}

int CDestinationPage::OnWizardNext() {
  SetupState& state = State();
  const std::string folder = GetDlgItemText(IDC_FOLDER_EDIT);
  const int32_t volumes = VolumeMembersToVisit();
  std::vector<std::string> targets;
  for (int32_t n = 1; n <= volumes; ++n) {
    targets.push_back(PackTargetFolder(folder, ReadIni(ini::Disk1DirTarget, n)));
    // A target the system cannot name would be cut or refused later, and the install would
    // stall on files it cannot create: the user picks a shorter folder instead.
    if (targets.back().size() > kMaxPath) {
      CurrentApp()->MessageBox("The folder:\n\n" + targets.back() +
                                   "\n\nis too long. Please select a shorter destination folder.",
                               win::kMbOk | win::kMbIconExclamation);
      return kStayOnPage;
    }
  }

  state.installDir = folder;
  // An existing folder is fine; failures show later, when the install writes into it.
  Os().Files().CreateDirectory(state.installDir);
  for (std::string& target : targets) {
    if (!Os().Files().Exists(target)) Os().Files().CreateDirectory(target);
    state.packTargets.push_back(std::move(target));
  }
  return kAdjacentPage;
}

}  // namespace setup
