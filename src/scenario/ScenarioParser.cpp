/*
 * Turns the text of a scenario into checked lines, and turns values back into the same notation
 * for reports. Each line is cut into tokens first, and the tokens are then matched against a table
 * that gives every action its argument pattern and its usage text. Parsing stops at the first
 * error: the inner steps give a bare reason, and ParseScenario puts the line number in front of
 * it. The tables of state and button words serve both directions, so a name in a report is the
 * word a script would use.
 */
#include <charconv>
#include <cstring>

#include "scenario/Scenario.h"

namespace setup::scenario {

namespace {

// The value alone cannot tell a word from a text: a bare on is a word, the same two letters in
// quotes are a text, and an empty pair of quotes is still a token.
struct Token {
  bool quoted = false;
  std::string value;
};

// Splits one line into words and quoted texts; a # outside quotes ends the line.
bool Tokenize(std::string_view line, std::vector<Token>* tokens, std::string* source,
              std::string* error) {
  size_t i = 0;
  size_t end = 0;  // end of the line's text before its comment
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          token.value += d;
          continue;
        }
        // A backslash at the very end has nothing to escape. Leaving the loop with closed still
        // false reports the missing quote and keeps the next read inside the line.
        if (i == line.size()) break;
        switch (line[i++]) {
          case 'n':
            token.value += '\n';
            break;
          case 'r':
            token.value += '\r';
            break;
          case 't':
            token.value += '\t';
            break;
          case '\\':
            token.value += '\\';
            break;
          case '"':
            token.value += '"';
            break;
          default:
            *error = std::string("unknown escape \\") + line[i - 1];
            return false;
        }
      }
      if (!closed) {
        *error = "text without its closing quote";
        return false;
      }
    } else {
      // Not strchr: it would find a zero byte of the line at the end of the set.
      while (i < line.size() && std::string_view(" \t\r\"#").find(line[i]) == line.npos)
        token.value += line[i++];
    }
    // Moves only past a finished token, so source keeps the line's indentation but loses the
    // blanks before a comment or the line's end. Tokens need no blank between them: a quote or a #
    // also ends a word.
    end = i;
    tokens->push_back(std::move(token));
  }
  *source = std::string(line.substr(0, end));
  return true;
}

// Reads a bare decimal or 0x number and leaves *value alone on failure. A leading zero does not
// change the base: 010 is 10, while 0x10 is 16.
bool ParseNumber(const Token& token, int* value) {
  if (token.quoted || token.value.empty()) return false;
  std::string_view text = token.value;
  int base = 10;
  // A lone 0x is too short to count as a prefix. It is read as decimal, stops at the x and is
  // refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned long parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // from_chars stops at the first character that is no digit, so 12a parses as 12 and is caught by
  // comparing end. A minus sign is not accepted for an unsigned type, and a value too large for it
  // is reported in ec.
  if (ec != std::errc() || end != text.data() + text.size() || parsed > 0xFFFF) return false;
  *value = static_cast<int>(parsed);
  return true;
}

// Compares case and all, and leaves *value unchanged when no entry matches, so a caller's default
// survives a failed look-up.
template <class T, size_t N>
bool ParseWord(const Token& token, const std::pair<const char*, T> (&table)[N], T* value) {
  if (token.quoted) return false;
  for (const auto& [name, entry] : table) {
    if (token.value == name) {
      *value = entry;
      return true;
    }
  }
  return false;
}

const std::pair<const char*, ControlState> kStates[] = {
    {"enabled", ControlState::Enabled}, {"disabled", ControlState::Disabled},
    {"visible", ControlState::Visible}, {"hidden", ControlState::Hidden},
    {"checked", ControlState::Checked}, {"unchecked", ControlState::Unchecked},
};
const std::pair<const char*, Button> kButtons[] = {
    {"ok", Button::Ok}, {"cancel", Button::Cancel}, {"yes", Button::Yes}, {"no", Button::No}};
const std::pair<const char*, Key> kKeys[] = {{"esc", Key::Esc}, {"enter", Key::Enter}};
const std::pair<const char*, int> kOnOff[] = {{"on", 1}, {"off", 0}};

// The arguments of each action: I an id or number, T a quoted text, W a word of the
// action's own table, * any number of texts.
struct Syntax {
  const char* name;
  Action action;
  const char* arguments;
  const char* usage;
};

// A new action with a W in its pattern also needs its own case in ParseStep's word switch; without
// one its word is refused as unknown.
const Syntax kSyntax[] = {
    {"window", Action::Window, "I", "window ID"},
    {"click", Action::Click, "I", "click ID"},
    {"check", Action::Check, "IW", "check ID on|off"},
    {"select", Action::Select, "II", "select ID N"},
    {"type", Action::Type, "IT", "type ID \"TEXT\""},
    {"message", Action::Message, "TW", "message \"TEXT\" ok|cancel|yes|no"},
    {"expect", Action::ExpectText, "I?",
     "expect ID \"TEXT\" or expect ID enabled|disabled|visible|hidden|checked|unchecked"},
    {"items", Action::ExpectItems, "I*", "items ID \"TEXT\"..."},
    {"title", Action::Title, "T", "title \"TEXT\""},
    {"close", Action::Close, "", "close"},
    {"key", Action::Key, "W", "key esc|enter"},
    {"sysmenu", Action::SysMenu, "I", "sysmenu ID"},
    {"menu", Action::MenuText, "IT", "menu ID \"TEXT\""},
    {"browse", Action::Browse, "", "browse"},
    {"pick", Action::Pick, "T", "pick \"PATH\""},
    {"end", Action::End, "", "end"},
    {"launched", Action::Launched, "T", "launched \"PATH\""},
};

// Fills step from the tokens of one line, of which there must be at least one. The action is set
// before the arguments are read, because the word arguments depend on it.
bool ParseStep(const std::vector<Token>& tokens, Line* step, std::string* error) {
  const Token& head = tokens.front();
  const Syntax* syntax = nullptr;
  for (const Syntax& s : kSyntax) {
    if (!head.quoted && head.value == s.name) syntax = &s;
  }
  if (syntax == nullptr) {
    *error = "unknown action \"" + head.value + "\"";
    return false;
  }
  step->action = syntax->action;
  const std::string_view pattern = syntax->arguments;
  const bool rest = !pattern.empty() && pattern.back() == '*';
  // The star is not an argument of its own. For "I*" fixed is 1, so an items line needs its id and
  // may have no texts at all, which stands for an empty list; "IT" needs exactly two arguments.
  const size_t fixed = rest ? pattern.size() - 1 : pattern.size();
  const size_t count = tokens.size() - 1;
  if (count < fixed || (!rest && count > fixed)) {
    *error = std::string("expected: ") + syntax->usage;
    return false;
  }
  auto fail = [&](const char* what) {
    *error = std::string(what) + "; expected: " + syntax->usage;
    return false;
  };
  for (size_t n = 0; n < count; ++n) {
    const Token& token = tokens[n + 1];
    const char kind = n < fixed ? pattern[n] : '*';
    // The position chooses the field: select 1001 2 stores 1001 in id and 2 in number.
    if (kind == 'I') {
      int value = 0;
      if (!ParseNumber(token, &value)) return fail("not a number from 0 to 65535");
      (n == 0 ? step->id : step->number) = value;
    } else if (kind == 'T' || kind == '*') {
      if (!token.quoted) return fail("text must be in double quotes");
      if (kind == '*') {
        step->items.push_back(token.value);
      } else {
        step->text = token.value;
      }
    } else if (kind == '?') {
      // expect: a quoted text or a state word.
      if (token.quoted) {
        step->text = token.value;
      } else if (ParseWord(token, kStates, &step->state)) {
        // The table enters expect as ExpectText; a state word in place of a text changes the
        // action here.
        step->action = Action::ExpectState;
      } else {
        return fail("unknown state");
      }
    } else if (kind == 'W') {
      bool ok = false;
      switch (step->action) {
        case Action::Check:
          ok = ParseWord(token, kOnOff, &step->number);
          break;
        case Action::Message:
          ok = ParseWord(token, kButtons, &step->button);
          break;
        case Action::Key:
          ok = ParseWord(token, kKeys, &step->key);
          break;
        default:
          break;
      }
      if (!ok) return fail(("unknown word \"" + token.value + "\"").c_str());
    }
  }
  return true;
}

}  // namespace

// Replaces what *scenario held. After an error it still holds the lines before the bad one, so the
// return value must be checked first.
bool ParseScenario(std::string_view text, Scenario* scenario, std::string* error) {
  scenario->lines.clear();
  int lineNumber = 0;
  bool ended = false;
  size_t start = 0;
  // With <= the text after the last newline counts as a line even when it is empty. An empty text
  // is thus one blank line and gives a valid scenario without lines.
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view line = text.substr(start, stop - start);
    start = stop + 1;
    ++lineNumber;
    std::vector<Token> tokens;
    Line step;
    std::string reason;
    if (!Tokenize(line, &tokens, &step.source, &reason)) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    // Blank and comment lines are skipped after they were counted, so the numbers match those of
    // an editor.
    if (tokens.empty()) continue;
    step.line = lineNumber;
    if (!ParseStep(tokens, &step, &reason)) {
      *error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    // What the ended setup left running is all a script can still look at.
    if (ended != (step.action == Action::Launched)) {
      *error = "line " + std::to_string(lineNumber) +
               (ended ? ": only launched lines may follow end" : ": launched comes after end");
      return false;
    }
    // Once set this stays set, so several launched lines may follow end, but a second end is
    // refused.
    ended = ended || step.action == Action::End;
    scenario->lines.push_back(std::move(step));
  }
  return true;
}

// Escapes the same five characters that Tokenize unescapes, so the result can be pasted into a
// scenario and reads back as the same text. Other bytes pass through unchanged.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        out += c;
    }
  }
  return out + '"';
}

// Gives the scenario word for the button, or "?" for a value outside the table. The string is a
// literal, so the caller does not free it.
const char* ButtonName(Button button) {
  for (const auto& [name, value] : kButtons) {
    if (value == button) return name;
  }
  return "?";
}

const char* StateName(ControlState state) {
  for (const auto& [name, value] : kStates) {
    if (value == state) return name;
  }
  return "?";
}

}  // namespace setup::scenario
