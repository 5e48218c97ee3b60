/*
 * Offers the languages named in the setup's ini data in a drop-down list and records the pick in
 * the shared setup state. OnCreate gathers the names and their count first. OnInitDialog then
 * fills the list from them, and OnSelChange checks positions against that count.
 */
#include "app/LanguageDlg.h"

#include <cstdlib>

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

int32_t LanguageMembersToVisit(int32_t count) {
  return IniMembersToVisit(count, {&ini::LanguageDescrip, &ini::LanguageFile, &ini::LanguageDlgDll,
                                   &ini::LanguageMultipro});
}

// Text without a leading positive number gives 0: "12x" yields 12, "-3" and "x" yield 0, and
// "3000000000" is capped at 2147483647.
int32_t LanguageCountOfText(const std::string& text) {
  // strtoll stops at the first character that is no digit and saturates where atoi's result
  // would be undefined.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value <= 0) return 0;
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

CLanguageDlg::CLanguageDlg(CWnd* parent) : CDialog(IDD_LANGUAGE, parent) {}

int CLanguageDlg::OnCreate() {
  if (Default() == -1) return -1;
  languageCount = ReadIniCount(ini::LanguageNumber);
  languageNames.clear();
  const int32_t last = LanguageMembersToVisit(languageCount);
  for (int32_t n = 1; n <= last; ++n) {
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
  // Ini entries count from 1 but list positions from 0, so entry 1 is stored as 0. With no
  // languages, the lone "English" at position 0 fails 0 < 0 and the index stays untouched.
  if (position >= 0 && position < languageCount) {
    State().languageIndex = static_cast<int16_t>(position);
  }
}

}  // namespace setup
