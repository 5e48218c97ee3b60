// The life of dialog objects as both back ends must deliver it: one table of cases that the
// headless tests and the Win32 tests under Wine run alike. A case drives dialogs from the
// program's own templates through the framework alone; every object writes down the lifecycle
// messages it sees, with whether its template's controls exist then, and the case adds the
// states it looks at. Each world compares what was written with the same expected lines.
//
// One source file of each test program includes this header: it defines the recorder's
// message table.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/Dialog.h"
#include "framework/WindowSystem.h"
#include "platform/WinConstants.h"
#include "platform/WinUiConstants.h"
#include "resource.h"

namespace setup::test::lifecycle {

// What the objects of one case saw, in order, one line each ("page WM_CREATE with controls").
using Log = std::vector<std::string>;

// A message of the cases' own (WM_APP + 0x40): the next step of a case, posted so that it runs
// from the dialog's message loop.
constexpr uint32_t kWmStep = 0x8000 + 0x40;

inline std::string MessageName(uint32_t message) {
  switch (message) {
    case win::kWmCreate:
      return "WM_CREATE";
    case win::kWmInitDialog:
      return "WM_INITDIALOG";
    case win::kWmEnable:
      return "WM_ENABLE";
    case win::kWmDestroy:
      return "WM_DESTROY";
    case win::kWmNcDestroy:
      return "WM_NCDESTROY";
    default:
      return "message " + std::to_string(message);
  }
}

// A dialog that records its life into a log shared by the objects of a case. The hooks are
// what the case does at those points; the recorder itself runs the default processing where
// the framework's own dialogs do.
class CRecordingDialog : public CDialog {
 public:
  CRecordingDialog(Log& log, std::string name, int templateId, int probeControlId,
                   CWnd* parent = nullptr)
      : CDialog(templateId, parent),
        log(log),
        name(std::move(name)),
        probeControlId(probeControlId) {}

  std::function<int()> onCreate;  // WM_CREATE's answer; 0 when unset
  std::function<void()> onInit;
  std::function<void()> onStep;
  std::function<void()> onDestroy;

  void Note(const std::string& what) { log.push_back(name + " " + what); }
  void NoteVisibility() { Note(IsWindowVisible() ? "shown" : "hidden"); }
  // Whether the object still holds a window, and whether the window it had at WM_CREATE lives.
  std::string Binding() const {
    std::string text = GetSafeHwnd() == nullptr ? "detached" : "still bound";
    if (windowAtCreate != nullptr) {
      text += WindowSystem().IsWindow(windowAtCreate) ? ", window alive" : ", window gone";
    }
    return text;
  }
  void Step() { PostMessage(kWmStep); }

  bool OnInitDialog() override {
    Saw(win::kWmInitDialog, 0);
    const bool focusDefault = CDialog::OnInitDialog();
    if (onInit) onInit();
    return focusDefault;
  }

 private:
  void Saw(uint32_t message, WParam wParam) {
    std::string line = MessageName(message);
    if (message == win::kWmEnable) line += wParam != 0 ? "(true)" : "(false)";
    line += GetDlgItem(probeControlId) ? " with controls" : " without controls";
    Note(line);
  }

  int OnCreate() {
    windowAtCreate = GetSafeHwnd();
    Saw(win::kWmCreate, 0);
    if (Default() == -1) return -1;
    return onCreate ? onCreate() : 0;
  }
  LResult OnStep(WParam, LParam) {
    if (onStep) onStep();
    return 0;
  }
  LResult OnEnable(WParam enable, LParam) {
    Saw(win::kWmEnable, enable);
    return Default();
  }
  void OnDestroy() {
    Saw(win::kWmDestroy, 0);
    if (onDestroy) onDestroy();
    Default();
  }
  LResult OnNcDestroy(WParam, LParam) {
    Saw(win::kWmNcDestroy, 0);
    return Default();
  }

  Log& log;
  std::string name;
  int probeControlId;
  WindowHandle windowAtCreate = nullptr;
  DECLARE_MESSAGE_TABLE()
};

// clang-format off
BEGIN_MESSAGE_TABLE(CRecordingDialog, CDialog)
  MapCreate<&CRecordingDialog::OnCreate>(),
  MapMessage<&CRecordingDialog::OnStep>(kWmStep),
  MapMessage<&CRecordingDialog::OnEnable>(win::kWmEnable),
  MapDestroy<&CRecordingDialog::OnDestroy>(),
  MapMessage<&CRecordingDialog::OnNcDestroy>(win::kWmNcDestroy),
END_MESSAGE_TABLE(CRecordingDialog, CDialog);
// clang-format on

inline std::string Outcome(const char* call, intptr_t result) {
  return std::string(call) + " gave " + std::to_string(result);
}
// The outcome of a call, then the binding it left (which the call must have run before).
inline std::string Outcome(const char* call, intptr_t result, const CRecordingDialog& dialog) {
  return Outcome(call, result) + ", " + dialog.Binding();
}

// A modal dialog: bound at WM_CREATE with its controls, initialised, ended from its loop, then
// destroyed while its controls exist and detached after WM_NCDESTROY.
inline void ModalRun(Log& log) {
  CRecordingDialog dialog(log, "dialog", IDD_ABOUT, win::kIdOk);
  dialog.onInit = [&] { dialog.Step(); };
  dialog.onStep = [&] {
    dialog.EndDialog(win::kIdOk);
    dialog.Note("ended: " + std::string(dialog.IsWindowVisible() ? "shown" : "hidden") +
                (dialog.IsWindow() ? ", alive" : ", gone"));
  };
  const intptr_t result = dialog.DoModal();
  dialog.Note(Outcome("DoModal", result, dialog));
}

// -1 from WM_CREATE: no initialisation, the window goes at once and the run fails.
inline void ModalCreateFails(Log& log) {
  CRecordingDialog dialog(log, "dialog", IDD_ABOUT, win::kIdOk);
  dialog.onCreate = [] { return -1; };
  const intptr_t result = dialog.DoModal();
  dialog.Note(Outcome("DoModal", result, dialog));
}

inline void ModelessCreateFails(Log& log) {
  CRecordingDialog dialog(log, "dialog", IDD_ABOUT, win::kIdOk);
  dialog.onCreate = [] { return -1; };
  const bool created = dialog.Create(IDD_ABOUT, nullptr);
  dialog.Note(Outcome("Create", created, dialog));
}

// A missing template fails before any message reaches the object.
inline void MissingTemplate(Log& log) {
  CRecordingDialog dialog(log, "dialog", 4711, win::kIdOk);
  const intptr_t result = dialog.DoModal();
  dialog.Note(Outcome("DoModal", result, dialog));
  const bool created = dialog.Create(4711, nullptr);
  dialog.Note(Outcome("Create", created, dialog));
}

// The wizard's way with pages: child dialogs created in the running frame, enabled, shown and
// hidden; one destroyed by the frame's own WM_DESTROY handler, the other left to go with the
// frame.
inline void PagesOfAFrame(Log& log) {
  CRecordingDialog frame(log, "frame", IDD_SETUP_MAIN, IDB_WIZARD_NEXT);
  CRecordingDialog licence(log, "licence", IDD_LICENSE, IDC_LICENSE_HEADER);
  CRecordingDialog destination(log, "destination", IDD_DESTINATION, IDC_DESTINATION_HEADER);
  auto createPage = [&](CRecordingDialog& page, int templateId) {
    const bool created = page.Create(templateId, &frame);
    page.Note(Outcome("Create", created) + (page.GetParent().GetSafeHwnd() == frame.GetSafeHwnd()
                                                ? ", child of the frame"
                                                : ", not the frame's child"));
    page.NoteVisibility();
    page.EnableWindow(true);
    page.ShowWindow(win::kSwShow);
    page.NoteVisibility();
  };
  frame.onInit = [&] { frame.Step(); };
  frame.onStep = [&] {
    frame.NoteVisibility();
    createPage(licence, IDD_LICENSE);
    licence.ShowWindow(win::kSwHide);
    licence.NoteVisibility();
    createPage(destination, IDD_DESTINATION);
    frame.EndDialog(win::kIdOk);
  };
  frame.onDestroy = [&] { licence.DestroyWindow(); };
  const intptr_t result = frame.DoModal();
  frame.Note(Outcome("DoModal", result, frame));
  licence.Note(licence.Binding());
  destination.Note(destination.Binding());
}

// A modal dialog run from a handler of another keeps its owner disabled while it runs.
inline void NestedModal(Log& log) {
  CRecordingDialog owner(log, "owner", IDD_ABOUT, win::kIdOk);
  CRecordingDialog inner(log, "inner", IDD_ABOUT, win::kIdOk, &owner);
  owner.onInit = [&] { owner.Step(); };
  owner.onStep = [&] {
    owner.Note(Outcome("inner DoModal", inner.DoModal()));
    owner.EndDialog(win::kIdOk);
  };
  inner.onInit = [&] { inner.Step(); };
  inner.onStep = [&] {
    owner.Note(owner.IsWindowEnabled() ? "enabled" : "disabled");
    inner.EndDialog(win::kIdCancel);
  };
  const intptr_t result = owner.DoModal();
  owner.Note(Outcome("DoModal", result));
}

struct Case {
  const char* name;
  void (*run)(Log& log);
  Log expected;
};

// Test names and failure output show a case by its name.
inline void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"modal dialog",
       &ModalRun,
       {
           "dialog WM_CREATE with controls",
           "dialog WM_INITDIALOG with controls",
           "dialog ended: hidden, alive",
           "dialog WM_DESTROY with controls",
           "dialog WM_NCDESTROY without controls",
           "dialog DoModal gave 1, detached, window gone",
       }},
      {"modal creation refused by WM_CREATE",
       &ModalCreateFails,
       {
           "dialog WM_CREATE with controls",
           "dialog WM_DESTROY with controls",
           "dialog WM_NCDESTROY without controls",
           "dialog DoModal gave -1, detached, window gone",
       }},
      {"modeless creation refused by WM_CREATE",
       &ModelessCreateFails,
       {
           "dialog WM_CREATE with controls",
           "dialog WM_DESTROY with controls",
           "dialog WM_NCDESTROY without controls",
           "dialog Create gave 0, detached, window gone",
       }},
      {"missing template",
       &MissingTemplate,
       {
           "dialog DoModal gave -1, detached",
           "dialog Create gave 0, detached",
       }},
      {"pages of a frame",
       &PagesOfAFrame,
       {
           "frame WM_CREATE with controls",
           "frame WM_INITDIALOG with controls",
           "frame shown",
           "licence WM_CREATE with controls",
           "licence WM_INITDIALOG with controls",
           "licence Create gave 1, child of the frame",
           "licence hidden",
           "licence WM_ENABLE(true) with controls",
           "licence shown",
           "licence hidden",
           "destination WM_CREATE with controls",
           "destination WM_INITDIALOG with controls",
           "destination Create gave 1, child of the frame",
           "destination hidden",
           "destination WM_ENABLE(true) with controls",
           "destination shown",
           "frame WM_DESTROY with controls",
           "licence WM_DESTROY with controls",
           "licence WM_NCDESTROY without controls",
           "destination WM_DESTROY with controls",
           "destination WM_NCDESTROY without controls",
           "frame WM_NCDESTROY without controls",
           "frame DoModal gave 1, detached, window gone",
           "licence detached, window gone",
           "destination detached, window gone",
       }},
      {"modal dialog run by another",
       &NestedModal,
       {
           "owner WM_CREATE with controls",
           "owner WM_INITDIALOG with controls",
           "owner WM_ENABLE(false) with controls",
           "inner WM_CREATE with controls",
           "inner WM_INITDIALOG with controls",
           "owner disabled",
           "owner WM_ENABLE(true) with controls",
           "inner WM_DESTROY with controls",
           "inner WM_NCDESTROY without controls",
           "owner inner DoModal gave 2",
           "owner WM_DESTROY with controls",
           "owner WM_NCDESTROY without controls",
           "owner DoModal gave 1",
       }},
  };
  return cases;
}

inline std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return name;
}

// Runs the case and compares the lines; a difference lists both, marking the first line that
// differs.
inline ::testing::AssertionResult RunsAsExpected(const Case& c) {
  Log seen;
  c.run(seen);
  if (seen == c.expected) return ::testing::AssertionSuccess();
  size_t first = 0;
  while (first < seen.size() && first < c.expected.size() && seen[first] == c.expected[first]) {
    ++first;
  }
  auto list = [first](const Log& log) {
    std::string text;
    for (size_t i = 0; i < log.size(); ++i) {
      text += (i == first ? "  > " : "    ") + log[i] + "\n";
    }
    if (first >= log.size()) text += "  > (nothing more)\n";
    return text;
  };
  return ::testing::AssertionFailure()
         << c.name << ": the lifecycle differs from line " << first + 1 << "\nexpected:\n"
         << list(c.expected) << "seen:\n"
         << list(seen);
}

}  // namespace setup::test::lifecycle
