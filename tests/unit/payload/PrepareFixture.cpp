/*
 * This code builds the simulated machine and desktop around the preparing dialog and plays its
 * user. The desktop calls the scripted user on its turns and whenever a message box needs an
 * answer. Sleeps of the tested code are routed to the desktop's virtual clock, so waiting costs no
 * real time. The remaining helpers write a medium to the host folder and read windows, fonts and
 * files back. Teardown fails a test whose script was not used up.
 */
#include "unit/payload/PrepareFixture.h"

#include <filesystem>

#include "EmbeddedResources.h"
#include "framework/WindowSystem.h"
#include "payload/PrepareDlg.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"

namespace setup::testing {

// Runs at most one step per turn. A step that returns false stays at the front and is tried again
// next turn, which is how a script waits.
bool CPrepareUser::Act(headless::CHeadlessWindowSystem& desktop) {
  if (steps.empty()) {
    // 1000 idle turns are at least 100 s of virtual time.
    if (++idle < 1000) return false;
    if (WindowHandle top = desktop.TopModalDialog()) {
      ADD_FAILURE() << "dialog " << desktop.Find(top)->templateId
                    << " still waits after the script ended";
      // Ends the abandoned dialog so that DoModal returns and the test fails instead of hanging.
      desktop.EndDialog(top, -2);
      return true;
    }
    return false;
  }
  if (!steps.front()(desktop)) return false;
  // Removed after it has run, because a step may queue others and must not be destroyed while it
  // executes.
  steps.pop_front();
  idle = 0;
  return true;
}

std::optional<int> CPrepareUser::Answer(headless::CHeadlessWindowSystem&,
                                        const headless::MessageBoxRecord& box) {
  boxes.push_back(box);
  // Called before an answer is taken, so a test can look at the dialog as it is while the box is
  // up.
  if (onBox) onBox(box);
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << box.text << "\"";
    // An unexpected box is a failure, but it still gets an answer so the run can finish.
    return win::kIdOk;
  }
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

PrepareTest::PrepareTest() : resources(EmbeddedResources()) {}

void PrepareTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(resources.IsLoaded());
  State().setupDir = "D:";
  State().iniPath = "D:\\Setup.ini";
  desktop = std::make_unique<headless::CHeadlessWindowSystem>(resources);
  desktop->SetUser(&user);
  SetWindowSystem(desktop.get());
  // The clock moves first, so onSleep sees the desktop as it is after the pause.
  machine->SetSleepHook([this](uint32_t ms) {
    desktop->Sleep(ms);
    if (onSleep) onSleep();
  });
  app = std::make_unique<CTestApp>();
}

void PrepareTest::TearDown() {
  EXPECT_TRUE(user.Done()) << "steps or answers were left unused";
  app.reset();
  // The hook uses the desktop, so it must go before the desktop does.
  machine->SetSleepHook(nullptr);
  desktop.reset();
  SetWindowSystem(nullptr);
  MachineTest::TearDown();
}

void PrepareTest::WriteMedium(const std::vector<Volume>& volumes) {
  std::string ini = "[Disk1]\nNumber=" + std::to_string(volumes.size()) + "\n";
  for (size_t i = 0; i < volumes.size(); ++i) {
    ini += "File" + std::to_string(i + 1) + "=" + volumes[i].name + "\n";
    // No entry list means a volume that is listed but absent; an empty list writes an archive
    // without entries.
    if (volumes[i].entries) {
      const std::filesystem::path path = Host("D:\\" + volumes[i].name + ".zip");
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(test::WriteZipVolume(path.string(), *volumes[i].entries)) << path;
    }
  }
  WriteHostFile("D:\\Setup.ini", ini);
}

int PrepareTest::RunDialog() {
  CPrepareDlg dialog;
  return static_cast<int>(dialog.DoModal());
}

WindowHandle PrepareTest::Dialog() const {
  return desktop->FindDialog(IDD_PREPARE);
}

const headless::HeadlessWindow* PrepareTest::Window(int controlId) const {
  return desktop->Find(desktop->FindControl(Dialog(), controlId));
}

std::string PrepareTest::Text(int controlId) const {
  const headless::HeadlessWindow* w = Window(controlId);
  // A missing control yields a readable mismatch instead of a crash.
  return w != nullptr ? w->text : "<no control " + std::to_string(controlId) + ">";
}

LogFont PrepareTest::FontOf(WindowHandle window) {
  const headless::HeadlessWindow* w = desktop->Find(window);
  if (w == nullptr || w->font == nullptr) return {};
  // The font is found by drawing a letter with it and reading the record. This empties the draw
  // log, so earlier drawings must be examined before the call.
  desktop->ClearDrawLog();
  std::unique_ptr<CDC> dc = desktop->GetDC(Dialog());
  dc->SelectFont(w->font);
  dc->TextOut(0, 0, "x");
  dc.reset();
  const std::vector<headless::DrawRecord> log = desktop->DrawLog();
  desktop->ClearDrawLog();
  return log.empty() ? LogFont{} : log.back().font;
}

std::vector<std::string> PrepareTest::TempFiles() const {
  std::vector<std::string> names;
  const std::filesystem::path temp = Host(State().tempDir);
  // Iterating over a missing folder would throw; here it counts as holding no files.
  if (!std::filesystem::exists(temp)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(temp)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, and tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> PrepareTest::FilesNamed(const std::string& name) const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() == name) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

}  // namespace setup::testing
