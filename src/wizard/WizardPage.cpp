/*
 * Gives a wizard page neutral defaults, so that a derived page overrides only the steps it cares
 * about. The yes-or-no hooks agree and the navigation hooks answer with the adjacent page. The
 * font and brush are made during dialog initialisation, so neither is usable before the page
 * window is created.
 */
#include "wizard/WizardPage.h"

#include <utility>

#include "framework/WindowSystem.h"

namespace setup {

// clang-format off
BEGIN_MESSAGE_TABLE(CWizardPage, CDialog)
  MapCtlColor<&CWizardPage::OnCtlColor>(),
END_MESSAGE_TABLE(CWizardPage, CDialog);
// clang-format on

LogFont PageBoldFontDescription() {
  LogFont font;
  // A negative height asks for a character height of 16 units; a positive one would be the cell
  // height, internal leading included.
  font.height = -16;
  font.width = 0;
  font.escapement = 0;
  font.orientation = 0;
  font.weight = win::kFwBold;
  font.italic = false;
  font.underline = false;
  font.strikeOut = false;
  font.charSet = win::kDefaultCharset;
  font.outPrecision = win::kOutDefaultPrecis;
  font.clipPrecision = win::kClipDefaultPrecis;
  font.quality = win::kDefaultQuality;
  font.pitchAndFamily = win::kDefaultPitch;
  font.faceName = "MS Sans Serif";
  return font;
}

CWizardPage::CWizardPage(int templateId, CWnd* parent)
    : CDialog(templateId, parent), templateId(templateId) {}

// templateId stays 0 here, and ShowPage creates the window from that id, so such a page needs
// AddPage first.
CWizardPage::CWizardPage(std::string templateName, CWnd* parent)
    : CDialog(0, parent), templateName(std::move(templateName)) {}

// The brush and the font go with their members; CDialog then destroys a window that is left.
CWizardPage::~CWizardPage() = default;

bool CWizardPage::OnPageCreated() {
  return true;
}
void CWizardPage::OnPageDestroy() {}
bool CWizardPage::OnKillActive() {
  return true;
}
void CWizardPage::OnSetActive() {}
bool CWizardPage::OnQueryCancel() {
  return true;
}
int CWizardPage::OnWizardBack() {
  return kAdjacentPage;
}
int CWizardPage::OnWizardNext() {
  return kAdjacentPage;
}
bool CWizardPage::OnWizardFinish() {
  return true;
}

bool CWizardPage::OnInitDialog() {
  CDialog::OnInitDialog();
  boldFont.CreateFontIndirect(PageBoldFontDescription());
  whiteBrush.CreateSolidBrush(Rgb(255, 255, 255));
  return true;
}

void CWizardPage::OnCancel() {}

void CWizardPage::DoDataExchange(CDataExchange&) {}

GdiHandle CWizardPage::OnCtlColor(CDC&, CWnd&, int) {
  return reinterpret_cast<GdiHandle>(Default());
}

}  // namespace setup
