// The argument list: command-line words, x-options, pattern matching and
// the marked text of a failed match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"
#include "script/host/argument_list.h"

namespace {

// Collects reports and result lines while alive.
class Captured : public ReportCatcher {
 public:
  Captured() : reports_(this), output_(this) {}
  void Catch(std::string_view text, int level) override {
    lines.push_back(std::to_string(level) + ":" + std::string(text));
  }
  std::vector<std::string> lines;

 private:
  CatcherScope reports_;
  OutputCatcherScope output_;
};

// The words as parsed, unquoted.
std::string Words(const ArgumentList& list) {
  std::string out;
  for (const ArgumentItem& item : list.Items()) {
    if (!out.empty()) out += '|';
    if (item.kind == ArgumentKind::Qualifier) {
      out += "-" + item.text;
      if (!item.value.empty()) out += "=" + item.value;
    } else {
      out += item.text;
    }
  }
  return out;
}

TEST(ArgumentListTest, CommandLineWords) {
  struct Case {
    const char* line;
    const char* words;
  };
  const Case cases[] = {
      {"copy a b", "copy|a|b"},
      {"copy a -f b", "copy|a|-f=b"},
      {"-a=1 'b c'", "-a=1|b c"},
      {"-a:1 -b -c", "-a=1|-b|-c"},
      {"x \"say \"\"hi\"\"\" y", "x|say \"hi\"|y"},
      {"-5 - -_x", "-5|-|-_x"},
      {"  spaced   out  ", "spaced|out"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ArgumentList list;
    ASSERT_EQ(list.Parse(c.line, false), 0) << c.line;
    EXPECT_EQ(Words(list), c.words) << c.line;
  }
}

// A quote that is never closed opens no quoted text: the word is read up to
// the next blank as it stands, so the line reaches whoever runs it.
TEST(ArgumentListTest, UnclosedQuoteIsPartOfABareWord) {
  Captured captured;
  ArgumentList list;
  EXPECT_EQ(list.Parse("alias 'x p r -q=\"v", false), 0);
  EXPECT_TRUE(captured.lines.empty());
  EXPECT_EQ(Words(list), "alias|'x|p|r|-q=\"v");
}

TEST(ArgumentListTest, ProgramOptionsAndTheirMinimumAbbreviations) {
  struct Case {
    const char* keyword;
    const char* option;  // "" when the keyword is no option
  };
  const Case cases[] = {
      {"xprog", "xprogram"},  {"xpro", ""},           {"xprom", "xprompt"},    {"xs", ""},
      {"xsem", "xsemcheck"},  {"xsvx", "xsvx"},        {"XSTACK", "xstackdump"}, {"xstac", ""},
      {"xpaned", "xpanedwindowstyle"}, {"xclien", "xclient"}, {"xuser", "xuser"}, {"xrefresht", "xrefreshtimer"},
      {"xfontsize", "xfontsize"}, {"xfontsizes", ""},
  };
  ProgramArgumentList list;
  for (const Case& c : cases) {
    std::string full;
    EXPECT_EQ(list.MatchOption(c.keyword, full), c.option[0] != '\0' ? 1 : 0) << c.keyword;
    EXPECT_EQ(full, c.option) << c.keyword;
  }
}

TEST(ArgumentListTest, OptionsLeaveTheCommandAndKeepTheirValues) {
  ProgramArgumentList list;
  ASSERT_EQ(list.Parse("-xprompt=P show products -xsem -xpro", true), 0);
  EXPECT_EQ(list.ToText(false), "show products -xpro");
  EXPECT_EQ(list.GetOptionValue("xprompt"), "P");
  EXPECT_EQ(list.HasOption("xsemcheck"), 1);
  EXPECT_EQ(list.GetOptionValue("xsemcheck"), "");
  // The grammar gives a keyword followed by a blank the next word as value.
  ASSERT_EQ(list.Parse("-xprompt show products", true), 0);
  EXPECT_EQ(list.GetOptionValue("xprompt"), "show");
  EXPECT_EQ(list.ToText(false), "products");
  // A later occurrence replaces the value.
  ASSERT_EQ(list.Parse("-xprompt=A -xprompt=B", true), 0);
  EXPECT_EQ(list.GetOptionValue("xprompt"), "B");
  // Without recognition an option keyword stays a qualifier.
  ASSERT_EQ(list.Parse("-xprompt=C x", false), 0);
  EXPECT_EQ(Words(list), "-xprompt=C|x");
}

TEST(ArgumentListTest, PatternMatches) {
  struct Case {
    const char* pattern;
    const char* line;
    int matched;
    const char* marked;  // ToText with marker afterwards
  };
  const Case cases[] = {
      {"copy <from> <to> [-force]", "copy a b", 1, "copy a b"},
      {"copy <from> <to> [-force]", "copy a b -f", 1, "copy a b -f"},
      {"copy <from> <to> [-force]", "copy a -f b", 0, "copy a ?" "?-f=b"},
      {"copy [-force=<v>] <from>", "copy -f a", 0, "copy -f=a?" "?"},
      {"show [-version=<v>]", "sh -vers=2", 1, "sh -vers=2"},
      {"show [-version=<v>]", "sh -version", 0, "sh ?" "?-version"},
      {"go -all", "go -all=3", 0, "go ?" "?-all=3"},
      {"<a>", "", 0, "??"},
      {"<a>", "x y", 0, "x ??y"},
      {"copy", "cop", 1, "cop"},
      {"copy", "copyx", 0, "??copyx"},
  };
  for (const Case& c : cases) {
    Captured quiet;
    ArgumentList list;
    ASSERT_EQ(list.Parse(c.line, false), 0);
    EXPECT_EQ(list.MatchPattern(c.pattern), c.matched) << c.pattern << " / " << c.line;
    EXPECT_EQ(list.ToText(true), c.marked) << c.pattern << " / " << c.line;
  }
}

TEST(ArgumentListTest, MatchedValuesAndQualifiers) {
  ArgumentList list;
  ASSERT_EQ(list.Parse("copy a b -f", false), 0);
  ASSERT_EQ(list.MatchPattern("copy <from> <to> [-force]"), 1);
  EXPECT_EQ(list.GetMatched("from"), "a");
  EXPECT_EQ(list.GetMatched("TO"), "b");
  EXPECT_EQ(list.HasMatched("force"), 1);
  EXPECT_EQ(list.ErrorIndex(), -1);

  ASSERT_EQ(list.Parse("copy a b", false), 0);
  ASSERT_EQ(list.MatchPattern("copy <from> <to> [-force]"), 1);
  EXPECT_EQ(list.HasMatched("force"), 0);

  ASSERT_EQ(list.Parse("sh -vers=2", false), 0);
  ASSERT_EQ(list.MatchPattern("show [-version=<v>]"), 1);
  EXPECT_EQ(list.GetMatched("v"), "2");
}

TEST(ArgumentListTest, KeywordAfterQualifierIsPrinted) {
  Captured captured;
  ArgumentList list;
  ASSERT_EQ(list.Parse("copy -f=x a", false), 0);
  EXPECT_EQ(list.MatchPattern("copy [-force=<v>] <from>"), 0);
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0], "2:Keyword after qualifier");
}

TEST(ArgumentListTest, ErrorIndexKeepsTheFurthestFailure) {
  ArgumentList list;
  ASSERT_EQ(list.Parse("a b c", false), 0);
  EXPECT_EQ(list.MatchPattern("a b x"), 0);
  EXPECT_EQ(list.ErrorIndex(), 2);
  EXPECT_EQ(list.MatchPattern("x"), 0);
  EXPECT_EQ(list.ErrorIndex(), 2);
  EXPECT_EQ(list.MatchPattern("a b c"), 1);
  EXPECT_EQ(list.ErrorIndex(), -1);
}

TEST(ArgumentListTest, TextOfTheWordsReadsBackAsTheSameWords) {
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"-a=1 'b c'", "-a=1 'b c'"},
      {"x '' \"it's here\" -q='v w'", "x '' \"it's here\" -q='v w'"},
      {"'\"quoted\"'", "'\"quoted\"'"},
      {"plain it's", "plain it's"},
      // A quote never closed is part of a bare word.
      {"alias 'x p r", "alias 'x p r"},
      {"show \"a b", "show \"a b"},
  };
  for (const Case& c : cases) {
    ArgumentList list;
    ASSERT_EQ(list.Parse(c.line, false), 0) << c.line;
    std::string text = list.ToText(false);
    EXPECT_EQ(text, c.text) << c.line;
    std::string words = Words(list);
    ASSERT_EQ(list.Parse(text, false), 0) << text;
    EXPECT_EQ(Words(list), words) << text;
  }
}

// The text a script gets back for a line (ArgGetArgv) is its words' text
// form, whether the line already reads that way or not, before and after
// the words are looked at, and when a line follows another.
TEST(ArgumentListTest, TextOfALineIsItsWordsTextForm) {
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"copy a b", "copy a b"},
      {"x -5 - -- a\"b it's", "x -5 - -- a\"b it's"},
      {"10:02:03 host7 GET /d/12.txt 200 5120", "10:02:03 host7 GET /d/12.txt 200 5120"},
      {"copy  a b ", "copy a b"},
      {" copy a", "copy a"},
      {"copy\ta", "copy a"},
      {"-a:1 b", "-a=1 b"},
      {"x -f b", "x -f=b"},
      {"x -flag", "x -flag"},
      {"say \"hi there\"", "say 'hi there'"},
      {"say 'q'", "say q"},
      {"say ''", "say ''"},
      {"'a", "'a"},
      {"", ""},
  };
  ArgumentList list;
  for (const Case& c : cases) {
    ASSERT_EQ(list.Parse(c.line, false), 0) << c.line;
    EXPECT_EQ(list.ToText(false), c.text) << c.line;
    EXPECT_EQ(list.ToText(true), c.text) << c.line;
    const std::string words = Words(list);
    EXPECT_EQ(list.ToText(false), c.text) << c.line;
    ASSERT_EQ(list.Parse(c.text, false), 0) << c.text;
    EXPECT_EQ(Words(list), words) << c.text;
  }
  // A blank anywhere in a long word ends it, wherever it falls in the
  // bytes read eight at a time; a byte above the blanks does not.
  for (std::size_t at = 1; at <= 17; ++at) {
    const std::string head = "w" + std::string(at - 1, 'a');
    const std::string tail = "bcdefghijklmnopq";
    for (const char* blank : {" ", "  ", "\t", "\r", "\n"}) {
      const std::string line = head + blank + tail;
      ASSERT_EQ(list.Parse(line, false), 0) << at;
      EXPECT_EQ(list.ToText(false), head + " " + tail) << at << " " << static_cast<int>(blank[0]);
    }
    const std::string line = head + "\x01\xE9" + tail + " x";
    ASSERT_EQ(list.Parse(line, false), 0) << at;
    EXPECT_EQ(list.ToText(false), line) << at;
  }
  // A failed match marks the text where it failed, also for a line that
  // is its own text form; a new line forgets the mark.
  ASSERT_EQ(list.Parse("copy a b", false), 0);
  EXPECT_EQ(list.MatchPattern("copy <from>"), 0);
  EXPECT_EQ(list.ToText(true), "copy a ??b");
  EXPECT_EQ(list.ToText(false), "copy a b");
  ASSERT_EQ(list.Parse("show  x", false), 0);
  EXPECT_EQ(list.ToText(true), "show x");
  EXPECT_EQ(list.MatchPattern("show <what>"), 1);
  EXPECT_EQ(list.GetMatched("what"), "x");
}

// A character outside Latin-1 is one character of a word, whatever bytes
// its escape's code holds (U+0420 ends in a blank, U+0409 in a TAB, U+0427
// in a single and U+0422 in a double quote): the words,
// their text form and the joined program arguments keep it whole.
TEST(ArgumentListTest, AnEscapeIsOneCharacterOfAWord) {
  const std::string er = "\x1b\x04\x20";
  const std::string lje = "\x1b\x04\x09";
  const std::string che = "\x1b\x04\x27";
  const std::string te = "\x1b\x04\x22";
  struct Case {
    std::string line;
    std::string words;
    std::string text;
  };
  const Case cases[] = {
      {"create product c places/" + er + "x", "create|product|c|places/" + er + "x",
       "create product c places/" + er + "x"},
      {er + lje + " " + che + te, er + lje + "|" + che + te, er + lje + " " + che + te},
      {"'" + che + " x' -q=" + er, che + " x|-q=" + er, "'" + che + " x' -q=" + er},
      {"\"a" + te + "b c\"", "a" + te + "b c", "'a" + te + "b c'"},
  };
  ArgumentList list;
  for (const Case& c : cases) {
    ASSERT_EQ(list.Parse(c.line, false), 0) << c.line;
    EXPECT_EQ(list.ToText(false), c.text) << c.line;
    EXPECT_EQ(Words(list), c.words) << c.line;
  }
  // A pattern's placeholder may follow a word with an escape.
  ASSERT_EQ(list.Parse("copy " + er + " b", false), 0);
  EXPECT_EQ(list.MatchPattern("copy <from> <to>"), 1);
  EXPECT_EQ(list.GetMatched("from"), er);
  // Program arguments holding such characters arrive as the same words.
  const std::vector<std::string> words = {"create", "product", "c", "places/" + er + "x", che + " " + te,
                                          "-xprompt=" + er};
  ProgramArgumentList program;
  ASSERT_EQ(program.Parse(util_JoinArguments(words), true), 0);
  EXPECT_EQ(Words(program), "create|product|c|places/" + er + "x|" + che + " " + te);
  EXPECT_EQ(program.GetOptionValue("xprompt"), er);
}

TEST(ArgumentListTest, JoinedArgumentsReadBackAsTheSameWords) {
  std::vector<std::string> words = {"create", "product", "my prod", "it's", "-xprompt=K% >", "say \"x\"", "",
                                    "x\ny.txt", "a\rb", "'q"};
  std::string line = util_JoinArguments(words);
  ProgramArgumentList list;
  ASSERT_EQ(list.Parse(line, true), 0) << line;
  EXPECT_EQ(Words(list), "create|product|my prod|it's|say \"x\"||x\ny.txt|a\rb|'q") << line;
  EXPECT_EQ(list.GetOptionValue("xprompt"), "K% >");
  // A word quoted for the command language itself keeps its quoting.
  ASSERT_EQ(list.Parse(util_JoinArguments({"w", "'r 1'", "''", "-xprompt='a b'"}), true), 0);
  EXPECT_EQ(Words(list), "w|r 1|");
  EXPECT_EQ(list.GetOptionValue("xprompt"), "a b");
  // No limit but the system's own: a long joined line arrives whole.
  std::vector<std::string> many(2000, "word");
  ASSERT_EQ(list.Parse(util_JoinArguments(many), false), 0);
  EXPECT_EQ(list.Items().size(), 2000u);
}

}  // namespace
