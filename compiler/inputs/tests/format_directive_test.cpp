// Format directives one at a time: the keyword table against the grammar,
// the value forms, storing and the user-defined settings.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "compiler/inputs/format_settings.h"
#include "compiler/inputs/text_attributes.h"

namespace {

// A value of the keyword's own form.
std::string ValueFor(const FormatKeyword& keyword) {
  // These two take their text without '='. With one they would be read as user-defined names and
  // answer 91, so they are singled out before the kind is looked at.
  if (keyword.index == FORMAT_BEGINCOMMENT || keyword.index == FORMAT_ENDCOMMENT) return " 'v'";
  switch (keyword.kind) {
    case FormatKind::Integer: return "=7";
    case FormatKind::YesNo: return "=Y";
    case FormatKind::Text: return "='v'";
    case FormatKind::Position: return " (p)=1,2";
  }
  return "";
}

// Directives of one text, parsed one after the other.
struct DirectiveText {
  DirectiveText(FormatSettings& on, std::string of) : settings(on), text(std::move(of)) {}
  FormatSettings& settings;
  std::string text;
  std::size_t position = 0;
  std::string position_text;
  int x = 0;
  int y = 0;
  // The position stays in the struct between calls, so a second Next carries on where the first
  // directive ended.
  int Next(int apply = 1) { return settings.ParseDirective(text, position, apply, position_text, x, y); }
};

// Each call starts at position 0 of its own text. Unlike Next, it stores nothing unless apply 1 is
// passed.
int Parse(FormatSettings& settings, const std::string& text, int apply = 0) {
  return DirectiveText(settings, text).Next(apply);
}

std::string Value(const FormatSettings& settings, int index) {
  std::string value;
  settings.GetValue(index, value);
  return value;
}

// The first keyword of the table that takes a word: the word is a prefix
// of the keyword at least as long as its minimum.
const FormatKeyword* FirstTaker(const std::string& word) {
  for (const FormatKeyword& keyword : format_Keywords()) {
    std::string name = keyword.name;
    // The comparison heeds case, so the word must be spelled as in the table. Table order decides
    // between two keywords that both fit.
    if (word.size() >= static_cast<std::size_t>(keyword.minimum) && word.size() <= name.size() &&
        name.compare(0, word.size(), word) == 0)
      return &keyword;
  }
  return nullptr;
}

// Ordering mistakes in the grammar show here: an earlier keyword that takes
// a later one's abbreviation, or a minimum one off. The table itself lets
// CONT_RULER take "CONT_R", the minimum of CONT_REF_COL, which therefore
// needs one letter more.
TEST(FormatKeywords, EachKeywordFromItsMinimumOnAndNotShorter) {
  FormatSettings settings;
  // One more than the 90 settings, because CORR and PROOF are two keywords for index 18.
  ASSERT_EQ(format_Keywords().size(), 91u);
  std::vector<std::string> overlaps;
  for (const FormatKeyword& keyword : format_Keywords()) {
    std::string name = keyword.name;
    std::string value = ValueFor(keyword);
    for (std::size_t length = static_cast<std::size_t>(keyword.minimum); length <= name.size(); ++length) {
      std::string word = name.substr(0, length);
      const FormatKeyword* taker = FirstTaker(word);
      ASSERT_NE(taker, nullptr);
      if (taker != &keyword) overlaps.push_back(word + " " + taker->name);
      // The value has the form of the keyword under test, not of the taker, so an overlap passes
      // only when both accept the same form.
      EXPECT_EQ(Parse(settings, "%" + word + value), taker->index) << "%" << word << value;
      std::string lower = word;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(Parse(settings, "%" + lower + value), taker->index) << "%" << lower << value;
    }
    // The cut word may still be a user-defined name or another keyword's abbreviation, so only
    // this index is ruled out. For a minimum of 1, as with RIGHT_MARGIN, nothing is left of the
    // name and the text is "%=7".
    std::string shorter = "%" + name.substr(0, static_cast<std::size_t>(keyword.minimum) - 1) + value;
    EXPECT_NE(Parse(settings, shorter), keyword.index) << shorter;
    // Running on into a name character makes it another name.
    EXPECT_NE(Parse(settings, "%" + name + "X" + value), keyword.index) << name << "X";
  }
  EXPECT_EQ(overlaps, std::vector<std::string>{"CONT_R CONT_RULER"});
}

TEST(FormatKeywords, TypesAndDefaultsFollowTheTable) {
  FormatSettings settings;
  for (const FormatKeyword& keyword : format_Keywords()) {
    char type = format_SettingType(keyword.index);
    switch (keyword.kind) {
      case FormatKind::Integer:
      case FormatKind::YesNo:
        EXPECT_EQ(type, 'i') << keyword.name;
        // CORR and PROOF read the same slot here, so their defaults in the table must agree.
        EXPECT_EQ(Value(settings, keyword.index), std::to_string(keyword.default_value)) << keyword.name;
        break;
      case FormatKind::Text:
        EXPECT_EQ(type, 's') << keyword.name;
        EXPECT_EQ(Value(settings, keyword.index), "") << keyword.name;
        break;
      case FormatKind::Position:
        EXPECT_EQ(type, 'p') << keyword.name;
        break;
    }
  }
  EXPECT_EQ(format_SettingType(FORMAT_USER), '?');
  EXPECT_EQ(format_SettingType(0), 0);
  // The loop compares the settings with the table itself and would accept a wrong default there;
  // these fixed values would not.
  EXPECT_EQ(Value(settings, 36), "-1");   // OLD_TITLE_COL
  EXPECT_EQ(Value(settings, 45), "100");  // RIGHT_MARGIN
  EXPECT_EQ(Value(settings, 9), "1");     // CONT_BL_1TO2 YES
  // Index 92 lies one past the last slot and must answer empty text.
  EXPECT_EQ(Value(settings, 92), "");
}

struct StoreCase {
  const char* text;
  int index;
  const char* value;  // GetValue of the index afterwards
  std::size_t end;    // where the position stands afterwards
};

TEST(FormatDirective, StoresEachValueForm) {
  // The end counts the bytes of the directive as written, not of the stored value:
  // "%ADAP=(a(b))c)" takes 14 bytes and gives "a(b)c", since an inner '(' is plain text and "))"
  // stands for one ')'. The two-byte attribute codes are dropped from the value but counted in the
  // end. Their literals are split because B is a hex digit and would otherwise join the escape
  // before it.
  const StoreCase cases[] = {
      {"%BE '/*'", 58, "/*", 8},
      {"%ENDC '*/' rest", 59, "*/", 10},
      {"%R=5", 45, "5", 4},
      {"%RIGHT_MARGIN = -12", 45, "-12", 19},
      {"%PAGE_COL=+80", 37, "80", 13},
      {"%BOLD=Y", 3, "1", 7},
      {"%BOLD=yes", 3, "1", 9},
      {"%bold = n", 3, "0", 9},
      {"%ADAPTATION='it''s'", 61, "it's", 19},
      {"%ADAP=\"say \"\"hi\"\"\"", 61, "say \"hi\"", 18},
      {"%ADAP=(a(b))c)", 61, "a(b)c", 14},
      {"%ADAP='a\x1d" "Bb\x1f" "B'", 61, "ab", 14},
      {"%PS_FONTSIZEY=11", 67, "11", 16},
      {"%PROOF=Y", 18, "1", 8},
      {"%COR=N", 18, "0", 6},
  };
  for (const StoreCase& c : cases) {
    // Fresh settings for each case, so a value cannot come from an earlier directive.
    FormatSettings settings;
    DirectiveText directive(settings, c.text);
    // Values a parser would not produce by clearing its outputs, so even a reset to empty or 0
    // shows up.
    directive.position_text = "untouched";
    directive.x = -5;
    EXPECT_EQ(directive.Next(), c.index) << c.text;
    EXPECT_EQ(Value(settings, c.index), c.value) << c.text;
    EXPECT_EQ(directive.position, c.end) << c.text;
    EXPECT_EQ(directive.position_text, "untouched") << c.text;
    EXPECT_EQ(directive.x, -5);
    EXPECT_TRUE(settings.users().empty()) << c.text;
  }
}

TEST(FormatDirective, NoDirectiveLeavesEverythingAsItWas) {
  // The first text has a directive further on, but only one standing at the position counts.
  // "%BOLD=maybe" fails as a keyword and again as a user-defined name, whose value must be digits
  // or single-quoted text; that also rules out the double quotes of the last entry.
  const char* const texts[] = {
      "Ordinary words %BOLD=Y", "", "%", "%BOLD", "%BOLD=maybe", "%PAGE_COL=abc", "%ADAP='open",
      "%POSITION (p) = 1", "%1ABC=5", "%NAME=word", "%NAME=\"dq\"",
  };
  for (const char* text : texts) {
    FormatSettings settings;
    DirectiveText directive(settings, text);
    EXPECT_EQ(directive.Next(), 0) << text;
    EXPECT_EQ(directive.position, 0u) << text;
    EXPECT_TRUE(settings.users().empty()) << text;
    // Next runs with apply 1 here, so an unchanged BOLD shows that a failed parse stores nothing.
    EXPECT_EQ(Value(settings, 3), "0") << text;
  }
}

TEST(FormatDirective, ApplyZeroOnlyRecognises) {
  FormatSettings settings;
  EXPECT_EQ(Parse(settings, "%PAGE_COL=80", 0), 37);
  EXPECT_EQ(Parse(settings, "%BE '/*'", 0), 58);
  EXPECT_EQ(Parse(settings, "%MYVAR=3", 0), FORMAT_USER);
  // 70 is the default of PAGE_COL; the 80 was recognised but not kept.
  EXPECT_EQ(Value(settings, 37), "70");
  EXPECT_EQ(Value(settings, 58), "");
  EXPECT_TRUE(settings.users().empty());
}

TEST(FormatDirective, PositionGoesToTheCallerOnly) {
  FormatSettings settings;
  DirectiveText directive(settings, "%POSI (top left))) = 3 , -4 %R=9");
  EXPECT_EQ(directive.Next(), FORMAT_POSITION);
  // Of the three closing parentheses the first two make one ')' in the text and the third ends it.
  EXPECT_EQ(directive.position_text, "top left)");
  EXPECT_EQ(directive.x, 3);
  EXPECT_EQ(directive.y, -4);
  EXPECT_EQ(Value(settings, FORMAT_POSITION), "");
  // The blank left before "%R=9" is skipped by this call, not by the one before.
  EXPECT_EQ(directive.Next(), 45);
  EXPECT_EQ(directive.position, directive.text.size());
}

TEST(FormatDirective, UserDefinedSettings) {
  FormatSettings settings;
  // B is shorter than the minimum of every keyword that starts with it, so it falls through to the
  // user-defined names.
  EXPECT_EQ(Parse(settings, "%B=5", 1), FORMAT_USER);
  EXPECT_EQ(Parse(settings, "%MYVAR='abc'", 1), FORMAT_USER);
  // A keyword whose value does not fit its form is a user-defined name.
  EXPECT_EQ(Parse(settings, "%BOLD='x'", 1), FORMAT_USER);
  EXPECT_EQ(Parse(settings, "%BEGINCOMMENT='x'", 1), FORMAT_USER);
  ASSERT_NE(settings.FindUser("b"), nullptr);
  EXPECT_EQ(settings.FindUser("b")->kind, 'i');
  EXPECT_EQ(settings.FindUser("b")->number, 5);
  ASSERT_NE(settings.FindUser("MyVar"), nullptr);
  EXPECT_EQ(settings.FindUser("MyVar")->kind, 's');
  EXPECT_EQ(settings.FindUser("MYVAR")->text, "abc");
  EXPECT_EQ(settings.FindUser("BOLD")->text, "x");
  EXPECT_EQ(Value(settings, 3), "0");
  EXPECT_EQ(Value(settings, FORMAT_BEGINCOMMENT), "");

  EXPECT_EQ(Parse(settings, "%myvar=7", 1), FORMAT_USER);
  // The names so far are B, MYVAR, BOLD and BEGINCOMMENT. Writing myvar again replaces the second
  // entry in place instead of adding a fifth.
  ASSERT_EQ(settings.users().size(), 4u);
  const FormatUserEntry* myvar = settings.FindUser("MYVAR");
  EXPECT_EQ(myvar->kind, 'i');
  EXPECT_EQ(myvar->number, 7);
  // The change from text to number also clears the old text, so nothing of 'abc' remains beside
  // the 7.
  EXPECT_EQ(myvar->text, "");
  EXPECT_EQ(myvar->name, "MYVAR");  // as first written
  EXPECT_EQ(settings.users()[1].name, "MYVAR");
  EXPECT_EQ(settings.FindUser("nobody"), nullptr);
}

TEST(FormatDirective, OneTextHoldsDirectivesOneAfterTheOther) {
  FormatSettings settings;
  DirectiveText directive(settings, "%PAGE_COL=80 %PAGE_LINE=2 and then words %R=1");
  EXPECT_EQ(directive.Next(), 37);
  EXPECT_EQ(directive.Next(), 38);
  std::size_t before = directive.position;
  // The words stop the sequence with the position unmoved, so a caller can take the rest of the
  // text from there. The "%R=1" behind them is not reached, and setting 45 keeps its default of
  // 100.
  EXPECT_EQ(directive.Next(), 0);
  EXPECT_EQ(directive.position, before);
  EXPECT_EQ(Value(settings, 37), "80");
  EXPECT_EQ(Value(settings, 38), "2");
  EXPECT_EQ(Value(settings, 45), "100");
  // A position beyond the end of the text must answer 0 like any other place without a directive.
  directive.position = directive.text.size() + 1;
  EXPECT_EQ(directive.Next(), 0);
}

TEST(TextAttributes, StripsTwoByteCodesAndKeepsEscapeSequences) {
  // Bytes 0x1d and 0x1f each open a code and take the byte after them along, here the capital B.
  EXPECT_EQ(text_StripAttributes("a\x1d" "Bb\x1f" "Bc"), "abc");
  // A code byte 29 inside an ESC sequence is part of a character.
  EXPECT_EQ(text_StripAttributes(std::string("x\x1b\x1d\x1dy", 5)), std::string("x\x1b\x1d\x1dy", 5));
  // A code byte with nothing after it is dropped alone.
  EXPECT_EQ(text_StripAttributes("end\x1d"), "end");
  // An ESC needs two code bytes and has one here; the cut sequence is kept as it stands.
  EXPECT_EQ(text_StripAttributes(std::string("cut\x1b\x62", 5)), std::string("cut\x1b\x62", 5));
}

}  // namespace
