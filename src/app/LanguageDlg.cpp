#include "app/LanguageDlg.h"

#include "resource.h"
#include "setup/SetupIni.h"
#include "setup/SetupState.h"

namespace setup {

// clang-format off
BEGIN_MESSAGE_TABLE(CLanguageDlg, CDialog)
  MapCreate<&CLanguageDlg::OnCreate>(),
  MapControl<&CLanguageDlg::OnSelChange>(win::kCbnSelChange, IDC_LANGUAGE_COMBO),
END_MESSAGE_TABLE(CLanguageDlg, CDialog);
// clang-format on

CLanguageDlg::CLanguageDlg(CWnd* parent) : CDialog(IDD_LANGUAGE, parent) {}

int CLanguageDlg::OnCreate() {
  if (Default() == -1) return -1;
  languageCount = static_cast<int32_t>(ReadIniNumber(ini::LanguageNumber));
  languageNames.clear();
  for (int n = 1; n <= languageCount; ++n) {
    languageNames.push_back(ReadIni(ini::LanguageDescripDialog, n));
  }
  return 0;
}

bool CLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (languageCount == 0) {
    combo.AddString("English");
  } else {
    for (const std::string& name : languageNames) combo.AddString(name);
  }
  combo.SetCurSel(0);
  return true;
}

void CLanguageDlg::DoDataExchange(CDataExchange& dx) {
  DdxControl(dx, IDC_LANGUAGE_COMBO, combo);
}

void CLanguageDlg::OnSelChange() {
  const int position = combo.GetCurSel();
  if (position >= 0 && position < languageCount) {
    State().languageIndex = static_cast<int16_t>(position);
  }
}

}  // namespace setup
