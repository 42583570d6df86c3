/*
 * Pins the command language at two levels. The grammar tests go through Parsed, which runs
 * ParseCommandLine alone, so no handler runs and the limits on argument count and length do not
 * apply. The ExecuteCommand tests run whole lines and look at the result, the session flag and
 * what a ReportCapture gathered. Row numbers are literals, so a reordered CommandTable has to be
 * matched here.
 */
#include "engine/dispatch/execute_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command_table.h"
#include "engine/store/tests/capture.h"

namespace {

// Parses a line and answers "<row>:<arg>|<arg>|..." or "invalid".
std::string Parsed(const std::string& line) {
  // Stays -1 when the parse records no command item, which is how an empty line comes out as
  // "-1:".
  int index = -1;
  CommandArgs args;
  LevelMaskScope quiet(0);
  if (ParseCommandLine(line, index, args) != 0) return "invalid";
  std::string out = std::to_string(index) + ":";
  for (size_t i = 0; i < args.size(); ++i) out += (i ? "|" : "") + args[i];
  return out;
}

// Builds a line for a row from its name and `count` arguments.
std::string LineFor(const CommandRow& row, int count) {
  std::string line = row.name;
  for (int i = 0; i < count; ++i) line += " a" + std::to_string(i);
  return line;
}

// Row 1 with count 3 becomes "alias a0 a1 a2" and must come back as "1:a0|a1|a2". The array is
// sized by kCommandCount: surplus counts do not compile, while a row added without one gets 0 and
// is tried with no arguments.
TEST(CommandGrammar, EveryRowParsesToItsIndexWithItsArgumentCount) {
  // Row -> arguments the grammar takes (the smallest accepted count).
  const int counts[kCommandCount] = {
      3, 3, 2, 2, 4, 3, 0, 0, 1, 2, 3, 2, 1, 2, 2, 1, 2, 1, 2, 0,  // 0-19
      2, 1, 2, 0, 2, 2, 1, 2, 2, 3, 1, 3, 3, 1, 2, 0, 3, 1, 3, 2,  // 20-39
      1, 4, 1, 2, 2, 2, 1, 0, 2, 0, 3, 3, 1, 3, 1, 3, 3, 1, 1, 1,  // 40-59
      3, 1, 1, 3, 0, 0, 1, 3, 1, 2, 1, 1, 0, 1, 2, 1, 3, 1, 1, 2,  // 60-79
      1, 1, 1, 1, 3};
  for (int i = 0; i < kCommandCount; ++i) {
    std::string line;
    if (i == 7) {
      line = "check";
    } else if (i == 42) {
      // The flags row has no name in the table, so LineFor would build only " a0".
      line = "set flags a0";
    } else {
      line = LineFor(CommandTable[i], counts[i]);
    }
    std::string expected = std::to_string(i) + ":";
    for (int a = 0; a < counts[i]; ++a) expected += (a ? "|a" : "a") + std::to_string(a);
    EXPECT_EQ(Parsed(line), expected) << "row " << i << ": " << line;
  }
}

// Keywords ignore case and some may be shortened ("sh ch"), yet "ex" and "show chi" fail. An
// unclosed quote stays part of its word. "show versions p more  words" keeps both blanks, because
// ParseCommandLine adds the unparsed tail as a single argument. Surplus words pass here, since
// only ExecuteCommand counts them.
TEST(CommandGrammar, EdgeCases) {
  struct Case {
    const char* line;
    const char* parsed;
  } cases[] = {
      {"", "-1:"},
      {"    ", "-1:"},
      {"exit", "19:"},
      {"QUIT", "35:"},
      {"ex", "invalid"},
      {"sh ch p r1 r2", "50:p|r1|r2"},
      {"show chi p r1 r2", "invalid"},
      {"show version p", "71:p"},
      {"show versoins p", "invalid"},
      {"show basefolders", "49:"},
      {"create group g d", "13:g|d"},
      {"delete file (p)d", "15:(p)d"},
      {"i folder p d", "24:p|d"},
      {"copyout version p;r d", "11:p;r|d"},
      {"check", "7:"},
      {"check view", "7:"},
      {"check all", "6:"},
      {"check foo", "invalid"},
      {"copy product p r", "invalid"},
      {"put fileattribute (p)d a the new value", "34:(p)d|a|the new value"},
      {"alias 'x y' p r", "1:x y|p|r"},
      {"alias 'x p r", "1:'x|p|r"},
      {"alias \"a \"\"b\"\"\" p r", "1:a \"b\"|p|r"},
      {"alias 'it''s' p r", "1:it's|p|r"},
      {"help me", "23:me"},
      {"delete2 product p r", "18:p|r"},
      {"delete product p", "17:p"},
      {"delete product p r extra  words", "17:p|r|extra|words"},
      {"show versions p more  words", "71:p|more  words"},
      {"update product p", "83:p"},
      {"update product p B r1", "83:p|B|r1"},
      {"release product p w r2 keeplock", "38:p|w|r2|keeplock"},
      {"show path", "65:"},
      {"show path x", "65:x"},
      {"SHOW VERSIONS p", "71:p"},
      {"showx versions p", "invalid"},
      {"add_global_doc p d f", "0:p|d|f"},
      {"add_global p d f", "invalid"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.line), c.parsed) << "line: " << c.line;
}

// A character outside Latin-1 is one character of a word, whatever bytes
// its escape's code holds: U+0420 ends in a blank, U+0409 in a TAB, U+0427
// in a single and U+0422 in a double quote, U+5C71 holds a backslash.
TEST(CommandGrammar, AnEscapeIsOneCharacterOfAWord) {
  // ESC is followed by the high and then the low byte of the code: 0x04 0x20 for U+0420.
  const std::string er = "\x1b\x04\x20";  // U+0420
  const std::string lje = "\x1b\x04\x09";  // U+0409
  const std::string che = "\x1b\x04\x27";  // U+0427
  const std::string te = "\x1b\x04\x22";  // U+0422
  const std::string shan = "\x1b\x5c\x71";  // U+5C71
  struct Case {
    std::string line;
    std::string parsed;
  } cases[] = {
      {"create product c places/" + er + "x", "13:c|places/" + er + "x"},
      {"create product c places/" + lje + er, "13:c|places/" + lje + er},
      {"create product c places/" + shan + che + te, "13:c|places/" + shan + che + te},
      {"create product c '" + che + " " + te + "''s'", "13:c|" + che + " " + te + "'s"},
      {"create product c \"" + te + che + "\"", "13:c|" + te + che},
      {"create product " + er + " " + er, "13:" + er + "|" + er},
      {"show versions " + er + " more " + er + "words", "71:" + er + "|more " + er + "words"},
  };
  // In the quoted cases the 0x27 inside che and the 0x22 inside te must not close the quote, while
  // a plain '' still becomes one quote.
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.line), c.parsed) << "line: " << c.line;
}

TEST(ExecuteCommand, InvalidLinesAreReportedWithTheFailingPosition) {
  ReportCapture capture;
  EXPECT_EQ(ExecuteCommand("show versoins p"), -1);
  ASSERT_EQ(capture.reports.size(), 2u);
  EXPECT_EQ(capture.reports[0].text, "kivrasto: Invalid command:");
  EXPECT_EQ(capture.reports[1].text, "show ??versoins p");
  EXPECT_EQ(capture.reports[1].level, MSG_ERROR);

  ReportCapture too_few;
  EXPECT_EQ(ExecuteCommand("copy product p r"), -1);
  ASSERT_EQ(too_few.reports.size(), 2u);
  EXPECT_EQ(too_few.reports[1].text, "copy product p r ??");
}

TEST(ExecuteCommand, ResultsAndSessionEnd) {
  ReportCapture capture;
  // Starts true so that the first check proves an empty line clears it, although no row is picked.
  bool ends = true;
  EXPECT_EQ(ExecuteCommand("", &ends), 0);
  EXPECT_FALSE(ends);
  EXPECT_EQ(ExecuteCommand("exit", &ends), -2);
  EXPECT_TRUE(ends);
  EXPECT_EQ(ExecuteCommand("QUIT", &ends), -2);
  EXPECT_TRUE(ends);
  // The flag is still true from QUIT, so this shows that a failed parse clears it too.
  EXPECT_EQ(ExecuteCommand("ex", &ends), -1);
  EXPECT_FALSE(ends);
  EXPECT_EQ(ExecuteCommand("set flags 7", &ends), 0);
  EXPECT_FALSE(ends);
  EXPECT_EQ(cmd_Flags(), 7);
  cmd_ResetFlagsForTests();
  capture.output.lines.clear();
  EXPECT_EQ(ExecuteCommand("help"), 0);
  EXPECT_EQ(capture.output.lines.size(), 85u);
  // Further words ask for the same list; other commands still refuse them.
  for (const char* line : {"help me", "HeLp release product"}) {
    capture.output.lines.clear();
    capture.reports.clear();
    EXPECT_EQ(ExecuteCommand(line), 0) << line;
    EXPECT_EQ(capture.output.lines.size(), 85u) << line;
    // The streamed reports[0] is evaluated only when the expectation fails, that is when there is
    // a report to read.
    EXPECT_TRUE(capture.reports.empty()) << line << ": " << capture.reports[0].text;
  }
  // The parse accepts q as a trailing argument; the refusal comes from the count against the row's
  // usage, before the handler runs.
  EXPECT_EQ(ExecuteCommand("show versions p q"), -1);
  ASSERT_FALSE(capture.reports.empty());
  EXPECT_EQ(capture.reports.back().text, "show versions: too many arguments: q");
}

TEST(ExecuteCommand, OverLongArgumentIsRefusedNotCut) {
  ReportCapture capture;
  const std::string name(301, 'n');
  EXPECT_EQ(ExecuteCommand("alias " + name + " p r"), -1);
  ASSERT_EQ(capture.reports.size(), 1u);
  // rfind from position 0 can match only at the start, so this compares a prefix and ignores the
  // shortened name after it.
  EXPECT_EQ(capture.reports[0].text.rfind("alias: argument too long (301 characters", 0), 0u)
      << capture.reports[0].text;
  // A long line whose arguments each fit is parsed whole.
  EXPECT_EQ(Parsed("alias " + std::string(300, 'x') + " p r"),
            "1:" + std::string(300, 'x') + "|p|r");
}

}  // namespace
