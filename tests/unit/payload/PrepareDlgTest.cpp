/*
 * These tests run the whole preparing dialog on a headless desktop with a virtual clock. A test
 * writes a medium to the host folder that stands for drive D, queues the user's steps and message
 * box answers, and then runs the dialog modally. The steps execute while the dialog is up, so
 * checks on windows, timers and colours sit inside them. Results, temp files and recorded boxes
 * are checked after the dialog has returned. Steps and answers have to be queued before the run,
 * and all of them must be used up by the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartupUi.h"
#include "framework/WindowSystem.h"
#include "platform/Platform.h"
#include "platform/WinConstants.h"
#include "resource.h"
#include "setup/SetupState.h"
#include "unit/payload/PrepareFixture.h"

namespace setup::testing {
namespace {

using headless::CHeadlessWindowSystem;
using headless::MessageBoxRecord;
using test::UtcFileTime;
using test::VolumeData;
using test::VolumeEntry;

constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
// The style expected of every error report here: an OK button and the stop icon.
constexpr uint32_t kStopBox = win::kMbOk | win::kMbIconStop;

// MS-DOS layout: years since 1980 from bit 9 up, month in bits 5 to 8, day in the low five bits.
// 2021-06-15 becomes 41 << 9 | 6 << 5 | 15 = 21199. Years before 1980 cannot be expressed.
uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Hours start at bit 11 and minutes at bit 5; seconds are stored halved. 10:20:06 becomes 20480 +
// 640 + 3 = 21123. An odd second would be lost, so the tests use even ones.
uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

// A step that waits until the virtual clock has passed ms.
CPrepareUser::Step WaitUntil(uint64_t ms) {
  // The value is captured by copy because the step runs long after this call has returned. While
  // it gives false, the script stays at this step and asks again on a later turn.
  return [ms](CHeadlessWindowSystem& d) { return d.Now() >= ms; };
}

TEST_F(PrepareTest, WithoutVolumesTheFirstTickClosesWithOk) {
  // A count of zero and an ini file without the section must behave alike.
  for (const std::string ini : {"[Disk1]\nNumber=0\n", "[Other]\nKey=1\n"}) {
    ResetState();
    State().setupDir = "D:";
    State().iniPath = "D:\\Setup.ini";
    WriteHostFile("D:\\Setup.ini", ini);
    // The clock runs on from one pass to the next, so the wait is measured from here and not from
    // zero.
    const uint64_t start = desktop->Now();
    EXPECT_EQ(RunDialog(), win::kIdOk) << ini;
    EXPECT_GE(desktop->Now() - start, 100u) << "the first tick comes after 100 ms";
    EXPECT_TRUE(State().packNames.empty());
    EXPECT_EQ(State().payloadTotal, 0);
    EXPECT_EQ(State().tempDir, Os().Paths().TempPath(win::kMaxPath));
    EXPECT_TRUE(user.boxes.empty());
  }
}

TEST_F(PrepareTest, TwoVolumesAreUnpackedIntoTempWithProgressAndEntryTimes) {
  WriteMedium({
      {"Part1", std::vector<VolumeEntry>{{"one.pak", VolumeData(250, 'a'), DosDate(2021, 6, 15),
                                          DosTime(10, 20, 6), 0x20}}},
      {"Part2",
       std::vector<VolumeEntry>{
           {"two.pak", VolumeData(750, 'k'), DosDate(1999, 12, 31), DosTime(23, 59, 58), 0x21},
           {"extra.pak", VolumeData(5000, 'x')},  // only the first entry counts
       }},
  });
  std::vector<int> barAfterVolume;
  std::vector<std::string> statusAfterVolume;
  // Unpacking sleeps once after each volume, and the fixture calls this hook on every sleep. That
  // gives one look at the bar and the status per volume while the dialog is still up.
  onSleep = [&] {
    barAfterVolume.push_back(Window(IDC_PREPARE_PROGRESS)->pos);
    statusAfterVolume.push_back(Text(IDC_PREPARE_STATUS));
  };

  EXPECT_EQ(RunDialog(), win::kIdOk);

  // 250 of 1000 bytes gives 25. The 5000 bytes of "extra.pak" do not count; otherwise the first
  // value would be 4.
  EXPECT_EQ(barAfterVolume, (std::vector<int>{25, 100}));
  EXPECT_EQ(statusAfterVolume,
            (std::vector<std::string>{"unpacking data...", "unpacking data..."}));
  EXPECT_EQ(State().payloadTotal, 1000);
  EXPECT_EQ(State().unpackedBytes, 1000);
  EXPECT_EQ(State().packNames, (std::vector<std::string>{"one.pak", "two.pak"}));
  EXPECT_EQ(TempFiles(), (std::vector<std::string>{"one.pak", "two.pak"}));
  EXPECT_EQ(ReadHostFile(State().tempDir + "one.pak"), VolumeData(250, 'a'));
  EXPECT_EQ(ReadHostFile(State().tempDir + "two.pak"), VolumeData(750, 'k'));

  struct Expected {
    const char* name;
    FileTime lastWrite;
    uint32_t attributes;
  };
  // The machine's zone is UTC: local MS-DOS times are UTC times.
  for (const Expected& e : {Expected{"one.pak", UtcFileTime(2021, 6, 15, 10, 20, 6), 0x20},
                            Expected{"two.pak", UtcFileTime(1999, 12, 31, 23, 59, 58), 0x21}}) {
    FileTimes times;
    ASSERT_TRUE(Os().Files().GetTimes(State().tempDir + e.name, &times)) << e.name;
    EXPECT_EQ(times.lastWrite, e.lastWrite) << e.name << ": the entry's time, not the unpacking's";
    // The creation time comes from the unpacking, so it must differ from the time stored in the
    // archive.
    EXPECT_NE(times.creation, e.lastWrite) << e.name;
    EXPECT_EQ(Os().Files().GetAttributes(State().tempDir + e.name), e.attributes) << e.name;
  }
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(PrepareTest, MissingMiddleVolumeIsReportedAndCancelEndsTheDialog) {
  WriteMedium({
      {"Disk1", std::vector<VolumeEntry>{{"a.pak", VolumeData(300, 'a')}}},
      {"Disk2", std::nullopt},
      {"Disk3", std::vector<VolumeEntry>{{"c.pak", VolumeData(100, 'c')}}},
  });
  // Answers are queued apart from the steps: this one is taken when the report appears, whatever
  // step the script has reached.
  user.Answer(win::kIdOk);
  std::string statusDuringBox;
  bool dialogUpDuringBox = false;
  user.onBox = [&](const MessageBoxRecord&) {
    statusDuringBox = Text(IDC_PREPARE_STATUS);
    dialogUpDuringBox = desktop->IsShown(Dialog());
  };
  // Ten more ticks after the report, then the user gives up.
  user.Then([this](CHeadlessWindowSystem& d) {
    // Holds the script until the report has been answered. The wait must be added from inside the
    // step, because the moment of the report is not known before the run. This relies on new steps
    // going to the back of the queue, as the running one is still at its front.
    if (user.boxes.empty()) return false;
    user.Then(WaitUntil(d.Now() + 1000));
    user.Then([this](CHeadlessWindowSystem& d2) {
      EXPECT_TRUE(d2.IsShown(Dialog())) << "the dialog waits for Cancel";
      d2.Click(d2.FindControl(Dialog(), win::kIdCancel));
      return true;
    });
    return true;
  });

  EXPECT_EQ(RunDialog(), win::kIdCancel);

  ASSERT_EQ(user.boxes.size(), 1u) << "later ticks start no second unpacking";
  EXPECT_EQ(user.boxes[0].text, "D:\\Disk2.zip was not found.");
  EXPECT_EQ(user.boxes[0].style, kStopBox);
  EXPECT_EQ(user.boxes[0].caption, "Setup");
  EXPECT_TRUE(dialogUpDuringBox);
  EXPECT_EQ(statusDuringBox, "unpacking data...");
  // The first volume is out; the next pack's file was made before its volume failed.
  EXPECT_EQ(State().packNames, (std::vector<std::string>{"a.pak", "c.pak"}));
  // Just the first volume's 300 bytes count; "c.pak" exists but got no data.
  EXPECT_EQ(State().unpackedBytes, 300);
  EXPECT_EQ(ReadHostFile(State().tempDir + "a.pak"), VolumeData(300, 'a'));
  EXPECT_EQ(TempFiles(), (std::vector<std::string>{"a.pak", "c.pak"}));
  EXPECT_EQ(ReadHostFile(State().tempDir + "c.pak"), "");
}

TEST_F(PrepareTest, EmptyArchiveFailsTheInitialisationAndTheDialogWaitsForCancel) {
  WriteMedium({{"Empty", std::vector<VolumeEntry>{}}});
  user.Answer(win::kIdOk);
  // Starts as true so that the check for false also fails if the box never appeared.
  bool shownDuringBox = true;
  user.onBox = [&](const MessageBoxRecord&) { shownDuringBox = desktop->IsShown(Dialog()); };
  // A full second of virtual time, enough for ten ticks if a timer had been started.
  user.Then(WaitUntil(1000));
  user.Then([this](CHeadlessWindowSystem& d) {
    EXPECT_TRUE(d.IsShown(Dialog()));
    EXPECT_TRUE(d.Find(Dialog())->timers.empty()) << "no timer after a failed measuring";
    // The control still shows its text from the dialog template, since no unpacking has set a
    // status.
    EXPECT_EQ(Text(IDC_PREPARE_STATUS), "Static");
    d.Click(d.FindControl(Dialog(), win::kIdCancel));
    return true;
  });

  EXPECT_EQ(RunDialog(), win::kIdCancel);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Internal application error.");
  EXPECT_EQ(user.boxes[0].style, kStopBox);
  EXPECT_FALSE(shownDuringBox) << "the report comes while the dialog initialises";
  EXPECT_TRUE(TempFiles().empty());
}

// One archive entry name and the reason expected in the report, without the final full stop, which
// the test adds.
struct DamagedName {
  const char* name;
  const char* reason;
};

// Joins the dialog fixture with the parameter source, so each name runs with its own desktop,
// medium and state.
class PrepareDamagedTest : public PrepareTest, public ::testing::WithParamInterface<DamagedName> {};

TEST_P(PrepareDamagedTest, NameThatIsNotAPlainFileNameIsReportedAndNothingIsWritten) {
  const DamagedName& c = GetParam();
  // Measuring already rejects the name, so the report comes before any file is created.
  WriteMedium({{"Bad", std::vector<VolumeEntry>{{c.name, VolumeData(64, 'e')}}}});
  user.Answer(win::kIdOk);
  user.Then([this](CHeadlessWindowSystem& d) {
    d.Click(d.FindControl(Dialog(), win::kIdCancel));
    return true;
  });

  EXPECT_EQ(RunDialog(), win::kIdCancel);

  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, std::string("D:\\Bad.zip is damaged: ") + c.reason + ".");
  EXPECT_EQ(user.boxes[0].style, kStopBox);
  EXPECT_TRUE(TempFiles().empty());
  // Searches the whole host folder, because a path such as "..\\evil.pak" would end up outside the
  // temp folder, where the check above cannot see it.
  EXPECT_TRUE(FilesNamed("evil.pak").empty());
  EXPECT_EQ(State().unpackedBytes, 0);
}

constexpr const char* kNotPlain = "the name of its first entry is not a plain file name";
// Covers parent folders with either separator, a subfolder, a full path, a drive without a root,
// the bare parent folder and the empty name.
INSTANTIATE_TEST_SUITE_P(Names, PrepareDamagedTest,
                         ::testing::Values(DamagedName{"..\\evil.pak", kNotPlain},
                                           DamagedName{"../../evil.pak", kNotPlain},
                                           DamagedName{"sub/evil.pak", kNotPlain},
                                           DamagedName{"C:\\evil.pak", kNotPlain},
                                           DamagedName{"C:evil.pak", kNotPlain},
                                           DamagedName{"..", kNotPlain},
                                           DamagedName{"", "its first entry has no name"}));

TEST_F(PrepareTest, TextsFontsAndBarBeforeTheFirstTickAndNothingLeftAfter) {
  WriteMedium({{"Disk1", std::vector<VolumeEntry>{{"a.pak", VolumeData(10, 'a')}}}});
  // Taken before the dialog exists, so that the count after the run reveals any font or brush it
  // failed to release.
  const int gdiBefore = desktop->LiveGdiObjects();
  // The single step looks and touches nothing. After it the script is empty and the dialog unpacks
  // and closes by itself, hence the OK result below.
  user.Then([this](CHeadlessWindowSystem& d) {
    EXPECT_EQ(d.Now(), 0u) << "looked at before the first tick";
    EXPECT_EQ(d.GetWindowText(Dialog()), "Install Wizard");
    EXPECT_EQ(Text(IDC_PREPARE_TITLE), "Preparing to Install...");
    EXPECT_EQ(Text(IDC_PREPARE_TEXT),
              "Setup is preparing the Install Wizard, which will guid you through the setup "
              "process.\nPlease wait.");
    EXPECT_EQ(Text(IDC_PREPARE_STATUS), "Static");

    struct Expected {
      int id;
      int height;
      int weight;
    };
    // A negative height in a Windows font description asks for a character height instead of a
    // cell height, so the sign matters.
    for (const Expected& e :
         {Expected{IDC_PREPARE_TITLE, -16, 700}, Expected{IDC_PREPARE_TEXT, -14, 400},
          Expected{IDC_PREPARE_STATUS, -14, 400}}) {
      const LogFont font = FontOf(d.FindControl(Dialog(), e.id));
      EXPECT_EQ(font.faceName, "MS Sans Serif") << e.id;
      EXPECT_EQ(font.height, e.height) << e.id;
      EXPECT_EQ(font.weight, e.weight) << e.id;
      EXPECT_EQ(font.charSet, win::kDefaultCharset) << e.id;
      EXPECT_FALSE(font.italic || font.underline || font.strikeOut) << e.id;
    }

    const headless::HeadlessWindow* bar = Window(IDC_PREPARE_PROGRESS);
    EXPECT_EQ(bar->rangeMin, 0);
    EXPECT_EQ(bar->rangeMax, 100);
    EXPECT_EQ(bar->step, 1);
    EXPECT_EQ(bar->pos, 0);
    const auto& timers = d.Find(Dialog())->timers;
    EXPECT_EQ(timers.size(), 1u);
    // The count is tested first because at() would throw on a missing timer, and a failed
    // expectation does not stop the step.
    EXPECT_TRUE(timers.count(1) == 1 && timers.at(1).periodMs == 100) << "timer 1 of 100 ms";
    EXPECT_EQ(State().payloadTotal, 10) << "measured during the initialisation";
    return true;
  });

  EXPECT_EQ(RunDialog(), win::kIdOk);
  EXPECT_EQ(desktop->LiveGdiObjects(), gdiBefore) << "the fonts and the brush are released";
}

TEST_F(PrepareTest, EverythingIsWhiteAndStaticTextsBlack) {
  WriteMedium({{"Disk1", std::vector<VolumeEntry>{{"a.pak", VolumeData(10, 'a')}}}});
  user.Then([this](CHeadlessWindowSystem& d) {
    // As painted: the dialog's background and the texts.
    bool dialogFilledWhite = false;
    for (const headless::DrawRecord& r : d.DrawLog()) {
      if (r.window == Dialog() && r.kind == headless::DrawKind::FillRect) {
        // Each fill of the dialog overwrites the result, so the last one painted decides.
        dialogFilledWhite = r.hasBrush && r.brushColor == kWhite;
      }
    }
    EXPECT_TRUE(dialogFilledWhite) << "the dialog's background is the white brush";
    for (int id : {IDC_PREPARE_TITLE, IDC_PREPARE_TEXT, IDC_PREPARE_STATUS}) {
      const headless::PaintColors& c = Window(id)->colors;
      EXPECT_TRUE(c.painted) << id;
      EXPECT_EQ(c.textColor, kBlack) << id;
      EXPECT_EQ(c.bkColor, kWhite) << id;
      EXPECT_TRUE(c.hasBrush && c.brushColor == kWhite) << id;
    }
    EXPECT_EQ(Window(win::kIdCancel)->colors.brushColor, kWhite) << "the Cancel button";

    // Every kind asked directly: the white brush; text colours only for statics.
    for (int type = win::kCtlColorMsgBox; type <= win::kCtlColorStatic; ++type) {
      std::unique_ptr<CDC> dc = d.GetDC(Dialog());
      // Marker colours that the dialog does not use. If they are still there afterwards, the
      // handler left the text colours alone.
      dc->SetTextColor(Rgb(1, 2, 3));
      dc->SetBkColor(Rgb(4, 5, 6));
      // The colour messages are numbered in the order of the control types, so adding the type to
      // the first one selects the message. The result is the brush handle.
      const LResult brush =
          d.SendMessage(Dialog(), win::kWmCtlColorMsgBox + static_cast<uint32_t>(type),
                        reinterpret_cast<WParam>(dc->GetSafeHdc()),
                        reinterpret_cast<LParam>(d.FindControl(Dialog(), IDC_PREPARE_STATUS)));
      // Drops what was painted so far, so that the log holds just the two drawings made next.
      d.ClearDrawLog();
      // A handle does not show its colour, so the brush is used for a fill and the text colours
      // for one letter; the log then tells what each of them was.
      dc->FillRect({0, 0, 1, 1}, reinterpret_cast<GdiHandle>(brush));
      dc->TextOut(0, 0, "x");
      const std::vector<headless::DrawRecord> log = d.DrawLog();
      if (log.size() != 2) {
        ADD_FAILURE() << "expected 2 drawings, saw " << log.size();
        // ASSERT macros return without a value and cannot be used in a step that returns bool, so
        // a wrong count is recorded and the type skipped before log is indexed.
        continue;
      }
      EXPECT_TRUE(log[0].hasBrush && log[0].brushColor == kWhite) << "type " << type;
      const bool isStatic = type == win::kCtlColorStatic;
      EXPECT_EQ(log[1].textColor, isStatic ? kBlack : Rgb(1, 2, 3)) << "type " << type;
      EXPECT_EQ(log[1].bkColor, isStatic ? kWhite : Rgb(4, 5, 6)) << "type " << type;
    }
    // Cancel before the first tick: nothing is unpacked.
    d.Click(d.FindControl(Dialog(), win::kIdCancel));
    return true;
  });

  EXPECT_EQ(RunDialog(), win::kIdCancel);
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_EQ(State().unpackedBytes, 0);
}

TEST_F(PrepareTest, StartupRunsThePreparingDialogAndPassesItsResult) {
  WriteMedium({{"Disk1", std::vector<VolumeEntry>{{"a.pak", VolumeData(10, 'a')}}}});
  CStartupUi ui(*app);
  // Cancels on the first turn, before a tick can unpack anything, so the first run leaves no pack
  // behind.
  user.Then([this](CHeadlessWindowSystem& d) {
    EXPECT_EQ(d.TopModalDialog(), Dialog()) << "dialog 133 runs modally";
    d.Click(d.FindControl(Dialog(), win::kIdCancel));
    return true;
  });
  EXPECT_EQ(ui.RunPrepareDialog(), win::kIdCancel);
  // A second run as a new process would make it, on fresh state.
  ResetState();
  // The reset also clears the paths that SetUp had set, and without them the second run would not
  // find the medium.
  State().setupDir = "D:";
  State().iniPath = "D:\\Setup.ini";
  // No steps are queued for this run, so OK can only come from the dialog closing itself after
  // unpacking.
  EXPECT_EQ(ui.RunPrepareDialog(), win::kIdOk) << "left alone, it unpacks and closes";
  EXPECT_EQ(TempFiles(), std::vector<std::string>{"a.pak"});
}

}  // namespace
}  // namespace setup::testing
