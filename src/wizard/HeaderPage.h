// CHeaderPage: a page with the header band across its top (the licence, destination, tasks,
// ready and installing pages). It makes the header's fonts with the window, paints the band
// on every paint and deletes the fonts with the window; the page classes built on it add
// their own controls' behaviour.
#pragma once

#include <string>

#include "wizard/PageHeader.h"
#include "wizard/WizardPage.h"

namespace setup {

class CHeaderPage : public CWizardPage {
 public:
  // The band, title and subtitle of a header page's template; false for other templates.
  struct Band {
    int bandControlId;
    const char* title;
    const char* subtitle;
  };
  static bool BandOf(int templateId, Band* band);

  // A page of a template that BandOf knows.
  explicit CHeaderPage(int templateId);

  const PageHeader& Header() const { return header; }

 protected:
  PageHeader header;

 private:
  int OnCreate();
  void OnPaint();
  void OnDestroy();

  Band band;

  DECLARE_MESSAGE_TABLE()
};

}  // namespace setup
