// The recording device context and the colours controls ask their parent for.
#include <algorithm>
#include <string>

#include "HeadlessFixture.h"
#include "framework/Dialog.h"

namespace setup::test {
namespace {

using headless::DrawKind;
using headless::DrawRecord;

// Paints a header band the way the wizard's pages do: a white rectangle with a bitmap centred
// in it on the dialog's context, then two texts on the band control's own context.
class CPaintDlg : public CDialog {
 public:
  CPaintDlg() : CDialog(kModalDlg) {}
  std::string title = "Title";
  // Copied to the caller after the run, because the text extent can be asked for only while a
  // context exists.
  CSize measured;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    LogFont description;
    description.height = 12;
    // The fixed width of 6 makes text extents predictable: the test expects 6 pixels for each
    // character and a height of 12.
    description.width = 6;
    description.weight = win::kFwBold;
    description.quality = win::kAntialiasedQuality;
    description.faceName = "MS Sans Serif";
    titleFont.CreateFontIndirect(description);
    white.CreateSolidBrush(Rgb(255, 255, 255));
    return true;
  }

 private:
  void OnPaint() {
    std::unique_ptr<CDC> paint = BeginPaint();
    CWnd band = GetDlgItem(kBand);
    // The band's screen rectangle is turned into dialog client coordinates, since the rectangle
    // and the bitmap are drawn on the dialog's context and not on the band's.
    const CRect r = ScreenToClient(band.GetWindowRect());
    std::unique_ptr<CDC> dc = GetDC();
    CBitmap bitmap;
    bitmap.LoadBitmap(kBitmapId);
    std::unique_ptr<CDC> memory = dc->CreateCompatibleDC();
    // The previous bitmap is kept so it can be selected back before the local bitmap object is
    // destroyed; GDI does not want an object deleted while a context holds it. The brush below
    // follows the same rule.
    const GdiHandle oldBitmap = memory->SelectObject(bitmap);
    const CSize size = bitmap.GetSize();
    CBrush brush;
    brush.CreateSolidBrush(Rgb(255, 255, 255));
    const GdiHandle oldBrush = dc->SelectObject(brush);
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
    dc->SelectBrush(oldBrush);
    // The bitmap is larger than the band, so the centring offsets are negative: (70 - 533) / 2 =
    // -231 and (20 - 63) / 2 = -21, both cut towards zero.
    dc->BitBlt(r.left + (r.Width() - size.cx) / 2, r.top + (r.Height() - size.cy) / 2, size.cx,
               size.cy, *memory, 0, 0, win::kSrcCopy);
    ReleaseDC(dc);
    memory->SelectBitmap(oldBitmap);
    memory.reset();

    // This context starts at the band's own corner, so (16, 2) is relative to the band and the
    // text is clipped to it.
    std::unique_ptr<CDC> bandDc = band.GetDC();
    bandDc->SelectObject(titleFont);
    bandDc->SetTextColor(Rgb(0, 0, 0));
    bandDc->SetBkMode(win::kBkTransparent);
    bandDc->TextOut(16, 2, title);
    measured = bandDc->GetTextExtent(title);
  }
  GdiHandle OnCtlColor(CDC& dc, CWnd& control, int type) {
    // The band is a static control too, so the type alone would not do; the id limits the white
    // answer to kStatic.
    if (type == win::kCtlColorStatic && control.GetDlgCtrlID() == kStatic) {
      dc.SetTextColor(Rgb(0, 0, 0));
      dc.SetBkColor(Rgb(255, 255, 255));
      // The caller paints with this brush after the handler returns, so it has to be a member and
      // not a local of the handler.
      return white.GetSafeHandle();
    }
    if (type == win::kCtlColorDlg) return white.GetSafeHandle();
    return nullptr;  // the system's colours
  }

  CFont titleFont;
  CBrush white;
  DECLARE_MESSAGE_TABLE()
};

BEGIN_MESSAGE_TABLE(CPaintDlg, CDialog)
MapPaint<&CPaintDlg::OnPaint>(), MapCtlColor<&CPaintDlg::OnCtlColor>(),
    END_MESSAGE_TABLE(CPaintDlg, CDialog)

        TEST_F(HeadlessTest, TheRecordingContextKeepsWhatWasDrawnWhereAndHow) {
  // The count is taken before the dialog exists and compared after the inner block has destroyed
  // it, so anything it failed to free shows up as a difference.
  const int objectsBefore = desktop.LiveGdiObjects();
  const std::string title = "A title much longer than the band control is wide";
  std::vector<DrawRecord> log;
  WindowHandle dialog = nullptr, band = nullptr;
  CSize measured;
  {
    CPaintDlg dlg;
    dlg.title = title;
    // The log and handles are copied while the dialog is open; by the time this step runs the
    // window has been painted.
    user.Then([&](CHeadlessWindowSystem& d) {
      log = d.DrawLog();
      dialog = d.FindDialog(kModalDlg);
      band = Control(kModalDlg, kBand);
      d.PressKey(win::kVkEscape);
      return true;
    });
    dlg.DoModal();
    measured = dlg.measured;
  }

  // Returns a copy of the first record of that kind on that window. With no match it returns a
  // default record, which then fails the comparisons that follow.
  auto find = [&](DrawKind kind, WindowHandle window) {
    auto it = std::find_if(log.begin(), log.end(), [&](const DrawRecord& r) {
      return r.kind == kind && r.window == window;
    });
    return it == log.end() ? DrawRecord{} : *it;
  };
  // The band lies at (0, 80) dialog units: (0, 160) 70 x 20 pixels.
  const DrawRecord rect = find(DrawKind::Rectangle, dialog);
  EXPECT_EQ((CRect{0, 160, 70, 180}), rect.rect);
  EXPECT_EQ(Rgb(255, 255, 255), rect.brushColor);
  const DrawRecord blit = find(DrawKind::BitBlt, dialog);
  EXPECT_EQ(kBitmapId, blit.bitmapId);
  EXPECT_EQ(
      (CRect{(70 - 533) / 2, 160 + (20 - 63) / 2, (70 - 533) / 2 + 533, 160 + (20 - 63) / 2 + 63}),
      blit.rect);
  EXPECT_EQ((CRect{0, 0, 350, 240}), blit.clip) << "a window context clips to the client area";
  // The visible part is the blit rectangle cut by the clip: it runs from -231 to -231 + 533 = 302
  // across and from 139 to 139 + 63 = 202 down, and the left side is cut at 0.
  EXPECT_EQ((CRect{0, 139, 302, 202}), blit.visible);

  const DrawRecord text = find(DrawKind::Text, band);
  EXPECT_EQ(title, text.text);
  EXPECT_EQ(12, text.font.height);
  EXPECT_EQ(win::kFwBold, text.font.weight);
  EXPECT_EQ("MS Sans Serif", text.font.faceName);
  EXPECT_EQ(win::kBkTransparent, text.bkMode);
  EXPECT_EQ((CSize{6 * static_cast<int>(title.size()), 12}), measured);
  EXPECT_EQ((CRect{16, 2, 16 + measured.cx, 14}), text.rect);
  // The title has 49 characters, so it measures 294 pixels and would reach x = 310; the 70-pixel
  // band cuts it there.
  EXPECT_EQ((CRect{16, 2, 70, 14}), text.visible) << "the band's context cuts the text at its edge";

  // The dialog's background came from its own colour answer.
  const DrawRecord erase = find(DrawKind::FillRect, dialog);
  EXPECT_EQ(Rgb(255, 255, 255), erase.brushColor);
  EXPECT_EQ((CRect{0, 0, 350, 240}), erase.rect);

  EXPECT_EQ(objectsBefore, desktop.LiveGdiObjects())
      << "a font, brush or bitmap outlived the dialog";
  EXPECT_EQ(0, desktop.LiveDeviceContexts());
}

TEST_F(HeadlessTest, ControlsPaintWithTheColoursTheirParentAnswers) {
  CPaintDlg dlg;
  headless::PaintColors staticColors, checkColors, progressColors;
  user.Then([&](CHeadlessWindowSystem& d) {
    // Two static controls exist, but the dialog answers white for this one by id; the check box
    // gets the null answer and falls back to the system colours.
    staticColors = State(kModalDlg, kStatic).colors;
    checkColors = State(kModalDlg, kCheckBox).colors;
    progressColors = State(kModalDlg, kProgress).colors;
    d.PressKey(win::kVkEscape);
    return true;
  });
  dlg.DoModal();
  EXPECT_TRUE(staticColors.painted);
  EXPECT_EQ(Rgb(255, 255, 255), staticColors.brushColor);
  EXPECT_EQ(Rgb(255, 255, 255), staticColors.bkColor);
  // Declined: the system's face colour.
  EXPECT_TRUE(checkColors.painted);
  EXPECT_EQ(CHeadlessWindowSystem::kFaceColor, checkColors.brushColor);
  EXPECT_EQ(CHeadlessWindowSystem::kFaceColor, checkColors.bkColor);
  EXPECT_FALSE(progressColors.painted) << "progress bars ask for no colours";
}

}  // namespace
}  // namespace setup::test
