// The option adapter over the tools' option grammars: which handler calls a
// command line makes, and what an option error reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"
#include "compiler/options/genpcqual.h"

namespace fensil {
#include "fensil_options.inc"
}
namespace porwick {
#include "porwick_options.inc"
}
namespace tolbun {
#include "tolbun_options.inc"
}
namespace quismo {
#include "quismo_options.inc"
}

namespace {

// One recorded HandleOption call, its fields in the order of the handler's parameters. The
// defaulted comparison covers all five, so comparing two vectors of calls checks their number,
// their order and each argument at once.
struct Call {
  int id;
  int value;
  std::string name;
  int kind;
  std::string text;
  bool operator==(const Call&) const = default;
};

// googletest prints a failed comparison through this operator, which it finds because it stands in
// Call's own namespace. Name and text are put in quotes so that a blank at either end, the
// difference between "p.txt" and "p.txt ", can be seen.
std::ostream& operator<<(std::ostream& out, const Call& call) {
  return out << "(" << call.id << ", " << call.value << ", \"" << call.name << "\", " << call.kind << ", \""
             << call.text << "\")";
}

// Keeps what the adapter hands over and stores nothing in the slots. The 14 slots reach the
// highest option id the tests expect, fensil's -r5 with id 14; the same store size serves the
// other tools.
class Recorder : public genpcqual {
 public:
  explicit Recorder(std::initializer_list<int> file_words = {}) : genpcqual(14, file_words) {}
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override {
    calls.push_back({id, value, name, kind, text});
    // The call is recorded before this decision, so the call that stops a parse is in the list
    // too. With stop_at left at 0 no option stops the parse, since options have ids from 1 and
    // definitions have -1.
    return id == stop_at ? -1 : 0;
  }
  std::vector<Call> calls;
  int stop_at = 0;
};

class Reports : public ReportCatcher {
 public:
  // The level goes in front of the text, so one string comparison checks both: "Invalid option" at
  // level 8 becomes "8 Invalid option".
  void Catch(std::string_view text, int level) override { lines.push_back(std::to_string(level) + " " + std::string(text)); }
  std::vector<std::string> lines;
};

struct ParseRun {
  int result;
  std::vector<Call> calls;
  std::vector<std::string> reports;
};

// Runs Parse with a new Recorder that has no file words, so a file name ends at a blank here. The
// catcher is declared before the scope that points to it and therefore outlives it; the results
// are copied out before either goes.
ParseRun ParseWith(std::span<parsstate_t> table, const std::string& command) {
  Reports reports;
  CatcherScope scope(&reports);
  Recorder options;
  int result = options.Parse(command, table);
  return {result, options.calls, reports.lines};
}

ParseRun Fensil(const std::string& command) { return ParseWith(fensil::fensil_options, command); }

// The counterpart of ParseWith for separate arguments. The file words must be given to the
// constructor, as ParseArguments has no parameter for them; an id left out has its text read by
// the grammar alone.
ParseRun ArgumentsWith(std::span<parsstate_t> table, std::initializer_list<int> file_words,
                       const std::vector<std::string>& arguments) {
  Reports reports;
  CatcherScope scope(&reports);
  Recorder options(file_words);
  int result = options.ParseArguments(arguments, table);
  return {result, options.calls, reports.lines};
}

// Brackets show where each argument ends, which a join with blanks would hide: one argument "a b"
// gives [a b], two give [a][b].
std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += "[" + argument + "]";
  return shown;
}

// The letters' values add up and case does not matter: "fe" is 16 + 8 = 24 and "FEWI" is 16 + 8 +
// 4 + 2 = 30. In "wa" the A overrides the 4 of W, and in "as" the S wins over the A.
TEST(ToolOptions, VerboseLettersGiveTheMask) {
  const std::pair<const char*, int> cases[] = {
      {"fe", 24}, {"FE", 24}, {"wa", 63}, {"as", 0}, {"s", 0}, {"x", 0}, {"", 0}, {"i", 2}, {"FEWI", 30},
  };
  for (const auto& [text, mask] : cases) EXPECT_EQ(genpcqual_VerboseMask(text), mask) << text;
}

TEST(ToolOptions, FensilOptionsBecomeOneCallEach) {
  // A value of 600 characters must arrive uncut.
  const std::string long_name(600, 'n');
  // Keywords may be shortened and take '=' or ':', with blanks around the '='. A keyword value
  // arrives as a number with an empty text (-dir=low gives 4), a quoted value without its quotes,
  // and a repeated option as one call per occurrence. Blank or empty text is a success without
  // calls.
  const struct {
    std::string command;
    std::vector<Call> calls;
  } cases[] = {
      {"x.doc", {{1, 0, "", 0, "x.doc"}}},
      {"-dir=low x.doc", {{11, 4, "", 0, ""}, {1, 0, "", 0, "x.doc"}}},
      {"-DIRECTION:ascii", {{11, 2, "", 0, ""}}},
      {"-dir = orva", {{11, 3, "", 0, ""}}},
      {"-r5", {{14, 0, "", 0, ""}}},
      {"-outp=a.pri -output=b.pri", {{2, 0, "", 0, "a.pri"}, {2, 0, "", 0, "b.pri"}}},
      {"-begincomment='<!-- x' -endc=\"-->\" -endcomment:;",
       {{9, 0, "", 0, "<!-- x"}, {10, 0, "", 0, "-->"}, {10, 0, "", 0, ";"}}},
      {"-definefile=defs.txt -definef=other", {{6, 0, "", 0, "defs.txt"}, {6, 0, "", 0, "other"}}},
      {"-verbose=fe -silent -noopt", {{8, 0, "", 0, "fe"}, {13, 0, "", 0, ""}, {7, 0, "", 0, ""}}},
      {"   ", {}},
      {"", {}},
      {"-xtr=" + long_name, {{3, 0, "", 0, long_name}}},
  };
  for (const auto& c : cases) {
    ParseRun run = Fensil(c.command);
    EXPECT_EQ(run.result, 0) << c.command;
    EXPECT_EQ(run.calls, c.calls) << c.command;
    EXPECT_TRUE(run.reports.empty()) << c.command;
  }
}

TEST(ToolOptions, DefinitionsAreHandedOverOneByOne) {
  // The three value kinds side by side: a string and a decimal hand over their text, while TRUE is
  // told by its kind alone and leaves the text empty. The decimal stays text, "3", and the value
  // argument remains 0.
  ParseRun three = Fensil("-define=(LANG=en, FINAL=TRUE, LEVEL=3)");
  EXPECT_EQ(three.result, 0);
  EXPECT_EQ(three.calls, (std::vector<Call>{{-1, 0, "LANG", 4, "en"},
                                            {-1, 0, "FINAL", 1, ""},
                                            {-1, 0, "LEVEL", 3, "3"}}));

  std::string command = "x.doc -def:(";
  std::vector<Call> expected = {{1, 0, "", 0, "x.doc"}};
  // The remainder by 4 picks the form of the value and the remainder by 2 what follows it, so the
  // list begins N0='a b' N1:false,, N2=-17 N3="q",, and ends with a doubled comma before the
  // bracket. Blanks, commas and empty places must all separate without making a call of their own.
  for (int i = 0; i < 12; ++i) {
    std::string name = "N" + std::to_string(i);
    switch (i % 4) {
      case 0: command += name + "='a b'"; expected.push_back({-1, 0, name, 4, "a b"}); break;
      case 1: command += name + ":false"; expected.push_back({-1, 0, name, 2, ""}); break;
      case 2: command += name + "=-17"; expected.push_back({-1, 0, name, 3, "-17"}); break;
      case 3: command += name + "=\"q\""; expected.push_back({-1, 0, name, 4, "q"}); break;
    }
    command += i % 2 ? ",, " : " ";
  }
  command += ") -silent";
  // An option after the closing bracket must get its own id again, not the -1 of the list.
  expected.push_back({13, 0, "", 0, ""});
  ParseRun twelve = Fensil(command);
  EXPECT_EQ(twelve.result, 0) << twelve.reports.size();
  EXPECT_EQ(twelve.calls, expected);
}

TEST(ToolOptions, OptionErrorsReportTheirTextAndTheMarkedLine) {
  const struct {
    const char* command;
    int code;
    std::vector<std::string> reports;
  } cases[] = {
      {"-r", 20, {"8 Invalid option", "8 -?" "?r"}},
      {"x -nosuch", 20, {"8 Invalid option", "8 x -??nosuch"}},
      {"-dir=sideways", 20, {"8 Invalid option", "8 -dir=??sideways"}},
      {"-define(A=1)", 20, {"8 Invalid option", "8 -define?" "?(A=1)"}},
      {"-define=(A=!)", 20, {"8 Invalid option", "8 -define=(A=?" "?!)"}},
      {"-output=", 22, {"8 Invalid file specification", "8 -output= ??"}},
      {"-format x.fmt", 28, {"8 '=' expected", "8 -format ??x.fmt"}},
      {"-define=(A 1)", 28, {"8 '=' expected", "8 -define=(A ??1)"}},
  };
  // The calls made before the failure are not compared here, such as the one for the file word in
  // "x -nosuch".
  for (const auto& c : cases) {
    ParseRun run = Fensil(c.command);
    EXPECT_EQ(run.result, c.code) << c.command;
    EXPECT_EQ(run.reports, c.reports) << c.command;
  }
}

// No command in the table above ends with these codes, so the reporting function is called
// directly; 99 shows the text for a code it does not know.
TEST(ToolOptions, ErrorCodesWithoutATextOfTheirOwn) {
  Reports reports;
  CatcherScope scope(&reports);
  genpcqual_ErrorMessage(24);
  genpcqual_ErrorMessage(26);
  genpcqual_ErrorMessage(99);
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"8 Integer expected", "8 Invalid string",
                                                     "8 genpcqual: Unknown error code"}));
}

TEST(ToolOptions, ANonZeroHandlerResultStopsTheParse) {
  Reports reports;
  CatcherScope scope(&reports);
  Recorder options;
  // The file word "a" passes with id 1, -output=b is refused with id 2, and -silent must not be
  // reached: two calls, and the handler's -1 comes back as the result of Parse.
  options.stop_at = 2;
  EXPECT_EQ(options.Parse("a -output=b -silent", fensil::fensil_options), -1);
  EXPECT_EQ(options.calls.size(), 2u);
}

// Ids and spellings belong to each grammar. Id 1 is the positional word in porwick and quismo but
// -make in tolbun, where a bare word fails with 20. The ':' that fensil takes gives 28 in
// porwick's -lev:comp and quismo's -output:g.cc. A porwick keyword such as -add gets its own call,
// and so does each word after it.
TEST(ToolOptions, TheOtherToolsGrammars) {
  const struct {
    std::span<parsstate_t> table;
    const char* command;
    int result;
    std::vector<Call> calls;
  } cases[] = {
      {porwick::porwick_options, "-add a: b:", 0, {{4, 0, "", 0, ""}, {1, 0, "", 0, "a:"}, {1, 0, "", 0, "b:"}}},
      {porwick::porwick_options, "-level=proj -delete x:", 0, {{3, 2, "", 0, ""}, {5, 0, "", 0, ""}, {1, 0, "", 0, "x:"}}},
      {porwick::porwick_options, "-lev:comp", 28, {}},
      {porwick::porwick_options, "-del x:", 20, {}},
      {tolbun::tolbun_options, "-make=Xakefile. -out=Makefile. -verb=a", 0,
       {{1, 0, "", 0, "Xakefile."}, {2, 0, "", 0, "Makefile."}, {3, 0, "", 0, "a"}}},
      {tolbun::tolbun_options, "Xakefile.", 20, {}},
      {tolbun::tolbun_options, "-output=", 22, {}},
      {quismo::quismo_options, "g.grm -type=cxx -out=g.cc -verb=s", 0,
       {{1, 0, "", 0, "g.grm"}, {3, 1, "", 0, ""}, {2, 0, "", 0, "g.cc"}, {4, 0, "", 0, "s"}}},
      {quismo::quismo_options, "-output:g.cc", 28, {}},
  };
  for (const auto& c : cases) {
    ParseRun run = ParseWith(c.table, c.command);
    EXPECT_EQ(run.result, c.result) << c.command;
    EXPECT_EQ(run.calls, c.calls) << c.command;
  }
}

// Each file word is one argument whatever it holds: every character the
// option grammars read apart (a blank inside or at an end, '=', ':', '(',
// ')', ',', quotes, a '-' starting a word, a TAB) stays in the name, for
// the positional file and each file option of each tool, its value in the
// option's argument or in the next one, among other options.
TEST(ToolOptions, AFileWordIsItsWholeArgument) {
  // Names such as "a -silent.txt" and "x -output=y" hold what would be an option if the name were
  // split at its blank; "p.txt " and "p.txt  " fail if blanks at the end are trimmed or merged.
  const std::vector<std::string> names = {
      "a b.txt", "p.txt ", "a=b.txt", "a:b.txt", "(x).txt", "a,b)", "\"q\".txt", "'q'.txt",
      "a -silent.txt", "x -output=y", "a\tb", "-(a=1,", "p.txt  ", " lead.txt",
  };
  const struct {
    const char* tool;
    std::span<parsstate_t> table;
    std::initializer_list<int> file_words;
    std::vector<std::pair<int, std::string>> options;  // id and its keyword with its '=' or ':'; "" positional
    // The options around the file word give a fixed number of calls. For fensil these are -silent,
    // -dir and the two definitions, which with the file make 5; for the other tools one before and
    // one after, which make 3. None of them has a file word's id.
    std::vector<std::string> before;
    std::vector<std::string> after;
  } tools[] = {
      {"fensil", fensil::fensil_options, {1, 2, 3, 4, 6, 12},
       {{1, ""}, {2, "-output="}, {3, "-xtrfile:"}, {4, "-format="}, {6, "-definefile="}, {12, "-ref:"}},
       {"-silent"}, {"-dir=low", "-define=(a=1,", "b=2)"}},
      {"quismo", quismo::quismo_options, {1, 2}, {{1, ""}, {2, "-output="}}, {"-type=cxx"}, {"-verbose=a"}},
      {"tolbun", tolbun::tolbun_options, {1, 2}, {{1, "-makefile="}, {2, "-out="}}, {"-verbose=s"}, {"-verb=a"}},
  };
  for (const auto& tool : tools) {
    for (const auto& [id, keyword] : tool.options) {
      for (const std::string& name : names) {
        // A word starting with '-' is an option, whatever follows.
        if (keyword.empty() && name.starts_with("-")) continue;
        std::vector<std::vector<std::string>> spellings = {{keyword + name}};
        // The second spelling puts the value into the next argument: "-output=" and then "a
        // b.txt". There even "-(a=1," is a value, because the option before it still waits for
        // one.
        if (!keyword.empty()) spellings.push_back({keyword, name});
        for (const std::vector<std::string>& spelt : spellings) {
          std::vector<std::string> arguments = tool.before;
          arguments.insert(arguments.end(), spelt.begin(), spelt.end());
          arguments.insert(arguments.end(), tool.after.begin(), tool.after.end());
          ParseRun run = ArgumentsWith(tool.table, tool.file_words, arguments);
          const std::string shown = std::string(tool.tool) + " " + Shown(arguments);
          EXPECT_EQ(run.result, 0) << shown;
          EXPECT_TRUE(run.reports.empty()) << shown << ": " << (run.reports.empty() ? "" : run.reports.back());
          // Collecting by id and comparing with a list of one name catches a wrong text, a missing
          // call and a name split into two calls alike.
          std::vector<std::string> taken;
          for (const Call& call : run.calls)
            if (call.id == id) taken.push_back(call.text);
          EXPECT_EQ(taken, std::vector<std::string>{name}) << shown;
          // The options around it are read as they are without it.
          EXPECT_EQ(run.calls.size(), tool.tool == std::string("fensil") ? 5u : 3u) << shown;
        }
      }
    }
  }
}

// Where a file word starts in an argument that holds more: blanks that
// open the argument or follow the option's '=' are the name's; those after
// another option only separate. The other options still parse joined, also
// spread over arguments, and a value the grammar reads as a quoted text is
// no file word.
TEST(ToolOptions, OptionTextsStillSpreadOverArguments) {
  // The value may start in a later argument than its keyword, and the blank of " o" is kept in
  // each spelling. Ids 9 and 10 are not among the file words, so their quoted texts lose the
  // quotes. Empty and blank arguments around "x.txt" make no call and add nothing to the name.
  const struct {
    std::vector<std::string> arguments;
    std::vector<Call> calls;
  } cases[] = {
      {{"-silent x y.txt"}, {{13, 0, "", 0, ""}, {1, 0, "", 0, "x y.txt"}}},
      {{"-output= o"}, {{2, 0, "", 0, " o"}}},
      {{"-output", "=", " o"}, {{2, 0, "", 0, " o"}}},
      {{"x.txt", "-define=(a=1,", "b=2)"}, {{1, 0, "", 0, "x.txt"}, {-1, 0, "a", 3, "1"}, {-1, 0, "b", 3, "2"}}},
      {{"-define=(a=1, b=\"x y\")", "x.txt"}, {{-1, 0, "a", 3, "1"}, {-1, 0, "b", 4, "x y"}, {1, 0, "", 0, "x.txt"}}},
      {{"-begincomment='<!-- a'", "-endc=\"b c\""}, {{9, 0, "", 0, "<!-- a"}, {10, 0, "", 0, "b c"}}},
      {{"", " ", "x.txt", ""}, {{1, 0, "", 0, "x.txt"}}},
  };
  for (const auto& c : cases) {
    ParseRun run = ArgumentsWith(fensil::fensil_options, {1, 2, 3, 4, 6, 12}, c.arguments);
    EXPECT_EQ(run.result, 0) << Shown(c.arguments);
    EXPECT_EQ(run.calls, c.calls) << Shown(c.arguments);
  }
  // An error marks the arguments as joined with blanks.
  ParseRun failed = ArgumentsWith(fensil::fensil_options, {1, 2}, {"a b.txt", "-dir=up"});
  // The first argument was taken whole although it holds a blank, and the failure in the second is
  // still marked at its place in the joined text, before "up".
  EXPECT_EQ(failed.result, 20);
  EXPECT_EQ(failed.reports, (std::vector<std::string>{"8 Invalid option", "8 a b.txt -dir=??up"}));
}

// The slots are filled directly, without a parse. A text that was not stored reads as empty, and
// the second text for id 2 replaces the first.
TEST(ToolOptions, SlotsKeepTheirTexts) {
  Recorder options;
  EXPECT_EQ(options.GetOptionString(2), "");
  options.SetOptionString(2, "first");
  options.SetOptionString(2, "second");
  EXPECT_EQ(options.GetOptionString(2), "second");
  EXPECT_TRUE(options.Slot(2).given);
  // The store has ids 1 to 14, so 99 lies outside it and must read as an option that was not
  // given.
  EXPECT_EQ(options.GetOptionString(99), "");
  options.Slot(99).flag = 1;  // outside the store: nothing is kept
  EXPECT_EQ(options.Slot(99).flag, 0);
}

}  // namespace
