// Message tables. Each window class that handles messages has one static table of entries;
// the framework searches the class's own table first, then its base's, and calls the first
// entry that matches. An entry is made by one of the helpers below, which fixes the handler's
// typed, unpacked signature in one place:
//
//   class CMyDlg : public CDialog {
//     ...
//    private:
//     void OnBrowse();
//     GdiHandle OnCtlColor(CDC& dc, CWnd& control, int ctlType);
//     DECLARE_MESSAGE_TABLE()
//   };
//
//   BEGIN_MESSAGE_TABLE(CMyDlg, CDialog)
//     MapCommand<&CMyDlg::OnBrowse>(IDB_BROWSE),
//     MapCtlColor<&CMyDlg::OnCtlColor>(),
//   END_MESSAGE_TABLE(CMyDlg, CDialog)
//
// The helpers are named Map... so that a handler may carry the usual On... name without hiding
// the helper inside its class's table. A handler returns its result; an entry that answers "not
// handled" (a null brush from a colour handler, false from a system-command handler) lets the
// search go on to the base and finally to the back end's default processing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "framework/WindowTypes.h"
#include "platform/WinUiConstants.h"

namespace setup {

class CWnd;
class CDC;

struct Message {
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

struct MessageEntry;

// Calls the handler of an entry; an empty result means the handler declined the message.
using MessageThunk = std::optional<LResult> (*)(CWnd& target, const Message& message);

enum class MessageMatch : uint8_t {
  Message,   // the message number alone
  Command,   // WM_COMMAND from one control with one notification code
  CtlColor,  // any of the WM_CTLCOLOR messages
};

struct MessageEntry {
  MessageMatch match = MessageMatch::Message;
  uint32_t message = 0;
  int controlId = 0;
  uint32_t code = 0;
  MessageThunk thunk = nullptr;

  bool Matches(const Message& m) const {
    switch (match) {
      case MessageMatch::Message:
        return m.message == message;
      case MessageMatch::Command:
        return m.message == win::kWmCommand &&
               LoWord(m.wParam) == static_cast<uint16_t>(controlId) && HiWord(m.wParam) == code;
      case MessageMatch::CtlColor:
        return m.message >= win::kWmCtlColorMsgBox && m.message <= win::kWmCtlColorStatic;
    }
    return false;
  }
};

struct MessageTable {
  const MessageTable* base = nullptr;
  std::span<const MessageEntry> entries;

  // The first matching entry, in this table and then in its bases.
  const MessageEntry* Find(const Message& m) const {
    for (const MessageTable* t = this; t != nullptr; t = t->base) {
      for (const MessageEntry& e : t->entries) {
        if (e.Matches(m)) return &e;
      }
    }
    return nullptr;
  }
};

namespace detail {
template <class>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
};
template <auto F>
using HandlerClass = typename MemberTraits<decltype(F)>::Class;
template <auto F>
HandlerClass<F>& Target(CWnd& w) {
  return static_cast<HandlerClass<F>&>(w);
}

// Defined with the window class; they need the complete CWnd and CDC.
std::optional<LResult> CallCtlColor(CWnd& w, const Message& m,
                                    GdiHandle (*call)(CWnd&, CDC&, CWnd&, int));
}  // namespace detail

// Handler signatures, by helper:
//   MapCommand<&C::F>(id [, code])  void F()          WM_COMMAND from control id, code (BN_CLICKED)
//   MapControl<&C::F>(code, id)     void F()          a control notification (CBN_SELCHANGE, ...)
//   MapCtlColor<&C::F>()            GdiHandle F(CDC& dc, CWnd& control, int ctlType)
//                                                    null: the base's answer, then the default
//   MapTimer<&C::F>()               void F(uintptr_t timerId)
//   MapPaint<&C::F>()               void F()
//   MapCreate<&C::F>()              int F()           0 goes on, -1 fails the creation
//   MapDestroy<&C::F>()             void F()
//   MapSysCommand<&C::F>()          bool F(uint32_t command, LParam lParam)
//                                                    false: default processing
//   MapQueryDragIcon<&C::F>()       IconHandle F()
//   MapMessage<&C::F>(message)      LResult F(WParam, LParam)

template <auto F>
constexpr MessageEntry MapCommand(int controlId, uint32_t code = win::kBnClicked) {
  static_assert(std::is_same_v<decltype(F), void (detail::HandlerClass<F>::*)()>,
                "a command handler is void F()");
  return {MessageMatch::Command, win::kWmCommand, controlId, code,
          [](CWnd& w, const Message&) -> std::optional<LResult> {
            (detail::Target<F>(w).*F)();
            return 0;
          }};
}

template <auto F>
constexpr MessageEntry MapControl(uint32_t code, int controlId) {
  return MapCommand<F>(controlId, code);
}

template <auto F>
constexpr MessageEntry MapCtlColor() {
  static_assert(
      std::is_same_v<decltype(F), GdiHandle (detail::HandlerClass<F>::*)(CDC&, CWnd&, int)>,
      "a colour handler is GdiHandle F(CDC&, CWnd&, int)");
  return {MessageMatch::CtlColor, win::kWmCtlColorMsgBox, 0, 0,
          [](CWnd& w, const Message& m) -> std::optional<LResult> {
            return detail::CallCtlColor(w, m, [](CWnd& t, CDC& dc, CWnd& control, int type) {
              return (detail::Target<F>(t).*F)(dc, control, type);
            });
          }};
}

template <auto F>
constexpr MessageEntry MapTimer() {
  static_assert(std::is_same_v<decltype(F), void (detail::HandlerClass<F>::*)(uintptr_t)>,
                "a timer handler is void F(uintptr_t)");
  return {MessageMatch::Message, win::kWmTimer, 0, 0,
          [](CWnd& w, const Message& m) -> std::optional<LResult> {
            (detail::Target<F>(w).*F)(m.wParam);
            return 0;
          }};
}

template <auto F>
constexpr MessageEntry MapPaint() {
  static_assert(std::is_same_v<decltype(F), void (detail::HandlerClass<F>::*)()>,
                "a paint handler is void F()");
  return {MessageMatch::Message, win::kWmPaint, 0, 0,
          [](CWnd& w, const Message&) -> std::optional<LResult> {
            (detail::Target<F>(w).*F)();
            return 0;
          }};
}

template <auto F>
constexpr MessageEntry MapCreate() {
  static_assert(std::is_same_v<decltype(F), int (detail::HandlerClass<F>::*)()>,
                "a creation handler is int F()");
  return {MessageMatch::Message, win::kWmCreate, 0, 0,
          [](CWnd& w, const Message&) -> std::optional<LResult> {
            return (detail::Target<F>(w).*F)();
          }};
}

template <auto F>
constexpr MessageEntry MapDestroy() {
  static_assert(std::is_same_v<decltype(F), void (detail::HandlerClass<F>::*)()>,
                "a destruction handler is void F()");
  return {MessageMatch::Message, win::kWmDestroy, 0, 0,
          [](CWnd& w, const Message&) -> std::optional<LResult> {
            (detail::Target<F>(w).*F)();
            return 0;
          }};
}

template <auto F>
constexpr MessageEntry MapSysCommand() {
  static_assert(std::is_same_v<decltype(F), bool (detail::HandlerClass<F>::*)(uint32_t, LParam)>,
                "a system-command handler is bool F(uint32_t, LParam)");
  return {MessageMatch::Message, win::kWmSysCommand, 0, 0,
          [](CWnd& w, const Message& m) -> std::optional<LResult> {
            if ((detail::Target<F>(w).*F)(static_cast<uint32_t>(m.wParam), m.lParam)) return 0;
            return std::nullopt;
          }};
}

template <auto F>
constexpr MessageEntry MapQueryDragIcon() {
  static_assert(std::is_same_v<decltype(F), IconHandle (detail::HandlerClass<F>::*)()>,
                "a drag-icon handler is IconHandle F()");
  return {MessageMatch::Message, win::kWmQueryDragIcon, 0, 0,
          [](CWnd& w, const Message&) -> std::optional<LResult> {
            return reinterpret_cast<LResult>((detail::Target<F>(w).*F)());
          }};
}

template <auto F>
constexpr MessageEntry MapMessage(uint32_t message) {
  static_assert(std::is_same_v<decltype(F), LResult (detail::HandlerClass<F>::*)(WParam, LParam)>,
                "a message handler is LResult F(WParam, LParam)");
  return {MessageMatch::Message, message, 0, 0,
          [](CWnd& w, const Message& m) -> std::optional<LResult> {
            return (detail::Target<F>(w).*F)(m.wParam, m.lParam);
          }};
}

}  // namespace setup

// In the class body: the table and the accessor the framework calls.
#define DECLARE_MESSAGE_TABLE()                                   \
 protected:                                                       \
  static const ::setup::MessageEntry messageEntries[];            \
  static const ::setup::MessageTable messageTable;                \
                                                                  \
 public:                                                          \
  const ::setup::MessageTable* GetMessageTable() const override { \
    return &messageTable;                                         \
  }

// In the source file: the entries, searched before those of the base class.
#define BEGIN_MESSAGE_TABLE(theClass, baseClass) \
  const ::setup::MessageEntry theClass::messageEntries[] = {
#define END_MESSAGE_TABLE(theClass, baseClass)                                    \
  }                                                                               \
  ;                                                                               \
  const ::setup::MessageTable theClass::messageTable = {&baseClass::messageTable, \
                                                        theClass::messageEntries};
