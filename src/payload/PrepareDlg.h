// CPrepareDlg (template 133): the second window of the setup. While it initialises it
// measures the payload volumes; its first timer tick unpacks them into tempDir and closes it
// with OK. Errors of the file object and the zip reader leave it to the framework's report:
// the dialog then waits for Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "payload/PayloadVolumes.h"

namespace setup {

class CPrepareDlg : public CDialog, private IUnpackProgress {
 public:
  explicit CPrepareDlg(CWnd* parent = nullptr);

  // OK after the unpacking, Cancel (button, Esc) with 2: the framework's defaults.
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

  const CPayloadVolumes& Volumes() const { return volumes; }

  DECLARE_MESSAGE_TABLE()

 private:
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);
  void OnTimer(uintptr_t timerId);

  // IUnpackProgress: the bar and the status line.
  void SetProgressPos(int position) override;
  void SetStatusText(const std::string& text) override;

  CFont titleFont;
  CFont textFont;
  CBrush whiteBrush;
  CProgressCtrl progress;
  CPayloadVolumes volumes;
  // Set before the first tick's unpacking: later ticks, including those that arrive while an
  // error of that unpacking is shown, neither unpack again nor close the dialog.
  bool unpackTried = false;
};

}  // namespace setup
