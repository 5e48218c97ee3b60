// PageHeader: the header band of the licence, destination, tasks, ready and installing
// pages: a white strip with the header picture, a bold title and a one-line subtitle. Each
// header page owns one, made with the page and its band control:
//
//   int CMyPage::OnCreate() {
//     if (Default() == -1) return -1;
//     header.CreateFonts();
//     return 0;
//   }
//   void CMyPage::OnPaint() { header.Paint("Title", "Subtitle"); }
//   void CMyPage::OnDestroy() { Default(); header.DeleteFonts(); }
#pragma once

#include <string>
#include <string_view>

#include "framework/Gdi.h"
#include "framework/Wnd.h"

namespace setup {

class PageHeader {
 public:
  PageHeader(CWnd& page, int bandControlId) : page(page), bandControlId(bandControlId) {}
  PageHeader(const PageHeader&) = delete;
  PageHeader& operator=(const PageHeader&) = delete;

  // The title and subtitle fonts; they live until DeleteFonts (or the header's end).
  void CreateFonts();
  void DeleteFonts();

  // The page's whole paint: begins painting the page, paints the band with the picture the
  // company chooses and both texts, ends painting.
  void Paint(std::string_view title, std::string_view subtitle);
  // The band filled white with its outline, the bitmap centred on it.
  void PaintHeaderBitmap(int bitmapId);
  // The title at (16, 12) and the subtitle below it, on the band control's own context, which
  // cuts what runs past the band.
  void PaintHeaderText(std::string_view title, std::string_view subtitle);

  // The header picture of a company word (already in lower case): the maker's own picture
  // for "tarnel", the other one for every other word.
  static int BitmapFor(const std::string& company);
  // The description both fonts are made from, with the weight given.
  static LogFont FontDescription(int weight);

  const CFont& TitleFont() const { return titleFont; }
  const CFont& SubtitleFont() const { return subtitleFont; }

 private:
  CWnd& page;
  int bandControlId;
  CFont titleFont;
  CFont subtitleFont;
};

}  // namespace setup
