// The program's own resources through the back end: strings by explicit language, pictures,
// icons and fonts; the system menu; the common controls the manifest selects.
#include <string>

#include "UiTest.h"
#include "framework/Dialog.h"
#include "resource.h"

namespace setup::test {
namespace {

using ResourceTest = UiTest;

// Windows language identifiers. Further down the same values also serve as a thread's locale,
// since an LCID with default sorting equals its language identifier.
constexpr uint32_t kEnglish = 1033;
constexpr uint32_t kChinese = 2052;

TEST_F(ResourceTest, StringsComeInTheLanguageAsked) {
  struct Case {
    int id;
    uint32_t language;
    std::u16string expectedStart;  // empty: the string must be missing
  };
  // Windows stores strings in blocks of 16, block = id / 16 + 1. Ids 102 and 105 share block 7
  // (entries 6 and 9), so the Chinese row for 102 shows that the block exists and that 105 is a
  // gap inside it. Id 4000 would need block 251.
  const Case cases[] = {
      {IDS_ABOUT_MENU, kEnglish, u"&About Installer..."},
      {IDS_ABOUT_MENU, kChinese, u"关于安装程序(&A)..."},
      {102, kEnglish, u"END-USER LICENCE AGREEMENT"},
      {102, kChinese, u"控制软件最终用户许可协议"},
      {105, kEnglish, u"3. RESTRICTIONS"},
      // The Chinese table has a gap at 105: its block holds an empty string there.
      {105, kChinese, u""},
      {IDS_LICENSE_LAST, kChinese, u"\n如果您对本协议有任何疑问"},
      // A block that does not exist, and a language that has no table.
      {4000, kEnglish, u""},
      {IDS_ABOUT_MENU, 1031, u""},
  };
  for (const Case& c : cases) {
    const std::u16string seen = WindowSystem().LoadString(c.id, c.language);
    // Absence needs its own branch: the prefix check below would compare two empty strings and
    // pass whatever was loaded.
    if (c.expectedStart.empty()) {
      EXPECT_TRUE(seen.empty()) << c.id << "/" << c.language << ": " << seen.size() << " chars";
    } else {
      // The long texts are checked by their start only. substr clamps, so a result that is too
      // short fails the comparison instead of throwing.
      EXPECT_EQ(seen.substr(0, c.expectedStart.size()), c.expectedStart)
          << c.id << "/" << c.language;
    }
  }
  // String resources carry a length and need no terminator, so reading past the end would add
  // characters that the prefix checks above let through.
  EXPECT_EQ(WindowSystem().LoadString(IDS_ABOUT_MENU, kEnglish), u"&About Installer...")
      << "the whole string, no more";
}

TEST_F(ResourceTest, StringLanguageDoesNotFollowTheThreadsLanguages) {
  const LCID locale = GetThreadLocale();
  const LANGID uiLanguage = GetThreadUILanguage();
  // Each load runs with both thread languages set to the other language, so a lookup that followed
  // the thread would return the wrong text.
  SetThreadLocale(kChinese);
  SetThreadUILanguage(kChinese);
  const std::u16string english = WindowSystem().LoadString(IDS_ABOUT_MENU, kEnglish);
  SetThreadLocale(kEnglish);
  SetThreadUILanguage(kEnglish);
  const std::u16string chinese = WindowSystem().LoadString(IDS_ABOUT_MENU, kChinese);
  // Restored before the checks because later tests may run on this same thread.
  SetThreadLocale(locale);
  SetThreadUILanguage(uiLanguage);
  EXPECT_EQ(english, u"&About Installer...");
  EXPECT_EQ(chinese, u"关于安装程序(&A)...");
}

TEST_F(ResourceTest, PicturesHaveTheirSizesAndMissingOnesFail) {
  struct Case {
    int id;
    CSize size;
  };
  const Case cases[] = {
      {IDBMP_WELCOME_SIDE, {162, 315}},
      {IDBMP_FINISH_SIDE, {164, 315}},
      {IDBMP_HEADER_DISC, {533, 63}},
      {IDBMP_HEADER_SCREEN, {533, 63}},
  };
  for (const Case& c : cases) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(c.id)) << c.id;
    EXPECT_EQ(bitmap.GetSize(), c.size) << c.id;
  }
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(999));
  // A failed load must leave the bitmap reporting a zero size.
  EXPECT_EQ(missing.GetSize(), CSize{});

  for (int id : {IDI_APP_ICON, IDI_LANGUAGE, IDI_TASKS}) {
    EXPECT_NE(WindowSystem().LoadIcon(id), nullptr) << id;
  }
  EXPECT_EQ(WindowSystem().LoadIcon(999), nullptr);
}

TEST_F(ResourceTest, FontsAreMadeFromEveryFieldOfTheDescription) {
  LogFont header;
  header.height = 12;
  header.width = 6;
  header.weight = FW_BOLD;
  header.quality = ANTIALIASED_QUALITY;
  header.faceName = "MS Sans Serif";
  LogFont italic = header;
  // A negative height asks for a character height of 16, a positive one as in header for a cell
  // height.
  italic.height = -16;
  italic.width = 0;
  italic.weight = FW_NORMAL;
  italic.italic = true;
  italic.underline = true;
  italic.strikeOut = true;
  italic.escapement = 900;
  italic.orientation = 900;
  italic.charSet = ANSI_CHARSET;
  italic.pitchAndFamily = FF_SWISS | VARIABLE_PITCH;
  // Longer than the face name field, to exercise the cut: 40 characters go in and 31 come back.
  italic.faceName = std::string(40, 'F');

  for (const LogFont& font : {header, italic}) {
    CFont made;
    ASSERT_TRUE(made.CreateFontIndirect(font));
    LOGFONTA seen{};
    // GetObject returns the description the font was created from, not the face the system picks
    // to draw it, so a face name that isn't installed still compares.
    ASSERT_EQ(GetObjectA(made.GetSafeHandle(), sizeof(seen), &seen),
              static_cast<int>(sizeof(seen)));
    LogFont back;
    back.height = seen.lfHeight;
    back.width = seen.lfWidth;
    back.escapement = seen.lfEscapement;
    back.orientation = seen.lfOrientation;
    back.weight = seen.lfWeight;
    back.italic = seen.lfItalic != 0;
    back.underline = seen.lfUnderline != 0;
    back.strikeOut = seen.lfStrikeOut != 0;
    back.charSet = seen.lfCharSet;
    back.outPrecision = seen.lfOutPrecision;
    back.clipPrecision = seen.lfClipPrecision;
    back.quality = seen.lfQuality;
    back.pitchAndFamily = seen.lfPitchAndFamily;
    back.faceName = seen.lfFaceName;
    LogFont expected = font;
    // The face name field holds 31 characters and its terminator.
    expected.faceName = font.faceName.substr(0, LF_FACESIZE - 1);
    EXPECT_TRUE(back == expected) << "face " << back.faceName << ", height " << back.height;
  }
}

TEST_F(ResourceTest, SystemMenuTakesTheAboutItemInEitherLanguage) {
  CDialog frame(IDD_SETUP_MAIN);
  ASSERT_TRUE(frame.Create(IDD_SETUP_MAIN, nullptr));
  ASSERT_TRUE(frame.HasSystemMenu());
  // FALSE returns the window's own copy of the menu, the one the append calls must change.
  HMENU menu = GetSystemMenu(Hwnd(frame), FALSE);
  const int before = GetMenuItemCount(menu);
  const std::u16string chinese = WindowSystem().LoadString(IDS_ABOUT_MENU, kChinese);
  EXPECT_TRUE(frame.AppendSystemMenuSeparator());
  EXPECT_TRUE(frame.AppendSystemMenuItem(IDM_ABOUT, chinese));
  EXPECT_EQ(GetMenuItemCount(menu), before + 2);
  // With zero-based positions the old count is the index of the first appended entry, the
  // separator, and before + 1 that of the About item.
  EXPECT_EQ(GetMenuState(menu, before, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
  wchar_t text[64] = {};
  GetMenuStringW(menu, IDM_ABOUT, text, 64, MF_BYCOMMAND);
  EXPECT_TRUE(std::u16string(reinterpret_cast<const char16_t*>(text)) == chinese);

  // A page is a child window without a system menu.
  CDialog page(IDD_WELCOME);
  ASSERT_TRUE(page.Create(IDD_WELCOME, &frame));
  EXPECT_FALSE(page.HasSystemMenu());
  EXPECT_FALSE(page.AppendSystemMenuItem(IDM_ABOUT, chinese));
  // Destroying the frame also destroys the page created under it.
  frame.DestroyWindow();
}

TEST_F(ResourceTest, ManifestSelectsVersionSixOfTheCommonControls) {
  CDialog frame(IDD_SETUP_MAIN);
  ASSERT_TRUE(frame.Create(IDD_SETUP_MAIN, nullptr));
  CDialog installing(IDD_INSTALLING);
  // Creating a dialog fails when the window class of one of its controls isn't registered, so
  // success already covers both classes.
  ASSERT_TRUE(installing.Create(IDD_INSTALLING, &frame)) << "progress bar or animation missing";
  EXPECT_TRUE(installing.GetDlgItem(IDC_INSTALL_PROGRESS));
  EXPECT_TRUE(installing.GetDlgItem(IDC_INSTALL_ANIMATION));
  // Only the buttons of version 6 know their ideal size.
  SIZE ideal{};
  // A button that doesn't know this message answers 0 and leaves the size at zero.
  EXPECT_TRUE(frame.GetDlgItem(IDCANCEL).SendMessage(BCM_GETIDEALSIZE, 0,
                                                     reinterpret_cast<LParam>(&ideal)));
  EXPECT_GT(ideal.cx, 0);
  frame.DestroyWindow();
}

}  // namespace
}  // namespace setup::test
