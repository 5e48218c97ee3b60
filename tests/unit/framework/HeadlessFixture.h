// What the window tests of the framework share: dialog templates of their own, a scripted user,
// a small platform without files, and a fixture that installs the headless back end.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/WinApp.h"
#include "framework/WindowSystem.h"
#include "framework/headless/HeadlessWindowSystem.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"

namespace setup::test {

using headless::CHeadlessWindowSystem;
using headless::MessageBoxRecord;

// Template ids and control ids of the test dialogs.
constexpr int kModalDlg = 500;
constexpr int kPageDlg = 600;
constexpr int kFrameDlg = 700;
// Control ids need to be unique within one template, since the fixture finds a control by its
// dialog id and control id together.
constexpr int kCheckBox = 1010;
constexpr int kRadio1 = 1011;
constexpr int kRadio2 = 1012;
constexpr int kRadio3 = 1013;
constexpr int kCombo = 1020;
constexpr int kEdit = 1030;
constexpr int kProgress = 1040;
constexpr int kAnimation = 1050;
constexpr int kStatic = 1060;
constexpr int kBand = 1061;
constexpr int kPageButton = 1100;
// Used in the frame template, where this control has no visible style and therefore starts hidden.
constexpr int kPlaceholder = 1000;
constexpr int kNext = 12324;
constexpr int kBitmapId = 136;
constexpr int kClipId = 142;
constexpr int kIconId = 128;

class CTestResources : public IResources {
 public:
  // Builds the three templates once and stores them under their ids. Positions and sizes are in
  // dialog units; the desktop turns them into pixels, so changing a number here changes the pixel
  // values the tests expect.
  CTestResources() {
    using namespace win;
    const uint32_t control = kWsChild | kWsVisible;
    DialogTemplate modal;
    modal.style = kWsPopup | kWsCaption | kWsSysMenu | kDsSetFont | kDsModalFrame | kWsVisible;
    // The origin in dialog units: with 7 x 16 base units it becomes (17.5, 40), rounded to (18,
    // 40) on the screen.
    modal.x = 10;
    modal.y = 20;
    modal.cx = 200;
    modal.cy = 120;
    modal.caption = u"Test";
    modal.pointSize = 9;
    modal.faceName = u"MS Sans Serif";
    // Order matters: a radio group starts at a control with the group style and runs to the next
    // one that has it, so the three radio buttons stand together between kRadio1 and kCombo, which
    // both carry it.
    modal.items = {
        Item(kIdOk, "Button", control | kWsTabStop | kBsDefPushButton, 10, 100, 50, 14, u"OK"),
        Item(kIdCancel, "Button", control | kWsTabStop, 70, 100, 50, 14, u"Cancel"),
        Item(kCheckBox, "Button", control | kWsTabStop | kBsAutoCheckBox, 10, 10, 80, 10, u"Check"),
        Item(kRadio1, "Button", control | kWsGroup | kBsAutoRadioButton, 10, 22, 80, 10, u"One"),
        Item(kRadio2, "Button", control | kBsAutoRadioButton, 10, 34, 80, 10, u"Two"),
        Item(kRadio3, "Button", control | kBsAutoRadioButton, 10, 46, 80, 10, u"Three"),
        Item(kCombo, "ComboBox", control | kWsGroup | kWsTabStop | kCbsDropDownList, 100, 10, 80,
             60, u""),
        Item(kEdit, "Edit", control | kWsTabStop | kEsAutoHScroll, 100, 30, 80, 12, u""),
        Item(kProgress, "msctls_progress32", control, 100, 50, 80, 10, u""),
        Item(kAnimation, "SysAnimate32", control | kAcsCenter | kAcsTransparent, 100, 64, 40, 20,
             u""),
        Item(kStatic, "Static", control, 10, 60, 80, 8, u"Static"),
        Item(kBand, "Static", control | kSsWhiteFrame, 0, 80, 40, 10, u""),
    };
    dialogs[kModalDlg] = modal;

    DialogTemplate page;
    // Created disabled and without the visible style, so whoever makes the page must enable and
    // show it.
    page.style = kWsChild | kWsDisabled | kDsSetFont;
    page.cx = 180;
    page.cy = 80;
    page.pointSize = 9;
    page.faceName = u"MS Sans Serif";
    page.items = {
        Item(kPageButton, "Button", control | kWsTabStop | kBsAutoCheckBox, 10, 10, 80, 10,
             u"Page"),
    };
    dialogs[kPageDlg] = page;

    // Copies style, position, size, caption and font from the modal template; the items are then
    // replaced as a whole.
    DialogTemplate frame = modal;
    frame.items = {
        Item(kIdCancel, "Button", control | kWsTabStop, 140, 100, 50, 14, u"Cancel"),
        Item(kPlaceholder, "Static", kWsChild | kSsBlackFrame, 0, 0, 200, 90, u""),
        Item(kNext, "Button", control | kWsTabStop, 80, 100, 50, 14, u"&Next >"),
    };
    dialogs[kFrameDlg] = frame;
  }

  // Hands out a copy, so changes a caller makes to it do not reach the stored template. An unknown
  // id gives no value, which makes a modal run return -1.
  std::optional<DialogTemplate> FindDialog(int id) override {
    auto it = dialogs.find(id);
    if (it == dialogs.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::u16string> FindString(int id, uint32_t language) override {
    // The id and the language must both match; there is no fallback to another language.
    if (id == 101 && language == win::kLangEnglishUs) return u"&About...";
    return std::nullopt;
  }
  std::optional<CSize> FindBitmap(int id) override {
    // Larger than the band control in the test template, which lets a drawing test see a bitmap
    // cut at the edges.
    if (id == kBitmapId) return CSize{533, 63};
    return std::nullopt;
  }
  bool HasIcon(int id) override { return id == kIconId; }
  bool HasClip(int id) override { return id == kClipId; }

  std::map<int, DialogTemplate> dialogs;

 private:
  static DialogItemTemplate Item(int id, const char* cls, uint32_t style, int x, int y, int cx,
                                 int cy, std::u16string text) {
    DialogItemTemplate item;
    item.id = id;
    item.className = cls;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.text = std::move(text);
    return item;
  }
};

// A user that plays its steps in order. A step returns true when it acted; a step that
// returns false waits (virtual time passes) and is asked again. Message boxes are answered
// from a queue; each box shown is kept.
class CScriptUser : public headless::IHeadlessUser {
 public:
  using Step = std::function<bool(CHeadlessWindowSystem&)>;

  // Steps may refer to locals of the test, so those must live until the modal loop has played
  // them.
  void Then(Step step) { steps.push_back(std::move(step)); }
  void AnswerNext(int button) { answers.push_back(button); }

  bool Act(CHeadlessWindowSystem& desktop) override {
    // An empty script counts as idle time too, so a window still waiting after the last step ends
    // in the abort below.
    if (steps.empty()) return Stuck();
    // The step stays at the front until it has returned true. A step that runs a nested modal loop
    // itself would therefore be called again from inside that loop.
    if (!steps.front()(desktop)) return Stuck();
    steps.pop_front();
    // Progress resets the counter, so the limit applies to waits in a row and not to the whole
    // test.
    idle = 0;
    return true;
  }

  std::optional<int> Answer(CHeadlessWindowSystem&, const MessageBoxRecord& box) override {
    if (answers.empty()) {
      // No answer queued: the box stays unanswered and the wait is counted. The box is not added
      // to seen on this path.
      Stuck();
      return std::nullopt;
    }
    // Kept only once it gets an answer, so seen lines up with the answers given, in order.
    seen.push_back(box);
    const int answer = answers.front();
    answers.pop_front();
    idle = 0;
    return answer;
  }

  std::vector<MessageBoxRecord> seen;
  size_t StepsLeft() const { return steps.size(); }

 private:
  bool Stuck() {
    // A test whose script ran out while a window still waits would loop for ever.
    if (++idle > 10000) {
      std::fprintf(stderr, "test user: nothing left to do while a window waits\n");
      std::abort();
    }
    return false;
  }

  std::deque<Step> steps;
  std::deque<int> answers;
  int idle = 0;
};

// Kept beside the emulated machine: window tests need no machine folder, only a module path
// and a Sleep that moves the headless desktop's virtual clock. It holds no files.
class CTestPlatform : public IPlatform, IFileSystem, IPaths, ISystem {
 public:
  // The application's message box caption comes from the base name of this path, so changing it
  // changes the "Setup" the tests expect.
  std::string modulePath = "C:\\Media\\Setup.exe";

  // The service interfaces are private bases, so outside code reaches them only through these
  // accessors, and each returns this same object.
  IFileSystem& Files() override { return *this; }
  IPaths& Paths() override { return *this; }
  ISystem& System() override { return *this; }
  // Window tests have no use for these four services; a call to one stops the program at once
  // instead of returning something made up.
  IProfile& Profile() override { std::abort(); }
  IRegistry& Registry() override { std::abort(); }
  IShell& Shell() override { std::abort(); }
  IPower& Power() override { std::abort(); }

  // Reports file not found for whatever path is asked for. The error is written without a check,
  // so callers must pass a valid pointer.
  std::unique_ptr<IFile> Open(const std::string&, FileAccess, uint32_t* error) override {
    *error = win::kErrorFileNotFound;
    return nullptr;
  }
  bool CopyFile(const std::string&, const std::string&, bool) override { return false; }
  bool MoveFile(const std::string&, const std::string&) override { return false; }
  bool DeleteFile(const std::string&) override { return false; }
  bool Exists(const std::string&) override { return false; }
  uint32_t GetAttributes(const std::string&) override { return win::kInvalidFileAttributes; }
  bool SetAttributes(const std::string&, uint32_t) override { return false; }
  bool GetTimes(const std::string&, FileTimes*) override { return false; }
  bool SetTimes(const std::string&, const FileTimes&) override { return false; }
  bool CreateDirectory(const std::string&) override { return false; }
  bool GetDiskFreeSpace(const std::string&, DiskFreeSpace*) override { return false; }
  uint32_t LastError() const override { return win::kErrorFileNotFound; }

  std::string ModuleFileName(size_t) override { return modulePath; }
  std::string TempPath(size_t) override { return "C:\\Temp\\"; }
  std::string SystemDirectory() override { return "C:\\Windows\\System32"; }
  std::string WindowsDirectory() override { return "C:\\Windows"; }
  std::string CurrentDirectory() override { return "C:\\"; }
  bool SetCurrentDirectory(const std::string&) override { return true; }

  uint16_t ProcessorArchitecture() override { return 0; }
  uint32_t PlatformId() override { return win::kVerPlatformWin32Nt; }
  bool SetThreadLocale(uint32_t) override { return true; }
  uint32_t ThreadLocale() override { return win::kLangEnglishUs; }
  void Sleep(uint32_t milliseconds) override {
    // Without a hook a sleep returns at once and no time passes; the fixture below sets the hook
    // to move the desktop's clock.
    if (sleepHook) sleepHook(milliseconds);
  }
  // A constant, so results do not depend on when the tests run. Time does not advance here even
  // when Sleep is called.
  FileTime CurrentTime() override { return 133000000000000000ull; }
  bool LocalFieldsToFileTime(const LocalTimeFields&, FileTime*) override { return false; }
  bool DosDateTimeToFileTime(uint16_t, uint16_t, FileTime*) override { return false; }

  std::function<void(uint32_t)> sleepHook;
};

class CTestApp : public CWinApp {
 public:
  // Returns false, which in this style of application class means there is no message loop to run;
  // the tests use the object for its message boxes and main window.
  bool InitInstance() override { return false; }
};

// Installs the platform, the headless back end with the test templates, a scripted user and
// an application object.
class HeadlessTest : public ::testing::Test {
 protected:
  // Installs the platform and the desktop as globals for the framework, so a dialog may be created
  // only while this fixture exists.
  HeadlessTest() : desktop(resources) {
    SetOs(&platform);
    SetWindowSystem(&desktop);
    desktop.SetUser(&user);
    // Ties a sleep on the platform to the desktop's virtual time, so waiting code moves on without
    // real delay.
    platform.sleepHook = [this](uint32_t ms) { desktop.Sleep(ms); };
  }
  ~HeadlessTest() override {
    // The globals are cleared in the destructor body, while the members they point to still exist.
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  // The lookup is made afresh on each call, because the window behind a handle exists only while
  // its dialog is open.
  WindowHandle Control(int dialogId, int controlId) const {
    return desktop.FindControl(desktop.FindDialog(dialogId), controlId);
  }
  // The reference shows the live state while the dialog is open; a test that needs the values
  // after DoModal must copy them.
  const headless::HeadlessWindow& State(int dialogId, int controlId) const {
    const headless::HeadlessWindow* w = desktop.Find(Control(dialogId, controlId));
    if (w == nullptr) {
      ADD_FAILURE() << "no control " << controlId << " in dialog " << dialogId;
      // A missing control marks the test as failed and yields an empty record, so the step can go
      // on and finish instead of reading through a null pointer.
      static headless::HeadlessWindow none;
      return none;
    }
    return *w;
  }

  CTestPlatform platform;
  // Must stay ahead of desktop, whose constructor takes it. Destruction runs the other way, so the
  // desktop goes before its resources.
  CTestResources resources;
  CHeadlessWindowSystem desktop;
  CScriptUser user;
  CTestApp app;
};

}  // namespace setup::test
