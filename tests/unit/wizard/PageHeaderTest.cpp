// The header band as the recording device context sees it: the white band with its outline,
// the picture the company chooses centred on it, the title and subtitle with their fonts and
// positions on the band's own context, and nothing left behind by a paint.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "unit/common/WizardFixture.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "wizard/HeaderPage.h"
#include "wizard/PageHeader.h"
#include "wizard/SetupMainDlg.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;
using headless::DrawKind;
using headless::DrawRecord;

// The licence page's header with a title of the test's choosing.
class CLongTitlePage final : public CHeaderPage {
 public:
  // Tied to the licence template; the title is the one thing a test can vary.
  explicit CLongTitlePage(std::string title) : CHeaderPage(IDD_LICENSE), title(std::move(title)) {}

  DECLARE_MESSAGE_TABLE()

 private:
  // Calls the same header.Paint as an ordinary page, with the licence page's subtitle, so that
  // what differs in the drawing comes from the title.
  void OnPaint() { header.Paint(title, "Please review the following License terms carefully."); }
  std::string title;
};

// clang-format off
BEGIN_MESSAGE_TABLE(CLongTitlePage, CHeaderPage)
  MapPaint<&CLongTitlePage::OnPaint>(),
END_MESSAGE_TABLE(CLongTitlePage, CHeaderPage);
// clang-format on

LogFont HeaderFont(int weight) {
  // Title and subtitle share this font apart from the weight: 700 for the title, 400 for the
  // subtitle.
  LogFont font;
  font.height = 12;
  font.width = 6;
  font.weight = weight;
  font.charSet = 1;  // DEFAULT_CHARSET
  font.quality = 4;  // ANTIALIASED_QUALITY
  font.faceName = "MS Sans Serif";
  return font;
}

// Runs a real frame with one header page on the headless desktop and hands the draw records of a
// single paint to the test. PaintAndCheck may be called several times in a test; it builds a new
// page and frame for each call.
class PageHeaderTest : public WizardTest {
 protected:
  void TearDown() override {
    // The frame was given the page through AddPage, so it goes first, and both go before the base
    // class takes down its own part.
    frame.reset();
    page.reset();
    WizardTest::TearDown();
  }

  // Shows the header page, lets check() look at one fresh paint of it, then cancels.
  void PaintAndCheck(std::function<void(const std::vector<DrawRecord>&)> check,
                     std::string title = "", int templateId = IDD_LICENSE) {
    frame.reset();
    // An empty title means the ordinary page with its own texts. A title of its own must go with
    // the default templateId, since CLongTitlePage is built from the licence template whatever is
    // passed here.
    if (title.empty()) {
      page = std::make_unique<CHeaderPage>(templateId);
    } else {
      page = std::make_unique<CLongTitlePage>(std::move(title));
    }
    // Fills in the id of the control that carries the band on this template; Band() needs it to
    // find the window.
    CHeaderPage::BandOf(templateId, &band);
    frame = std::make_unique<CSetupMainDlg>();
    frame->AddPage(*page, templateId);
    // Queued now and played inside DoModal, which does not return until the dialog ends. So check
    // runs before PaintAndCheck returns, and callers may capture their locals by reference.
    user.Then([this, check](CHeadlessWindowSystem& d) {
      // Showing the dialog has already drawn something. Clearing the log and then forcing one full
      // repaint leaves exactly one paint for check() to look at.
      d.ClearDrawLog();
      page->Invalidate();
      page->UpdateWindow();
      check(Drawn());
      EXPECT_EQ(0, d.LiveDeviceContexts()) << "a context outlived the paint";
      d.Click(FrameControl(win::kIdCancel));
    });
    // Answers the question that the Cancel click brings up; the dialog closes on yes.
    user.Answer(win::kIdYes);
    app->SetMainWnd(frame.get());
    frame->DoModal();
    // Takes the pointer back, as the frame is replaced by the next call or destroyed in TearDown.
    app->SetMainWnd(nullptr);
  }

  // What was drawn on the page and on its band.
  std::vector<DrawRecord> Drawn() {
    // Keeps the order of the log, which tests rely on, and drops what the frame and its buttons
    // drew. It works while the page window exists, so it is called from within check().
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : Desktop().DrawLog()) {
      if (r.window == page->GetSafeHwnd() || r.window == Band()) out.push_back(r);
    }
    return out;
  }
  WindowHandle Band() { return Control(page->GetSafeHwnd(), band.bandControlId); }
  // The band in the page's client coordinates.
  CRect BandRect() {
    // The window rectangle is in screen coordinates. Only its corner is converted; the size is the
    // same in both systems.
    const CRect screen = Desktop().GetWindowRect(Band());
    const CPoint a = Desktop().ScreenToClient(page->GetSafeHwnd(), screen.TopLeft());
    return {a.x, a.y, a.x + screen.Width(), a.y + screen.Height()};
  }
  // Picks one kind of record and keeps the drawing order, so for texts index 0 is the title and
  // index 1 the subtitle.
  static std::vector<DrawRecord> Of(const std::vector<DrawRecord>& records, DrawKind kind) {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : records) {
      if (r.kind == kind) out.push_back(r);
    }
    return out;
  }

  std::unique_ptr<CHeaderPage> page;
  // Declared after the page, so it is also destroyed before it should TearDown not have run.
  std::unique_ptr<CSetupMainDlg> frame;
  CHeaderPage::Band band{};
};

TEST_F(PageHeaderTest, EveryHeaderPageShowsItsOwnTitles) {
  const struct {
    int templateId;
    const char* title;
    const char* subtitle;
  } cases[] = {
      {IDD_LICENSE, "License Agreement", "Please review the following License terms carefully."},
      {IDD_DESTINATION, "Select Destination Location", "Where should the software be installed?"},
      {IDD_TASKS, "Select Additional tasks", "Which additional tasks should be performed?"},
      {IDD_READY, "Ready to Install the Program", "the Wizard is ready to begin installation."},
      {IDD_INSTALLING, "Setup is installing",
       "Please wait while Setup installs.This may take several minutes."},
  };
  for (const auto& c : cases) {
    PaintAndCheck(
        [&](const std::vector<DrawRecord>& drawn) {
          const auto texts = Of(drawn, DrawKind::Text);
          // ASSERT leaves just this lambda. PaintAndCheck still clicks Cancel afterwards, so a
          // failed count does not leave the dialog open and the next page is checked as well.
          ASSERT_EQ(2u, texts.size()) << c.templateId;
          EXPECT_EQ(texts[0].text, c.title);
          EXPECT_EQ(texts[1].text, c.subtitle);
          EXPECT_EQ(texts[0].window, Band()) << "drawn on the band of page " << c.templateId;
          EXPECT_EQ(1u, Of(drawn, DrawKind::BitBlt).size()) << c.templateId;
        },
        "", c.templateId);
  }
}

TEST_F(PageHeaderTest, BandPictureAndTextsAtTheirPlaces) {
  PaintAndCheck([this](const std::vector<DrawRecord>& drawn) {
    const CRect band = BandRect();
    // In this order: the page background, the white band, the picture on it, the title, the
    // subtitle.
    ASSERT_EQ(5u, drawn.size());
    EXPECT_EQ(DrawKind::FillRect, drawn[0].kind);
    EXPECT_EQ(DrawKind::Rectangle, drawn[1].kind);
    EXPECT_EQ(DrawKind::BitBlt, drawn[2].kind);
    EXPECT_EQ(DrawKind::Text, drawn[3].kind);
    EXPECT_EQ(DrawKind::Text, drawn[4].kind);

    const DrawRecord& fill = drawn[1];
    // The white band and the picture are drawn on the page's context in page coordinates, while
    // the two texts go to the band's own context and so are measured from the band's corner.
    EXPECT_EQ(page->GetSafeHwnd(), fill.window);
    EXPECT_EQ(band, fill.rect);
    EXPECT_TRUE(fill.hasBrush);
    EXPECT_EQ(Rgb(255, 255, 255), fill.brushColor);

    const DrawRecord& picture = drawn[2];
    EXPECT_EQ(page->GetSafeHwnd(), picture.window);
    EXPECT_EQ(IDBMP_HEADER_DISC, picture.bitmapId);
    // Centred with truncating divisions; the band's odd margins show the truncation.
    const CRect expected{band.left + (band.Width() - 533) / 2, band.top + (band.Height() - 63) / 2,
                         0, 0};
    // Only the corner of expected counts; its right and bottom are fillers. For a band 540 wide
    // the left margin would be (540 - 533) / 2 = 3, with 4 left over on the right.
    EXPECT_EQ(expected.TopLeft(), picture.rect.TopLeft());
    EXPECT_EQ(533, picture.rect.Width());
    EXPECT_EQ(63, picture.rect.Height());
    // The picture is copied from its own top left corner, so with the full 533 by 63 size no part
    // of it is cut off at the source.
    EXPECT_EQ((CPoint{0, 0}), picture.source);

    const DrawRecord& title = drawn[3];
    EXPECT_EQ(Band(), title.window);
    EXPECT_EQ("License Agreement", title.text);
    EXPECT_EQ((CPoint{16, 12}), title.rect.TopLeft());
    EXPECT_EQ(HeaderFont(700), title.font);
    EXPECT_EQ(Rgb(0, 0, 0), title.textColor);
    EXPECT_EQ(win::kBkTransparent, title.bkMode);

    const DrawRecord& subtitle = drawn[4];
    EXPECT_EQ(Band(), subtitle.window);
    EXPECT_EQ("Please review the following License terms carefully.", subtitle.text);
    // The top follows from the title: 22 plus a title height of 12 gives 34. The test with the
    // long title checks the same sum with the measured height.
    EXPECT_EQ((CPoint{32, 34}), subtitle.rect.TopLeft());
    EXPECT_EQ(HeaderFont(400), subtitle.font);
    EXPECT_EQ(win::kBkTransparent, subtitle.bkMode);
  });
}

TEST_F(PageHeaderTest, PictureFollowsTheCompanyWordExactly) {
  struct Case {
    std::string company;
    int bitmap;
  } cases[] = {{"tarnel", IDBMP_HEADER_DISC},
               {"", IDBMP_HEADER_SCREEN},
               {"acme", IDBMP_HEADER_SCREEN},
               {"Tarnel", IDBMP_HEADER_SCREEN},
               {"tarnel ", IDBMP_HEADER_SCREEN}};
  // One word gives the disc picture and everything else tried here the screen picture, the empty
  // word included. Another case of the first letter or a trailing blank is already a different
  // word, so the comparison must neither fold case nor trim.
  for (const Case& c : cases) {
    // Set before the page is built, so the page finds the word in the state from the start.
    State().company = c.company;
    PaintAndCheck([&](const std::vector<DrawRecord>& drawn) {
      const auto blits = Of(drawn, DrawKind::BitBlt);
      ASSERT_EQ(1u, blits.size()) << "'" << c.company << "'";
      EXPECT_EQ(c.bitmap, blits[0].bitmapId) << "'" << c.company << "'";
    });
  }
}

TEST_F(PageHeaderTest, LongTitleIsCutAtTheBandsEdgeAndTheSubtitleKeepsItsPlace) {
  PaintAndCheck(
      [this](const std::vector<DrawRecord>& drawn) {
        const auto texts = Of(drawn, DrawKind::Text);
        ASSERT_EQ(2u, texts.size());
        const CRect bandClient = Desktop().GetClientRect(Band());
        // The clip is the band's client area, and that is what cuts the title; the text itself is
        // drawn at full length.
        EXPECT_EQ(bandClient, texts[0].clip);
        EXPECT_GT(texts[0].rect.right, bandClient.right) << "the title fits: nothing is shown";
        // From the title's usual corner at 16, 12 to the band's right edge, at full height: the
        // title is cut on the right and not wrapped or shrunk.
        EXPECT_EQ((CRect{16, 12, bandClient.right, 12 + texts[0].rect.Height()}), texts[0].visible);
        // The subtitle depends on the height of the title, not on its width, so a title that is
        // too long must not move it.
        EXPECT_EQ((CPoint{32, 22 + texts[0].rect.Height()}), texts[1].rect.TopLeft());
      },
      std::string(200, 'W'));
}

TEST_F(PageHeaderTest, RepaintDrawsTheWholeBandAgainAndLeavesNothingBehind) {
  PaintAndCheck([this](const std::vector<DrawRecord>& first) {
    // Counted after the first paint, so objects the page keeps between paints, such as its fonts,
    // are already in the number. What the second paint adds and does not free shows up as a
    // difference.
    const int objects = Desktop().LiveGdiObjects();
    // The first records are a copy of their own, so emptying the log does not touch them.
    Desktop().ClearDrawLog();
    page->Invalidate();
    page->UpdateWindow();
    const std::vector<DrawRecord> second = Drawn();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(first[i].kind, second[i].kind) << i;
      EXPECT_EQ(first[i].rect, second[i].rect) << i;
      EXPECT_EQ(first[i].text, second[i].text) << i;
    }
    // The brush and the bitmap of a paint are freed by the paint.
    EXPECT_EQ(objects, Desktop().LiveGdiObjects());
  });
  // The fonts went with the page window.
  EXPECT_FALSE(page->Header().TitleFont());
  EXPECT_FALSE(page->Header().SubtitleFont());
}

}  // namespace
}  // namespace setup::testing
