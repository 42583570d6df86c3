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

struct Call {
  int id;
  int value;
  std::string name;
  int kind;
  std::string text;
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call) {
  return out << "(" << call.id << ", " << call.value << ", \"" << call.name << "\", " << call.kind << ", \""
             << call.text << "\")";
}

class Recorder : public genpcqual {
 public:
  Recorder() : genpcqual(14) {}
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override {
    calls.push_back({id, value, name, kind, text});
    return id == stop_at ? -1 : 0;
  }
  std::vector<Call> calls;
  int stop_at = 0;
};

class Reports : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override { lines.push_back(std::to_string(level) + " " + std::string(text)); }
  std::vector<std::string> lines;
};

struct ParseRun {
  int result;
  std::vector<Call> calls;
  std::vector<std::string> reports;
};

ParseRun ParseWith(std::span<parsstate_t> table, const std::string& command) {
  Reports reports;
  CatcherScope scope(&reports);
  Recorder options;
  int result = options.Parse(command, table);
  return {result, options.calls, reports.lines};
}

ParseRun Fensil(const std::string& command) { return ParseWith(fensil::fensil_options, command); }

TEST(ToolOptions, VerboseLettersGiveTheMask) {
  const std::pair<const char*, int> cases[] = {
      {"fe", 24}, {"FE", 24}, {"wa", 63}, {"as", 0}, {"s", 0}, {"x", 0}, {"", 0}, {"i", 2}, {"FEWI", 30},
  };
  for (const auto& [text, mask] : cases) EXPECT_EQ(genpcqual_VerboseMask(text), mask) << text;
}

TEST(ToolOptions, FensilOptionsBecomeOneCallEach) {
  const std::string long_name(600, 'n');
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
  ParseRun three = Fensil("-define=(LANG=en, FINAL=TRUE, LEVEL=3)");
  EXPECT_EQ(three.result, 0);
  EXPECT_EQ(three.calls, (std::vector<Call>{{-1, 0, "LANG", 4, "en"},
                                            {-1, 0, "FINAL", 1, ""},
                                            {-1, 0, "LEVEL", 3, "3"}}));

  std::string command = "x.doc -def:(";
  std::vector<Call> expected = {{1, 0, "", 0, "x.doc"}};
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
  for (const auto& c : cases) {
    ParseRun run = Fensil(c.command);
    EXPECT_EQ(run.result, c.code) << c.command;
    EXPECT_EQ(run.reports, c.reports) << c.command;
  }
}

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
  options.stop_at = 2;
  EXPECT_EQ(options.Parse("a -output=b -silent", fensil::fensil_options), -1);
  EXPECT_EQ(options.calls.size(), 2u);
}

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

TEST(ToolOptions, SlotsKeepTheirTexts) {
  Recorder options;
  EXPECT_EQ(options.GetOptionString(2), "");
  options.SetOptionString(2, "first");
  options.SetOptionString(2, "second");
  EXPECT_EQ(options.GetOptionString(2), "second");
  EXPECT_TRUE(options.Slot(2).given);
  EXPECT_EQ(options.GetOptionString(99), "");
  options.Slot(99).flag = 1;  // outside the store: nothing is kept
  EXPECT_EQ(options.Slot(99).flag, 0);
}

}  // namespace
