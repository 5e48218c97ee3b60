/*
 * Draws the header band in two passes, first the white strip with its picture through the page's
 * context, then the texts through the band control's own context. The order matters, because the
 * strip would cover text drawn earlier. The fonts must exist before the first paint.
 */
#include "wizard/PageHeader.h"

#include <memory>

#include "resource.h"
#include "setup/SetupState.h"

namespace setup {

LogFont PageHeader::FontDescription(int weight) {
  LogFont font;
  // A positive height asks for a cell height, internal leading included, rather than a character
  // height.
  font.height = 12;
  font.width = 6;
  font.escapement = 0;
  font.orientation = 0;
  font.weight = weight;
  font.italic = false;
  font.underline = false;
  font.strikeOut = false;
  font.charSet = win::kDefaultCharset;
  font.outPrecision = win::kOutDefaultPrecis;
  font.clipPrecision = win::kClipDefaultPrecis;
  font.quality = win::kAntialiasedQuality;
  font.pitchAndFamily = win::kDefaultPitch;
  font.faceName = "MS Sans Serif";
  return font;
}

int PageHeader::BitmapFor(const std::string& company) {
  // The comparison is exact, so "Tarnel" would get the other picture.
  return company == "tarnel" ? IDBMP_HEADER_DISC : IDBMP_HEADER_SCREEN;
}

void PageHeader::CreateFonts() {
  titleFont.CreateFontIndirect(FontDescription(win::kFwBold));
  subtitleFont.CreateFontIndirect(FontDescription(win::kFwNormal));
}

void PageHeader::DeleteFonts() {
  titleFont.DeleteObject();
  subtitleFont.DeleteObject();
}

void PageHeader::Paint(std::string_view title, std::string_view subtitle) {
  // Nothing is drawn through this context, but it must live until the function returns: beginning
  // the paint validates the window, and without that paint messages would keep coming.
  std::unique_ptr<CDC> paint = page.BeginPaint();
  PaintHeaderBitmap(BitmapFor(State().company));
  PaintHeaderText(title, subtitle);
}

void PageHeader::PaintHeaderBitmap(int bitmapId) {
  // The control's rectangle comes in screen coordinates, while the page's context draws in client
  // ones.
  const CRect band = page.ScreenToClient(page.GetDlgItem(bandControlId).GetWindowRect());
  const int bandWidth = band.Width();
  const int bandHeight = band.Height();

  // The page does not clip its children, so its context covers the band control.
  std::unique_ptr<CDC> dc = page.GetDC();
  if (dc == nullptr) return;
  CBitmap bitmap;
  bitmap.LoadBitmap(bitmapId);
  std::unique_ptr<CDC> memory = dc->CreateCompatibleDC();
  if (memory == nullptr) return;
  const GdiHandle previousBitmap = memory->SelectObject(bitmap);
  const CSize size = bitmap.GetSize();

  CBrush white;
  white.CreateSolidBrush(Rgb(255, 255, 255));
  const GdiHandle previousBrush = dc->SelectObject(white);
  dc->Rectangle(band.left, band.top, band.right, band.bottom);
  // The brush has to leave the context before it is deleted, as GDI does not delete a selected
  // object properly.
  dc->SelectBrush(previousBrush);
  white.DeleteObject();

  // Truncating divisions: a bitmap larger than the band starts left of it and is clipped.
  dc->BitBlt(band.left + (bandWidth - size.cx) / 2, band.top + (bandHeight - size.cy) / 2, size.cx,
             size.cy, *memory, 0, 0, win::kSrcCopy);

  dc.reset();
  // Likewise, the bitmap is deselected before its deletion.
  memory->SelectBitmap(previousBitmap);
  bitmap.DeleteObject();
  memory.reset();
}

void PageHeader::PaintHeaderText(std::string_view title, std::string_view subtitle) {
  CWnd band = page.GetDlgItem(bandControlId);
  std::unique_ptr<CDC> dc = band.GetDC();
  if (dc == nullptr) return;
  const GdiHandle previousFont = dc->SelectObject(titleFont);
  dc->SetTextColor(Rgb(0, 0, 0));
  dc->SetBkMode(win::kBkTransparent);
  dc->TextOut(16, 12, title);
  // Measured while the title font is still selected. A title 16 high puts the subtitle at 22 + 16
  // = 38, ten below the title's bottom edge at 28.
  const int titleHeight = dc->GetTextExtent(title).cy;
  dc->SelectObject(subtitleFont);
  dc->TextOut(32, 22 + titleHeight, subtitle);
  // Restores the font from before the title, which leaves both header fonts free for DeleteFonts.
  dc->SelectFont(previousFont);
}

}  // namespace setup
