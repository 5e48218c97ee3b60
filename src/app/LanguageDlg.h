// CLanguageDlg (template 131): the first window of the setup. It offers the languages of
// [Language] in a drop-down list and stores the chosen position in languageIndex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"

namespace setup {

// The last language a loop over count visits: a member is there when any of its [Language]
// keys is, and the loop ends after a run of absent ones (see IniMembersToVisit).
int32_t LanguageMembersToVisit(int32_t count);

// The count of the language list file: the decimal value at the start of the [Language]
// Number text (leading blanks and a sign allowed, anything else counts 0), a negative one
// counting 0 and one beyond the largest int that.
int32_t LanguageCountOfText(const std::string& text);

class CLanguageDlg : public CDialog {
 public:
  explicit CLanguageDlg(CWnd* parent = nullptr);

  // OK ends with 1, Cancel (button, Esc, close command) with 2: the framework's defaults.
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

  int32_t GetLanguageCount() const { return languageCount; }
  const std::vector<std::string>& GetLanguageNames() const { return languageNames; }

  DECLARE_MESSAGE_TABLE()

 private:
  // Reads the language list when the window is made.
  int OnCreate();
  void OnSelChange();

  int32_t languageCount = 0;
  std::vector<std::string> languageNames;
  CComboBox combo;
};

}  // namespace setup
