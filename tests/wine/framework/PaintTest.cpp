// Drawing through the back end's device contexts, checked pixel by pixel on a memory
// context; painting in WM_PAINT validates the window.
#include <memory>

#include "UiTest.h"
#include "framework/Dialog.h"
#include "resource.h"

namespace setup::test {
namespace {

HDC Hdc(const CDC& dc) {
  return reinterpret_cast<HDC>(dc.GetSafeHdc());
}

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Pixels in [left, right) x [top, bottom) of the context that are not the colour.
int CountOther(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  int other = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (GetPixel(dc, x, y) != color) ++other;
    }
  }
  return other;
}

using PaintTest = UiTest;

TEST_F(PaintTest, DrawingCallsLeavePixelsWhereExpected) {
  CDialog window(IDD_ABOUT);
  ASSERT_TRUE(window.Create(IDD_ABOUT, nullptr));
  std::unique_ptr<CDC> screen = window.GetDC();
  ASSERT_TRUE(screen);
  constexpr int kWidth = 300;
  constexpr int kHeight = 100;
  HBITMAP canvasBitmap = CreateCompatibleBitmap(Hdc(*screen), kWidth, kHeight);
  ASSERT_NE(canvasBitmap, nullptr);
  std::unique_ptr<CDC> canvas = screen->CreateCompatibleDC();
  ASSERT_TRUE(canvas);
  const GdiHandle originalBitmap = canvas->SelectBitmap(reinterpret_cast<GdiHandle>(canvasBitmap));
  HDC c = Hdc(*canvas);

  CBrush blue;
  ASSERT_TRUE(blue.CreateSolidBrush(kBlue));
  ASSERT_TRUE(canvas->FillRect({0, 0, kWidth, kHeight}, blue.GetSafeHandle()));

  // The header band: white interior, outline in the fresh context's black pen.
  CBrush white;
  ASSERT_TRUE(white.CreateSolidBrush(kWhite));
  const GdiHandle previousBrush = canvas->SelectObject(white);
  ASSERT_NE(previousBrush, nullptr);
  ASSERT_TRUE(canvas->Rectangle(10, 10, 150, 60));
  canvas->SelectBrush(previousBrush);

  // The right end of the header picture, where its small picture is.
  CBitmap header;
  ASSERT_TRUE(header.LoadBitmap(IDBMP_HEADER_DISC));
  std::unique_ptr<CDC> source = screen->CreateCompatibleDC();
  const GdiHandle sourceOriginal = source->SelectObject(header);
  ASSERT_TRUE(canvas->BitBlt(160, 10, 60, 60, *source, 473, 0, SRCCOPY));

  // The header title, black on the band.
  LogFont description;
  description.height = 12;
  description.width = 6;
  description.weight = FW_BOLD;
  description.quality = ANTIALIASED_QUALITY;
  description.faceName = "MS Sans Serif";
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(description));
  const GdiHandle previousFont = canvas->SelectObject(font);
  canvas->SetTextColor(Rgb(0, 0, 0));
  EXPECT_EQ(canvas->SetBkMode(TRANSPARENT), OPAQUE) << "a fresh context is opaque";
  ASSERT_TRUE(canvas->TextOut(16, 12, "Select"));
  const CSize extent = canvas->GetTextExtent("Select");
  canvas->SelectFont(previousFont);

  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  ASSERT_TRUE(canvas->DrawIcon(230, 20, WindowSystem().LoadIcon(IDI_APP_ICON)));

  struct Pixel {
    const char* what;
    int x;
    int y;
    COLORREF color;
  };
  const Pixel pixels[] = {
      {"fill", 5, 5, kBlue},
      {"outline, top left", 10, 10, kBlack},
      {"outline, bottom right", 149, 59, kBlack},
      {"right edge excluded", 150, 30, kBlue},
      {"bottom edge excluded", 80, 60, kBlue},
      {"interior", 100, 50, kWhite},
      {"left of the picture", 159, 30, kBlue},
      {"right of the picture", 220, 30, kBlue},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(GetPixel(c, p.x, p.y), p.color) << p.what << " at " << p.x << ", " << p.y;
  }

  EXPECT_GT(CountOther(Hdc(*source), 473, 0, 533, 60, kWhite), 0)
      << "the header picture's right end is blank";
  int differing = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (GetPixel(c, 160 + x, 10 + y) != GetPixel(Hdc(*source), 473 + x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the copy that differ from the picture";

  // The header texts rely on a 12-pixel cell for this font. Wine quirk: it draws "MS Sans
  // Serif" in a substitute face (DejaVu Sans here) and rounds this cell to 11 pixels.
  if (OnWine()) {
    EXPECT_TRUE(extent.cy == 11 || extent.cy == 12) << "cell " << extent.cy;
  } else {
    EXPECT_EQ(extent.cy, 12);
  }
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(CountOther(c, 16, 12, 16 + extent.cx, 12 + extent.cy, kWhite), 0) << "no text drawn";
  // Nothing outside the text's cell (one pixel of slack for the bold overhang) on the band.
  const int textRight = 16 + extent.cx + 1;
  const int textBottom = 12 + extent.cy + 1;
  EXPECT_EQ(CountOther(c, textRight, 11, 149, 59, kWhite) +
                CountOther(c, 11, textBottom, textRight, 59, kWhite) +
                CountOther(c, 11, 11, 15, textBottom, kWhite),
            0)
      << "text pixels outside its extent";

  EXPECT_GT(CountOther(c, 230, 20, 230 + iconWidth, 20 + iconHeight, kBlue), 0) << "no icon";
  EXPECT_EQ(CountOther(c, 229, 20, 230, 20 + iconHeight, kBlue) +
                CountOther(c, 230 + iconWidth, 20, 231 + iconWidth, 20 + iconHeight, kBlue),
            0)
      << "icon pixels beside its square";

  source->SelectBitmap(sourceOriginal);
  canvas->SelectBitmap(originalBitmap);
  canvas.reset();
  DeleteObject(canvasBitmap);
  screen.reset();
  window.DestroyWindow();
}

class CPaintProbe : public CDialog {
 public:
  CPaintProbe() : CDialog(IDD_ABOUT) {}
  int paints = 0;
  bool hadContext = false;

 private:
  void OnPaint() {
    ++paints;
    std::unique_ptr<CDC> dc = BeginPaint();
    hadContext = dc != nullptr;
  }
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CPaintProbe, CDialog)
  MapPaint<&CPaintProbe::OnPaint>(),
END_MESSAGE_TABLE(CPaintProbe, CDialog);
// clang-format on

TEST_F(PaintTest, PaintingWithBeginPaintValidatesTheWindow) {
  CPaintProbe window;
  ASSERT_TRUE(window.Create(IDD_ABOUT, nullptr));
  window.ShowWindow(SW_SHOW);
  window.UpdateWindow();
  window.paints = 0;
  ASSERT_TRUE(window.Invalidate(true));
  ASSERT_TRUE(GetUpdateRect(Hwnd(window), nullptr, FALSE));
  window.UpdateWindow();
  EXPECT_EQ(window.paints, 1);
  EXPECT_TRUE(window.hadContext);
  EXPECT_FALSE(GetUpdateRect(Hwnd(window), nullptr, FALSE)) << "still invalid after painting";
  window.UpdateWindow();
  EXPECT_EQ(window.paints, 1) << "painted again without an invalid region";
  window.DestroyWindow();
}

}  // namespace
}  // namespace setup::test
