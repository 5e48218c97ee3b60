// The compiled resource script as the headless windows read it: every template has the
// controls and geometry the setup relies on, the string tables hold the texts in both
// languages, the pictures have their sizes, the clip is one the animation control plays, and
// cut-off data is refused without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EmbeddedResources.h"
#include "framework/ResourceFile.h"
#include "resource.h"

namespace setup::res {
namespace {

// Window and control styles with their documented values.
constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000,
                   kWsDisabled = 0x08000000, kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000,
                   kWsVScroll = 0x00200000, kWsBorder = 0x00800000, kWsGroup = 0x00020000,
                   kWsTabStop = 0x00010000;
constexpr uint32_t kDsModalFrame = 0x80, kDsSetFont = 0x40;
constexpr uint32_t kWsExAppWindow = 0x00040000;
constexpr uint32_t kBsDefPushButton = 0x1, kBsAutoCheckBox = 0x3, kBsGroupBox = 0x7,
                   kBsAutoRadioButton = 0x9;
// Static types are numbers in the low five bits, not independent flags: 0x7 contains all the bits
// of 0x3. They have to be masked with kSsTypeMask and compared whole.
constexpr uint32_t kSsIcon = 0x3, kSsBlackFrame = 0x7, kSsWhiteFrame = 0x9, kSsBitmap = 0xE,
                   kSsEtchedHorz = 0x10, kSsTypeMask = 0x1F;
constexpr uint32_t kEsMultiline = 0x4, kEsAutoHScroll = 0x80, kEsReadOnly = 0x800;
constexpr uint32_t kCbsDropDownList = 0x3, kCbsSort = 0x100;
constexpr uint32_t kAcsCenter = 0x1, kAcsTransparent = 0x2, kAcsAutoPlay = 0x4;
// Windows language identifiers: 1033 is US English, 2052 is Simplified Chinese.
constexpr uint16_t kEnglish = 1033, kChinese = 2052;

// Loads the embedded file once, on first use, and shares it between the tests. The check inside is
// not fatal: a failed load is reported in whichever test calls first, and later tests work with
// the same object without a second attempt.
const CResourceFile& Resources() {
  static const CResourceFile file = [] {
    CResourceFile f;
    EXPECT_TRUE(f.Load(EmbeddedResources()));
    return f;
  }();
  return file;
}

// Brings both kinds of title into one text form for the tables: ordinal 128 becomes "#128", and a
// name is converted to UTF-8.
std::string Title(const NameOrOrdinal& title) {
  return title.isOrdinal ? "#" + std::to_string(title.ordinal) : Utf16ToUtf8(title.name);
}

// One expected control. Position, size, id, class and text are compared exactly, while the style
// is checked only for the bits named here, so a template may carry further style bits without
// failing.
struct Control {
  int id;
  const char* className;
  const char* text;  // "#N" for an image resource
  int x, y, cx, cy;
  uint32_t mustHave = 0;     // style bits that must be set
  // Listing kWsVisible here also lifts the general demand that a control be visible.
  uint32_t mustNotHave = 0;  // and that must be clear
  // The default -1 skips the type check; 0 would be a real type, so it cannot mean "not checked".
  int staticType = -1;       // SS_* type of a static, when it matters
};

// One expected template. Unlike the styles of its controls, its style and exStyle must match in
// full, so an added bit in the resource script needs a change here too.
struct Dialog {
  int id;
  uint32_t style;
  uint32_t exStyle;
  int cx, cy;
  int pointSize;
  const char* caption;
  std::vector<Control> controls;  // in template order
};

// Pages are created as disabled children without WS_VISIBLE. Since the comparison is exact, a page
// template that turned visible would fail.
const uint32_t kPage = kWsChild | kWsDisabled | kDsSetFont;
const uint32_t kModal = kDsSetFont | kDsModalFrame | kWsPopup | kWsCaption | kWsSysMenu;
const uint32_t kEditLicense =
    kEsMultiline | kEsReadOnly | kWsBorder | kWsVScroll | kEsAutoHScroll | kWsTabStop;
const uint32_t kEditSummary = kEsMultiline | kEsReadOnly | kWsBorder | kEsAutoHScroll | kWsTabStop;
// An etched line one unit high at y 41, the last row of the 42-unit band from kBand. The width is
// a parameter because it does not always equal the band's: the destination page has a band of 357
// and a line of 359.
const Control kEtched41(int width) {
  return {-1, "Static", "", 0, 41, width, 1, 0, 0, static_cast<int>(kSsEtchedHorz)};
}
// The white strip across the top of a wizard page, starting at the page's origin. Its id differs
// from page to page, so it is passed in.
const Control kBand(int id, int width) {
  return {id, "Static", "", 0, 0, width, 42, 0, 0, static_cast<int>(kSsWhiteFrame)};
}

const std::vector<Dialog>& Dialogs() {
  // Rows follow template order, because the test pairs controls by index; moving a control in the
  // script means moving its row. Texts match letter for letter, spacing and spelling included.
  // Controls such as 1000 and 1031 list kWsVisible as forbidden, so they must start hidden, and
  // the prepare dialog drops kWsSysMenu from the common modal style.
  static const std::vector<Dialog> dialogs = {
      {IDD_ABOUT,
       kModal,
       0,
       235,
       55,
       8,
       "About Installer",
       {{-1, "Static", "#128", 11, 17, 20, 20, 0, 0, static_cast<int>(kSsIcon)},
        {-1, "Static", "Installer Version 1.0", 40, 10, 119, 8},
        {-1, "Static", "Setup wizard of the Control Software", 40, 25, 130, 8},
        {1, "Button", "OK", 178, 7, 50, 14, kBsDefPushButton}}},
      {IDD_SETUP_MAIN,
       kModal | kWsVisible,
       kWsExAppWindow,
       357,
       242,
       9,
       "Installer",
       {{2, "Button", "Cancel", 285, 215, 53, 19, kWsTabStop},
        {1000, "Static", "", 0, 0, 357, 202, 0, kWsVisible, static_cast<int>(kSsBlackFrame)},
        {12324, "Button", "&Next >", 221, 215, 53, 19, kWsTabStop},
        {12323, "Button", "< &Back", 157, 215, 53, 19, kWsTabStop},
        {-1, "Static", "", 0, 201, 357, 1, 0, 0, static_cast<int>(kSsEtchedHorz)}}},
      {IDD_LANGUAGE,
       kModal,
       0,
       209,
       130,
       9,
       "Select Language",
       {{1, "Button", "OK", 41, 96, 50, 14, kBsDefPushButton},
        {2, "Button", "Cancel", 125, 96, 50, 14},
        {-1, "Static", "#132", 16, 28, 20, 20, 0, 0, static_cast<int>(kSsIcon)},
        {-1, "Static", "Please select a language during installation", 54, 29, 144, 16},
        {1001, "ComboBox", "", 49, 66, 112, 117, kCbsDropDownList | kWsTabStop, kCbsSort}}},
      {IDD_PREPARE,
       kModal & ~kWsSysMenu,
       0,
       327,
       242,
       9,
       "Install Wizard",
       {{2, "Button", "Cancel", 257, 216, 50, 16},
        {-1, "Static", "#134", 0, 0, 108, 210, 0, 0, static_cast<int>(kSsBitmap)},
        {1002, "Static", "Preparing to Install...", 122, 15, 114, 13},
        {1005, "Static",
         "Setup is preparing the Install Wizard, which will guid you through the setup "
         "process.\nPlease wait.",
         122, 53, 190, 40},
        {1003, "Static", "Static", 122, 115, 114, 13},
        {1004, "msctls_progress32", "", 122, 137, 158, 14},
        {-1, "Static", "", 0, 0, 327, 210, 0, kWsVisible, static_cast<int>(kSsBlackFrame)},
        {-1, "Static", "", 0, 209, 325, 1, 0, 0, static_cast<int>(kSsEtchedHorz)}}},
      {IDD_WELCOME,
       kPage,
       0,
       357,
       201,
       9,
       "",
       {{-1, "Static", "#134", 0, 0, 108, 210, 0, 0, static_cast<int>(kSsBitmap)},
        {1006, "Static", "Welcome to The Installation  Wizard", 113, 7, 217, 26},
        {-1, "Static",
         "This  Wizard will guid you through the steps required to install Vedorovazo Didozev "
         "Urevedaz on your computer .",
         113, 44, 217, 25},
        {-1, "Static",
         "It's strongly recommended that you exit all other windows programs before running "
         "this setup program.",
         113, 79, 217, 28},
        {-1, "Static", "", 113, 118, 217, 30},
        {-1, "Static", "Click Next to continue,or Cancel to exit Installation.", 113, 170, 217,
         8}}},
      {IDD_LICENSE,
       kPage,
       0,
       359,
       201,
       9,
       "",
       {kBand(1007, 359),
        {1008, "Edit", "", 41, 51, 276, 116, kEditLicense},
        {-1, "Static",
         "If you accept the license agreement,click I Agree to continue.You must accept  the "
         "agreement to install the Control Software.",
         39, 176, 278, 18},
        kEtched41(359)}},
      {IDD_DESTINATION,
       kPage,
       0,
       357,
       201,
       9,
       "",
       {kBand(1011, 357),
        {-1, "Static",
         "To continue,click Next. To install to a different folder,click Browse and select "
         "another folder.",
         51, 61, 272, 21},
        {-1, "Button", " Destination Fold ", 60, 100, 236, 57, kBsGroupBox},
        {1009, "Edit", "", 80, 123, 137, 13, kEsReadOnly | kEsAutoHScroll | kWsBorder | kWsTabStop,
         kEsMultiline},
        {1010, "Button", "B&rowse...", 230, 123, 44, 13, kWsTabStop},
        {1031, "Static", "", 60, 163, 236, 13, kWsVisible},
        {1012, "Static", "Space required:", 43, 185, 134, 12},
        kEtched41(359)}},
      {IDD_TASKS,
       kPage,
       0,
       357,
       201,
       9,
       "",
       {kBand(1013, 357),
        {-1, "Static", "#138", 28, 53, 20, 20, 0, 0, static_cast<int>(kSsIcon)},
        {-1, "Static",
         "Select  the additional tasks you would like Install Wizard to perform while "
         "installing.",
         57, 59, 272, 26},
        {1026, "Button", "Create a start menu icon", 69, 94, 151, 14, kBsAutoCheckBox | kWsTabStop},
        {1027, "Button", "Create a desktop icon", 69, 122, 151, 14, kBsAutoCheckBox | kWsTabStop},
        kEtched41(358)}},
      {IDD_READY,
       kPage,
       0,
       357,
       201,
       9,
       "",
       {kBand(1018, 357),
        {-1, "Static",
         "If you want to review or change any  of your installation settings,click Back.Click "
         "Cancel to  exit the Wizard.",
         9, 50, 334, 18},
        {-1, "Static", "Current settings:", 9, 76, 85, 12},
        {1017, "Edit", "", 9, 91, 334, 107, kEditSummary},
        kEtched41(358)}},
      {IDD_INSTALLING,
       kPage,
       0,
       357,
       201,
       9,
       "",
       {kBand(1019, 357),
        {1020, "SysAnimate32", "", 47, 51, 249, 43, kAcsCenter | kAcsTransparent | kAcsAutoPlay},
        {1021, "Static", "Static", 31, 103, 129, 13},
        {1022, "Static", "Static", 31, 123, 276, 11},
        {1023, "msctls_progress32", "", 31, 142, 281, 20},
        kEtched41(358)}},
      {IDD_FINISH,
       kPage,
       0,
       356,
       201,
       9,
       "",
       {{-1, "Static", "#143", 0, 0, 109, 210, 0, 0, static_cast<int>(kSsBitmap)},
        {1024, "Static", "Install Wizard Completed", 121, 13, 211, 25},
        {-1, "Static",
         "The Install Wizard has successfully installed  the \n\nsoftware.Click Finish  to exit "
         "the wizard.",
         121, 76, 234, 35},
        {1025, "Button", "Launch the program", 163, 125, 88, 10, kBsAutoCheckBox | kWsTabStop}}},
      {IDD_RESTART,
       kPage,
       0,
       356,
       201,
       9,
       "",
       {{-1, "Static", "#143", 0, 0, 109, 210, 0, 0, static_cast<int>(kSsBitmap)},
        {1030, "Static", "Install Wizard Completed", 123, 6, 161, 25},
        {-1, "Static",
         "This control software has been installed on your computer.Before you can use the "
         "program ,you must restart the computer.Would you like to restart now?",
         123, 56, 225, 37},
        {1028, "Button", "Yes,restart the computer now", 153, 121, 130, 16,
         kBsAutoRadioButton | kWsGroup | kWsTabStop},
        {1029, "Button", "No,I will restart the computer later", 153, 146, 130, 16,
         kBsAutoRadioButton, kWsGroup}}},
  };
  return dialogs;
}

TEST(EmbeddedResources, DialogTemplatesMatchTheirTables) {
  for (const Dialog& want : Dialogs()) {
    SCOPED_TRACE("dialog " + std::to_string(want.id));
    auto dlg = Resources().LoadDialog(static_cast<uint16_t>(want.id), kEnglish);
    // Fatal, because the optional is dereferenced from here on. It ends the whole test, so the
    // dialogs after this one are not checked in that run.
    ASSERT_TRUE(dlg.has_value());
    EXPECT_EQ(dlg->style, want.style) << std::hex << "seen 0x" << dlg->style;
    EXPECT_EQ(dlg->exStyle, want.exStyle);
    EXPECT_EQ(dlg->x, 0);
    EXPECT_EQ(dlg->y, 0);
    EXPECT_EQ(dlg->cx, want.cx);
    EXPECT_EQ(dlg->cy, want.cy);
    EXPECT_EQ(Utf16ToUtf8(dlg->caption), want.caption);
    EXPECT_TRUE(dlg->hasFont);
    EXPECT_EQ(dlg->pointSize, want.pointSize);
    EXPECT_EQ(Utf16ToUtf8(dlg->typeface), "MS Sans Serif");
    EXPECT_TRUE(dlg->menu.IsNone());
    EXPECT_TRUE(dlg->windowClass.IsNone());
    // The counts must agree before the loop uses one index for both lists; otherwise dlg->items[i]
    // could run past its end.
    ASSERT_EQ(dlg->items.size(), want.controls.size());
    for (size_t i = 0; i < want.controls.size(); ++i) {
      const Control& c = want.controls[i];
      const DialogItem& item = dlg->items[i];
      SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(c.id) + ")");
      EXPECT_EQ(item.id, c.id);
      EXPECT_EQ(DialogItemClassName(item.windowClass), c.className);
      // This demands an ordinal class only where the table says "Static". For other class names
      // the second operand is already true, which lets names such as SysAnimate32 be stored as
      // text.
      EXPECT_TRUE(item.windowClass.isOrdinal || std::strcmp(c.className, "Static") != 0)
          << "predefined classes are stored as atoms";
      EXPECT_EQ(Title(item.title), c.text);
      EXPECT_EQ(item.x, c.x);
      EXPECT_EQ(item.y, c.y);
      EXPECT_EQ(item.cx, c.cx);
      EXPECT_EQ(item.cy, c.cy);
      EXPECT_EQ(item.style & kWsChild, kWsChild);
      // Comparing with the whole mask requires every listed bit, not just one of them. A row with
      // mustHave 0 passes for any style.
      EXPECT_EQ(item.style & c.mustHave, c.mustHave) << std::hex << "style 0x" << item.style;
      EXPECT_EQ(item.style & c.mustNotHave, 0u) << std::hex << "style 0x" << item.style;
      if (c.staticType >= 0) {
        EXPECT_EQ(item.style & kSsTypeMask, uint32_t(c.staticType));
      }
      // Visibility is the default expectation: a row that does not forbid kWsVisible requires it,
      // without having to list it in mustHave.
      if ((c.mustNotHave & kWsVisible) == 0) {
        EXPECT_NE(item.style & kWsVisible, 0u);
      }
    }
  }
}

// Returns the text directly so that it can be used inside an expression. Callers that must tell a
// missing string from an empty one pass found; the others get whatever text holds after the
// lookup.
std::u16string String(uint16_t id, uint16_t language, bool* found = nullptr) {
  std::u16string text;
  bool ok = Resources().LoadString(id, language, text);
  if (found) *found = ok;
  return text;
}

// Joins the pieces with nothing in between, so line breaks at the seams have to be part of the
// strings themselves. A missing id, such as 105 in Chinese, does not stop the loop.
std::string License(uint16_t language) {
  std::string text;
  for (uint16_t id = IDS_LICENSE_FIRST; id <= IDS_LICENSE_LAST; ++id) {
    text += Utf16ToUtf8(String(id, language));
  }
  return text;
}

TEST(EmbeddedResources, StringTablesInBothLanguages) {
  EXPECT_EQ(Utf16ToUtf8(String(IDS_ABOUT_MENU, kEnglish)), "&About Installer...");
  // The Chinese texts must survive the resource compiler's code page conversion unchanged.
  EXPECT_EQ(Utf16ToUtf8(String(IDS_ABOUT_MENU, kChinese)),
            "\xE5\x85\xB3\xE4\xBA\x8E\xE5\xAE\x89\xE8\xA3\x85\xE7\xA8\x8B\xE5\xBA\x8F(&A)...");
  for (uint16_t id = IDS_LICENSE_FIRST; id <= IDS_LICENSE_LAST; ++id) {
    SCOPED_TRACE("string " + std::to_string(id));
    bool en = false, zh = false;
    std::u16string english = String(id, kEnglish, &en);
    std::u16string chinese = String(id, kChinese, &zh);
    EXPECT_TRUE(en);
    // The Chinese text has no string 105, so the lookup has to fail there and not fall back to the
    // English one. Every other id in the range must exist in both languages.
    EXPECT_EQ(zh, id != 105);
    for (const std::u16string* text : {&english, &chinese}) {
      EXPECT_EQ(text->find(u'\r'), std::u16string::npos) << "line feeds only";
      // U+FFFD is the replacement character that a decoder puts in place of bytes it cannot
      // convert, so finding one means that text was lost on the way.
      EXPECT_EQ(text->find(u'\uFFFD'), std::u16string::npos);
    }
    // Catches a lookup that ignores the language and returns the same entry twice.
    EXPECT_NE(english, chinese);
  }
  std::u16string none;
  // Id 113 has no English text, and the lookup must report that instead of succeeding with an
  // empty string.
  EXPECT_FALSE(Resources().LoadString(113, kEnglish, none));
}

TEST(EmbeddedResources, LicenseReadsInOrder) {
  // "控制软件最终用户许可协议", the Chinese title.
  const std::string chineseTitle =
      "\xE6\x8E\xA7\xE5\x88\xB6\xE8\xBD\xAF\xE4\xBB\xB6\xE6\x9C\x80\xE7\xBB\x88\xE7\x94\xA8"
      "\xE6\x88\xB7\xE8\xAE\xB8\xE5\x8F\xAF\xE5\x8D\x8F\xE8\xAE\xAE";
  const std::pair<uint16_t, std::string> titles[] = {
      {kEnglish, "END-USER LICENCE AGREEMENT FOR THE CONTROL SOFTWARE\n"},
      {kChinese, chineseTitle + "\n"}};
  for (const auto& [language, title] : titles) {
    std::string text = License(language);
    SCOPED_TRACE("language " + std::to_string(language));
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test.
    EXPECT_EQ(text.rfind(title, 0), 0u) << text.substr(0, 80);
    size_t last = 0;
    for (int section = 1; section <= 9; ++section) {
      // The leading line feed ties the number to the start of a line, so "1. " is not found inside
      // "11. " or in running text. Each search begins at the front of the text, which is why the
      // position has to be compared with the previous one to prove the order.
      size_t at = text.find("\n" + std::to_string(section) + ". ");
      ASSERT_NE(at, std::string::npos) << "section " << section;
      EXPECT_GT(at, last) << "section " << section;
      last = at;
    }
  }
  // Each language splits the text its own way: the Chinese string 104 holds two sections.
  EXPECT_EQ(Utf16ToUtf8(String(104, kEnglish)).find("1. "), std::string::npos);
  // The Chinese string 104 opens with section 1 and also contains section 2 on a later line,
  // whereas the English 104 comes before any section 1 heading. Tests must therefore not assume
  // that an id covers the same passage in both languages.
  EXPECT_EQ(Utf16ToUtf8(String(104, kChinese)).rfind("1. ", 0), 0u);
  EXPECT_NE(Utf16ToUtf8(String(104, kChinese)).find("\n2. "), std::string::npos);
}

TEST(EmbeddedResources, PicturesHaveTheirSizes) {
  struct Case {
    uint16_t id;
    int width, height;
  };
  const Case cases[] = {{IDBMP_WELCOME_SIDE, 162, 315},
                        {IDBMP_FINISH_SIDE, 164, 315},
                        {IDBMP_HEADER_DISC, 533, 63},
                        {IDBMP_HEADER_SCREEN, 533, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bitmap " + std::to_string(c.id));
    auto bmp = Resources().LoadBitmap(c.id, kEnglish);
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->width, c.width);
    EXPECT_EQ(bmp->height, c.height);
    EXPECT_EQ(bmp->bitCount, 24);
  }
  // The header pictures are white with their picture at the right end.
  for (uint16_t id : {IDBMP_HEADER_DISC, IDBMP_HEADER_SCREEN}) {
    auto bmp = Resources().LoadBitmap(id, kEnglish);
    ASSERT_TRUE(bmp.has_value());
    // Counts the pixels that are not white, in total and left of the last 80 columns. At a width
    // of 533 the columns 0 to 452 must be pure white. The minimum of 500 coloured pixels keeps an
    // entirely white picture from passing.
    int coloured = 0, colouredLeft = 0;
    for (int y = 0; y < bmp->height; ++y) {
      for (int x = 0; x < bmp->width; ++x) {
        if (bmp->PixelRgb(x, y) == 0xFFFFFF) continue;
        ++coloured;
        if (x < bmp->width - 80) ++colouredLeft;
      }
    }
    EXPECT_GT(coloured, 500) << "bitmap " << id;
    EXPECT_EQ(colouredLeft, 0) << "bitmap " << id;
  }
}

TEST(EmbeddedResources, IconsHaveA32PixelImage) {
  for (uint16_t id : {IDI_APP_ICON, IDI_LANGUAGE, IDI_TASKS}) {
    auto icon = Resources().LoadIconGroup(id, kEnglish);
    ASSERT_TRUE(icon.has_value()) << "icon " << id;
    // An icon group may hold several sizes; one image of 32 by 32 is enough, but the checks below
    // apply to every image in the group.
    bool has32 = false;
    for (const IconImage& image : icon->images) {
      if (image.width == 32 && image.height == 32) has32 = true;
      // Each image is a DIB of twice the height (colour and mask).
      ASSERT_GE(image.data.size(), 40u);
      // Byte 8 is the low byte of the height in the bitmap header: a 32-pixel image stores 64.
      // Reading a single byte is enough only for images less than 128 pixels high. The size check
      // before it guarantees that the 40-byte header is there.
      EXPECT_EQ(static_cast<uint8_t>(image.data[8]), image.height * 2);
    }
    EXPECT_TRUE(has32) << "icon " << id;
  }
}

// Reads a little-endian number, starting from its highest byte: 28 00 00 00 in hex gives 40. The
// cast to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits. The
// caller must make sure that four bytes exist at the position, since the index is not checked.
uint32_t U32At(std::string_view data, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(data[at + i]);
  return v;
}

TEST(EmbeddedResources, ClipIsAnEightBitAviWithoutSound) {
  const ResourceEntry* clip = Resources().Find(NameOrOrdinal::Name(u"AVI"),
                                               NameOrOrdinal::Ordinal(IDR_INSTALL_AVI), kEnglish);
  ASSERT_NE(clip, nullptr);
  std::string_view avi = clip->data;
  ASSERT_GT(avi.size(), 12u);
  EXPECT_LT(avi.size(), 16u * 1024) << "a small clip";
  EXPECT_EQ(avi.substr(0, 4), "RIFF");
  // The RIFF size field leaves out the tag and the field itself, eight bytes together. Equality
  // shows that the clip is neither cut off nor followed by extra bytes.
  EXPECT_EQ(U32At(avi, 4) + 8, avi.size());
  EXPECT_EQ(avi.substr(8, 4), "AVI ");

  // Walk the chunks, descending into lists.
  std::map<std::string, int> chunks;
  // Views into the clip, filled in by the walk. They stay empty if their chunk never turns up, so
  // their sizes are asserted before any byte is read.
  std::string_view strh, strf, idx1;
  // Position of the "movi" tag itself, not of the first frame, because the offsets in the index
  // are counted from the tag.
  size_t moviData = 0;
  // A std::function, since the lambda has to call itself by name. A failed ASSERT inside leaves
  // only the current call, so the outer levels still finish and the checks after the walk still
  // run.
  std::function<void(size_t, size_t)> walk = [&](size_t begin, size_t end) {
    size_t at = begin;
    // Goes on only while a full chunk header, four bytes of id and four of size, fits into the
    // range.
    while (at + 8 <= end) {
      std::string id(avi.substr(at, 4));
      uint32_t size = U32At(avi, at + 4);
      // A chunk must end within its parent. This also bounds the views taken below and the range
      // passed to the nested walk.
      ASSERT_LE(at + 8 + size, end) << "chunk " << id;
      if (id == "LIST") {
        std::string kind(avi.substr(at + 8, 4));
        ++chunks["LIST " + kind];
        if (kind == "movi") moviData = at + 8;
        // The contents of a list begin after id, size and kind, twelve bytes in, but its size is
        // counted from the kind, so it ends at at + 8 + size.
        walk(at + 12, at + 8 + size);
      } else {
        ++chunks[id];
        if (id == "strh") strh = avi.substr(at + 8, size);
        if (id == "strf") strf = avi.substr(at + 8, size);
        if (id == "idx1") idx1 = avi.substr(at + 8, size);
      }
      // Chunks are padded to an even length and the size does not include the pad byte: a chunk of
      // size 5 takes 8 + 5 + 1 = 14 bytes.
      at += 8 + size + (size & 1);
    }
  };
  walk(12, avi.size());
  EXPECT_EQ(chunks["LIST hdrl"], 1);
  EXPECT_EQ(chunks["LIST strl"], 1) << "one stream: no sound";
  EXPECT_EQ(chunks["avih"], 1);
  ASSERT_GE(strh.size(), 8u);
  EXPECT_EQ(strh.substr(0, 4), "vids");
  ASSERT_GE(strf.size(), 40u);
  // The stream format of a video is a bitmap header, with the bit count at offset 14 and the
  // compression at offset 16; the 40-byte check above covers both.
  uint16_t bitCount = static_cast<uint8_t>(strf[14]) | (static_cast<uint8_t>(strf[15]) << 8);
  uint32_t compression = U32At(strf, 16);
  EXPECT_EQ(bitCount, 8);
  EXPECT_TRUE(compression == 0 || compression == 1) << "BI_RGB or BI_RLE8, seen " << compression;
  // Frames of stream 0 may be marked compressed (dc) or uncompressed (db), so both are counted. A
  // chunk id that was never seen reads as 0.
  int frames = chunks["00dc"] + chunks["00db"];
  EXPECT_GE(frames, 4);
  // Every index entry points at a frame chunk of the size it states.
  ASSERT_EQ(idx1.size(), static_cast<size_t>(frames) * 16);
  // An index entry has 16 bytes: id, flags, offset and size, four each. A frame directly after the
  // "movi" tag has offset 4. The size check above keeps every read within the index.
  for (int i = 0; i < frames; ++i) {
    size_t at = moviData + U32At(idx1, i * 16 + 8);
    ASSERT_LE(at + 8, avi.size());
    EXPECT_EQ(avi.substr(at, 2), "00");
    EXPECT_EQ(U32At(avi, at + 4), U32At(idx1, i * 16 + 12));
  }
}

TEST(EmbeddedResources, ManifestAsksForAdministratorAndCommonControls6) {
  const ResourceEntry* manifest = Resources().Find(rt::kManifest, 1, kEnglish);
  ASSERT_NE(manifest, nullptr);
  std::string_view xml = manifest->data;
  // A plain text search, so the manifest has to keep this exact form: a version written in single
  // quotes would not be found.
  for (const char* needle :
       {"Microsoft.Windows.Common-Controls", "version=\"6.0.0.0\"", "requireAdministrator",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    EXPECT_NE(xml.find(needle), std::string_view::npos) << needle;
  }
  EXPECT_NE(Resources().Find(rt::kVersion, 1, kEnglish), nullptr);
}

// Every cut of the file is either refused or, where it falls between entries, a shorter valid
// file; each copy is exactly as long as the cut so that a read past it is caught by the
// address sanitizer.
TEST(EmbeddedResources, TruncatedFileIsRefused) {
  std::string_view all = EmbeddedResources();
  // 32 is the length of the empty entry that opens a compiled resource file. A cut right after it
  // leaves a valid file without resources.
  std::set<size_t> boundaries = {32};
  for (const ResourceEntry& e : Resources().Entries()) {
    // Subtracting the pointers gives an offset only because the entries' data are views into the
    // same embedded bytes as all; entries that owned copies would break this.
    size_t end = static_cast<size_t>(e.data.data() + e.data.size() - all.data());
    // The padding after the last entry may be cut as well.
    for (size_t pad = end; pad <= ((end + 3) & ~size_t{3}); ++pad) boundaries.insert(pad);
  }
  std::vector<size_t> cuts;
  // Tries every length through the first 4096 bytes and then samples to keep the test short. The
  // step 997 is odd, so the samples fall on all alignments.
  for (size_t n = 0; n < 4096 && n < all.size(); ++n) cuts.push_back(n);
  for (size_t n = 4096; n < all.size(); n += 997) cuts.push_back(n);
  for (size_t b : boundaries) {
    // Adds each boundary and the seven lengths before it, where an error of a few bytes would
    // show. The guard keeps the unsigned subtraction from wrapping.
    for (size_t d = 0; d < 8; ++d) {
      if (b >= d) cuts.push_back(b - d);
    }
  }
  for (size_t n : cuts) {
    std::string copy(all.substr(0, n));
    CResourceFile file;
    bool ok = file.Load(copy);
    // Checks both directions: a cut at a boundary must load and any other must be refused, the
    // empty file at n = 0 included.
    EXPECT_EQ(ok, boundaries.count(n) > 0) << "cut at " << n;
  }
}

TEST(EmbeddedResources, TruncatedRecordsAreRefused) {
  for (const Dialog& want : Dialogs()) {
    const ResourceEntry* e =
        Resources().Find(rt::kDialog, static_cast<uint16_t>(want.id), kEnglish);
    ASSERT_NE(e, nullptr);
    // Stops one byte short of the full size, so each copy really is cut. A parser that returned a
    // dialog with only some of its items would fail the count below.
    for (size_t n = 0; n < e->data.size(); ++n) {
      std::string copy(e->data.substr(0, n));
      auto dlg = ParseDialogTemplate(copy);
      // Only the padding after the last item's data may go.
      EXPECT_TRUE(!dlg || dlg->items.size() == want.controls.size())
          << "dialog " << want.id << " cut at " << n;
    }
  }
  const ResourceEntry* bmp = Resources().Find(rt::kBitmap, IDBMP_HEADER_DISC, kEnglish);
  ASSERT_NE(bmp, nullptr);
  // Goes byte by byte through the first 2048 bytes, which hold the header and the first pixels,
  // then in steps of 251. Unlike a dialog, a bitmap has no spare bytes at its end here, so every
  // cut tried must be refused.
  for (size_t n = 0; n < bmp->data.size(); n += (n < 2048 ? 1 : 251)) {
    std::string copy(bmp->data.substr(0, n));
    EXPECT_FALSE(ParseBitmap(copy).has_value()) << "bitmap cut at " << n;
  }
}

}  // namespace
}  // namespace setup::res
