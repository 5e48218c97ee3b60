/*
 * Checks how scenario text becomes a Scenario of parsed lines, and how bad text is turned down
 * with a message. ParseOne parses a script of one line and hands back its Line, so a test can look
 * at the fields the action fills, such as id, number, text or items. Tests that need line numbers
 * or the error string call ParseScenario themselves. The tests share no state.
 */
#include <gtest/gtest.h>

#include "scenario/Scenario.h"

namespace setup::scenario {
namespace {

Line ParseOne(const std::string& text) {
  Scenario scenario;
  std::string error;
  EXPECT_TRUE(ParseScenario(text, &scenario, &error)) << text << ": " << error;
  // EXPECT_TRUE does not stop on a failed parse, so the count is checked before front(), which
  // must not be called on an empty vector. The caller then gets a default Line and its own
  // expectations go on.
  if (scenario.lines.size() != 1) {
    ADD_FAILURE() << text << ": expected one line, parsed " << scenario.lines.size();
    return {};
  }
  return scenario.lines.front();
}

TEST(ScenarioParser, EveryActionWithItsArguments) {
  Line l = ParseOne("window 131");
  EXPECT_EQ(l.action, Action::Window);
  EXPECT_EQ(l.id, 131);

  l = ParseOne("check 1026 off");
  EXPECT_EQ(l.action, Action::Check);
  EXPECT_EQ(l.id, 1026);
  // The on or off word lands in number as 1 or 0, the same field that holds the index of a select
  // line.
  EXPECT_EQ(l.number, 0);
  EXPECT_EQ(ParseOne("check 1026 on").number, 1);

  l = ParseOne("select 1001 2");
  EXPECT_EQ(l.action, Action::Select);
  EXPECT_EQ(l.number, 2);

  // Two levels of escapes: the C++ literal puts two backslashes into the script, and the parser
  // turns these into the one backslash of the path.
  l = ParseOne("type 1009 \"C:\\\\Program Files\"");
  EXPECT_EQ(l.action, Action::Type);
  EXPECT_EQ(l.text, "C:\\Program Files");

  l = ParseOne("message \"Are you sure?\" no");
  EXPECT_EQ(l.action, Action::Message);
  EXPECT_EQ(l.text, "Are you sure?");
  EXPECT_EQ(l.button, Button::No);

  l = ParseOne("expect 12324 \"I A&gree\"");
  EXPECT_EQ(l.action, Action::ExpectText);
  EXPECT_EQ(l.text, "I A&gree");

  l = ParseOne("expect 12323 hidden");
  EXPECT_EQ(l.action, Action::ExpectState);
  EXPECT_EQ(l.state, ControlState::Hidden);

  l = ParseOne("items 1001 \"English\" \"Chinese\"");
  EXPECT_EQ(l.action, Action::ExpectItems);
  EXPECT_EQ(l.items, (std::vector<std::string>{"English", "Chinese"}));
  // An items line without texts is valid and yields an empty list; it is not a missing argument.
  EXPECT_TRUE(ParseOne("items 1001").items.empty());

  EXPECT_EQ(ParseOne("title \"\"").action, Action::Title);
  EXPECT_EQ(ParseOne("close").action, Action::Close);
  EXPECT_EQ(ParseOne("key enter").key, Key::Enter);
  // Numbers may be hexadecimal: 0x10 is read as 16.
  l = ParseOne("sysmenu 0x10");
  EXPECT_EQ(l.action, Action::SysMenu);
  EXPECT_EQ(l.id, 16);
  EXPECT_EQ(ParseOne("menu 16 \"&About\"").action, Action::MenuText);
  EXPECT_EQ(ParseOne("browse").action, Action::Browse);
  l = ParseOne("pick \"C:\\\\Program Files\"");
  EXPECT_EQ(l.action, Action::Pick);
  EXPECT_EQ(l.text, "C:\\Program Files");
  EXPECT_EQ(ParseOne("end").action, Action::End);
}

TEST(ScenarioParser, EscapesInText) {
  EXPECT_EQ(ParseOne(R"(title "a\nb\rc\td\\e\"f")").text, "a\nb\rc\td\\e\"f");
  // A # inside quotes is text, outside it starts a comment.
  EXPECT_EQ(ParseOne(R"(title "#1" # the first)").text, "#1");
}

TEST(ScenarioParser, LineNumbersCommentsAndBlankLines) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario(
      "# a scenario\n\nwindow 131   # the language dialog\r\n  \tclick 1\nend", &scenario, &error))
      << error;
  // The comment line and the blank line yield no entry but still count: window is the third line
  // of the text, so its line is 3. The source loses the trailing comment, the blanks before it and
  // the carriage return, while the indentation in front of click stays.
  ASSERT_EQ(scenario.lines.size(), 3u);
  EXPECT_EQ(scenario.lines[0].line, 3);
  EXPECT_EQ(scenario.lines[0].source, "window 131");
  EXPECT_EQ(scenario.lines[1].line, 4);
  EXPECT_EQ(scenario.lines[1].source, "  \tclick 1");
  EXPECT_EQ(scenario.lines[2].line, 5);
}

TEST(ScenarioParser, ErrorsNameTheLine) {
  struct Case {
    // A view with an explicit length can carry NUL bytes. Built from a plain char pointer, the
    // click 1 case would end after the digit and parse without an error.
    std::string_view text;
    const char* error;
  };
  const Case cases[] = {
      {"window 131\nwait 5", "line 2: unknown action \"wait\""},
      {std::string_view("click 1\0", 9),
       "line 1: not a number from 0 to 65535; expected: click ID"},
      {"window", "line 1: expected: window ID"},
      {"window 131 132", "line 1: expected: window ID"},
      {"click next", "line 1: not a number from 0 to 65535; expected: click ID"},
      {"click 65536", "line 1: not a number from 0 to 65535; expected: click ID"},
      {"click -1", "line 1: not a number from 0 to 65535; expected: click ID"},
      {"check 1026 yes", "line 1: unknown word \"yes\"; expected: check ID on|off"},
      {"message \"Sure?\" maybe",
       "line 1: unknown word \"maybe\"; expected: message \"TEXT\" ok|cancel|yes|no"},
      {"message Sure? yes",
       "line 1: text must be in double quotes; expected: message \"TEXT\" ok|cancel|yes|no"},
      {"expect 12324 grey",
       "line 1: unknown state; expected: expect ID \"TEXT\" or expect ID "
       "enabled|disabled|visible|hidden|checked|unchecked"},
      {"\ntitle \"open", "line 2: text without its closing quote"},
      {"title \"a\\qb\"", "line 1: unknown escape \\q"},
      {"items 1001 \"a\" b",
       "line 1: text must be in double quotes; expected: items ID \"TEXT\"..."},
      {"pick C:\\", "line 1: text must be in double quotes; expected: pick \"PATH\""},
      {"browse 137", "line 1: expected: browse"},
      {"end\nclose", "line 2: only launched lines may follow end"},
      {"launched \"C:/P/a.exe\"\nend", "line 1: launched comes after end"},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.text, &scenario, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Quote must escape what the parser unescapes, so that quoted text comes back unchanged. The first
// check pins the written form, the second the round trip.
TEST(ScenarioParser, QuoteIsTheInverseOfTheEscapes) {
  const std::string text = "a\"b\\c\nd\re\tf";
  EXPECT_EQ(Quote(text), R"("a\"b\\c\nd\re\tf")");
  EXPECT_EQ(ParseOne("title " + Quote(text)).text, text);
}

}  // namespace
}  // namespace setup::scenario
