// CFolderBrowser on the shell's real folder dialog. A second thread plays the user: it waits
// for the dialog, looks at the folder field the browser added, types into it and presses OK
// (posted, so that the message boxes the OK may open run in the dialog's thread), and answers
// those boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/WinApp.h"
#include "framework/WindowSystem.h"
#include "framework/win32/Win32WindowSystem.h"
#include "pages/FolderBrowser.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Thread.h"
#include "wine/common/ScratchFolder.h"

namespace setup::test {
namespace {

// Drives the folder browser's modal dialog from a second thread and checks the result, the path
// and the texts shown. Browse starts the player thread and then blocks in DoModal; the player
// polls for the dialog, runs the test's callback on it and ends. A callback must close the dialog
// by OK or Cancel, or DoModal does not return. What it records is read only after Join, so the
// shared variables need no lock.
constexpr char kCaption[] = "Browse folder";
constexpr char kPrompt[] = "Please select a folder to install:";
// The limit of each single wait, not of a whole test.
constexpr DWORD kWaitMs = 15000;
constexpr int kMessageBoxText = 0xFFFF;

class CTestApp : public CWinApp {
 public:
  bool InitInstance() override { return false; }
};

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Blocks until the dialog's thread handles the message; text beyond 1023 characters is cut.
std::string TextOf(HWND window) {
  char text[1024] = {};
  // Sent: the window belongs to the dialog's thread.
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Carries the condition in and the window out through the one LPARAM that EnumThreadWindows passes
// on.
struct Found {
  DWORD thread;
  std::function<bool(HWND)> wanted;
  HWND window;
};

BOOL CALLBACK Visit(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<Found*>(context);
  // The folder dialog and message boxes share the dialog class #32770, so wanted has to tell them
  // apart.
  if (IsWindowVisible(window) && ClassOf(window) == "#32770" && found->wanted(window)) {
    found->window = window;
    // Ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}

// A visible dialog of the thread that passes wanted, waited for.
HWND WaitForDialog(DWORD thread, std::function<bool(HWND)> wanted) {
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < kWaitMs) {
    // Made anew each round, so window is null unless this pass finds a match.
    Found found{thread, wanted, nullptr};
    EnumThreadWindows(thread, &Visit, reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) return found.window;
    // With 20 ms between looks, a wait makes at most about 750 of them before it gives up with
    // null.
    Sleep(20);
  }
  return nullptr;
}

bool IsFolderDialog(HWND window) {
  HWND tree = GetDlgItem(window, kFolderDialogTree);
  return tree != nullptr && ClassOf(tree) == "SysTreeView32";
}

bool IsMessageBox(HWND window) {
  // The folder dialog is still open behind the box and is enumerated too, so it is ruled out
  // explicitly.
  return GetDlgItem(window, kMessageBoxText) != nullptr && !IsFolderDialog(window);
}

// What the user thread saw and did, for the checks after the browse.
struct Seen {
  std::vector<std::string> notes;
  void Note(const std::string& text) { notes.push_back(text); }
};

class FolderBrowserWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOs(platform.get());
    SetWindowSystem(ui.get());
    ui->InitControls();
  }
  void TearDown() override {
    SetWindowSystem(nullptr);
    SetOs(nullptr);
  }

  // Runs a browse from initialFolder while user(dialog) plays in a second thread.
  int Browse(const std::string& initialFolder, std::function<void(HWND dialog)> user,
             std::string* path) {
    // Taken here because the dialog will belong to this thread; inside the lambda the call would
    // name the player.
    const DWORD me = GetCurrentThreadId();
    // Must start before DoModal, which keeps this thread busy until the dialog closes.
    win32::CWin32Thread player([me, user] {
      HWND dialog = WaitForDialog(me, IsFolderDialog);
      if (dialog == nullptr) {
        ADD_FAILURE() << "no folder dialog appeared";
        return;
      }
      user(dialog);
    });
    CFolderBrowser browser(kCaption, kPrompt, initialFolder.c_str());
    const int result = browser.DoModal();
    // The callback holds references to the test's locals, so the player has to end before they are
    // read or go out of scope.
    player.Join();
    *path = browser.GetPath();
    return result;
  }

  // The message box the OK opened: its text, then the button pressed.
  static std::string Answer(HWND dialog, UINT button) {
    // The box is opened by the dialog's OK handling and so belongs to the same thread.
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    HWND box = WaitForDialog(thread, IsMessageBox);
    if (box == nullptr) return "no message box";
    // Read before the button is pressed, since the box is gone afterwards.
    const std::string text = TextOf(GetDlgItem(box, kMessageBoxText));
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    // Waits until the box is destroyed, so that the caller's next step meets the folder dialog
    // alone.
    const ULONGLONG start = GetTickCount64();
    while (IsWindow(box) && GetTickCount64() - start < kWaitMs) Sleep(20);
    return text;
  }

  // Replaces the whole text. The message is sent, so the field has taken it on return and the
  // state of OK can be checked at once.
  static void Type(HWND dialog, const std::string& text) {
    SendMessageA(GetDlgItem(dialog, kFolderFieldId), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(text.c_str()));
  }
  // If it were sent, the player would hang in the OK handling while the message box there waits
  // for the player's answer.
  static void PressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); }
  static bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

  std::unique_ptr<IPlatform> platform = win32::CreatePlatform();
  std::unique_ptr<IWindowSystem> ui = win32ui::CreateWindowSystem();
  CTestApp app;
  CScratchFolder scratch;
};

TEST_F(FolderBrowserWineTest, FieldSitsAboveTheTreeWithTheDialogsFontAndFollowsTyping) {
  Seen seen;
  std::string path;
  const std::string target = scratch.Path();
  const int result = Browse(
      scratch / "Missing",
      [&](HWND dialog) {
        HWND field = GetDlgItem(dialog, kFolderFieldId);
        if (field == nullptr) {
          seen.Note("no folder field");
          // Without this the dialog would stay open and the test thread would wait in DoModal.
          PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
          return;
        }
        if (TextOf(dialog) != kCaption) seen.Note("caption " + TextOf(dialog));
        if (TextOf(field) != scratch / "Missing") seen.Note("field opened with " + TextOf(field));
        if (!OkEnabled(dialog)) seen.Note("OK disabled at the start");
        if (IsWindowVisible(GetDlgItem(dialog, kFolderDialogStatus)))
          seen.Note("status line shows");
        if (!IsWindowVisible(field)) seen.Note("field hidden");

        RECT tree{};
        RECT place{};
        GetWindowRect(GetDlgItem(dialog, kFolderDialogTree), &tree);
        GetWindowRect(field, &place);
        // The field is as wide as the tree and 23 pixels high, ending 4 above it: for a tree top
        // at 100 it spans 73 to 96. Both rectangles are in screen coordinates.
        if (place.left != tree.left || place.right != tree.right || place.top != tree.top - 27 ||
            place.bottom != tree.top - 4) {
          seen.Note("field at " + std::to_string(place.left) + "," + std::to_string(place.top) +
                    "," + std::to_string(place.right) + "," + std::to_string(place.bottom) +
                    " for a tree at " + std::to_string(tree.left) + "," + std::to_string(tree.top) +
                    "," + std::to_string(tree.right));
        }
        const LRESULT fieldFont = SendMessageA(field, WM_GETFONT, 0, 0);
        // Zero means the system font; it is refused separately, since two zeros would compare
        // equal.
        if (fieldFont == 0 || fieldFont != SendMessageA(dialog, WM_GETFONT, 0, 0))
          seen.Note("the field's font is not the dialog's");
        const LONG style = GetWindowLongA(field, GWL_STYLE);
        const LONG wanted = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
        // All the wanted bits must be set; further style bits are allowed.
        if ((style & wanted) != wanted) seen.Note("field style " + std::to_string(style));
        if ((GetWindowLongA(field, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0)
          seen.Note("no client edge");
        if (GetDlgCtrlID(field) != kFolderFieldId) seen.Note("field id");

        Type(dialog, "");
        if (OkEnabled(dialog)) seen.Note("OK enabled with an empty field");
        Type(dialog, "C");
        if (!OkEnabled(dialog)) seen.Note("OK disabled after a typed character");
        // The scratch folder exists, so OK closes the dialog without a question.
        Type(dialog, target);
        PressOk(dialog);
      },
      &path);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(path, target);
  EXPECT_TRUE(seen.notes.empty()) << ::testing::PrintToString(seen.notes);
}

TEST_F(FolderBrowserWineTest, InvalidTextIsReportedAndTheDialogStays) {
  std::string message;
  bool stayed = false;
  std::string path;
  const int result = Browse(
      scratch.Path(),
      [&](HWND dialog) {
        // Windows does not allow the character | in a file name.
        Type(dialog, "C:\\a|b");
        PressOk(dialog);
        message = Answer(dialog, IDOK);
        // Looked at once the box is gone, when a dialog that closes on invalid text would have
        // disappeared.
        stayed = IsWindowVisible(dialog) != FALSE;
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      },
      &path);
  // The browse ends by the posted Cancel, which gives -1 where an accepted folder gives 1.
  EXPECT_EQ(result, -1);
  EXPECT_EQ(message, "The folder:\n\nC:\\a|b\n\nis invalid. Please reenter.");
  EXPECT_TRUE(stayed) << "the dialog closed after the message";
}

TEST_F(FolderBrowserWineTest, AcceptedCreationMakesEveryLevel) {
  // Neither level exists yet, so creating only the last one would fail.
  const std::string target = scratch / "New\\Deeper";
  std::string question;
  std::string path;
  const int result = Browse(
      scratch.Path(),
      [&](HWND dialog) {
        Type(dialog, target);
        PressOk(dialog);
        question = Answer(dialog, IDYES);
      },
      &path);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(path, target);
  EXPECT_EQ(question, "The folder:\n\n" + target +
                          "\n\ndoes not exist. Do you want the folder to be created?");
  const DWORD attributes = GetFileAttributesA(target.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be excluded
  // first.
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      << target << " was not created";
}

}  // namespace
}  // namespace setup::test
