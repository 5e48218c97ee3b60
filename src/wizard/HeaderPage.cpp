/*
 * Finds a page's band control and texts by template number and ties the header's drawing to the
 * window's create, paint and destroy messages. The constructor stores the texts once, and each
 * paint passes them on.
 */
#include "wizard/HeaderPage.h"

#include "resource.h"

namespace setup {

// clang-format off
BEGIN_MESSAGE_TABLE(CHeaderPage, CWizardPage)
  MapCreate<&CHeaderPage::OnCreate>(),
  MapPaint<&CHeaderPage::OnPaint>(),
  MapDestroy<&CHeaderPage::OnDestroy>(),
END_MESSAGE_TABLE(CHeaderPage, CWizardPage);
// clang-format on

bool CHeaderPage::BandOf(int templateId, Band* band) {
  static const struct {
    int templateId;
    Band band;
  } kBands[] = {
      {IDD_LICENSE,
       {IDC_LICENSE_HEADER, "License Agreement",
        "Please review the following License terms carefully."}},
      {IDD_DESTINATION,
       {IDC_DESTINATION_HEADER, "Select Destination Location",
        "Where should the software be installed?"}},
      {IDD_TASKS,
       {IDC_TASKS_HEADER, "Select Additional tasks",
        "Which additional tasks should be performed?"}},
      {IDD_READY,
       {IDC_READY_HEADER, "Ready to Install the Program",
        "the Wizard is ready to begin installation."}},
      {IDD_INSTALLING,
       {IDC_INSTALLING_HEADER, "Setup is installing",
        "Please wait while Setup installs.This may take several minutes."}},
  };
  for (const auto& entry : kBands) {
    if (entry.templateId == templateId) {
      *band = entry.band;
      return true;
    }
  }
  return false;
}

namespace {
CHeaderPage::Band KnownBand(int templateId) {
  // BandOf writes only on a match, so an unknown template keeps control id 0 and empty texts.
  CHeaderPage::Band band{0, "", ""};
  CHeaderPage::BandOf(templateId, &band);
  return band;
}
}  // namespace

// The lookup runs twice because header is declared before band in the class and so is initialized
// first; it cannot take the id from band.
CHeaderPage::CHeaderPage(int templateId)
    : CWizardPage(templateId),
      header(*this, KnownBand(templateId).bandControlId),
      band(KnownBand(templateId)) {}

int CHeaderPage::OnCreate() {
  // If the base handler fails, creation is refused before any font is made.
  if (Default() == -1) return -1;
  header.CreateFonts();
  return 0;
}

void CHeaderPage::OnPaint() {
  header.Paint(band.title, band.subtitle);
}

// Painting puts the previous font back each time, so neither font is still selected when it is
// deleted here.
void CHeaderPage::OnDestroy() {
  Default();
  header.DeleteFonts();
}

}  // namespace setup
