// Grammar reading, checks and the framed reports of the generator; the
// driver run as a program writes nothing for a broken grammar.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text/message.h"
#include "tools/tables/quismo.h"

// Runs grammar texts through reading, checking and table formatting, and compares the reports
// caught on the way, or the generated C text, with exact expectations. In-process tests mostly go
// through ReadAndCheck, which collects report lines in a Recorder, while Frame builds the expected
// form around the lines that differ. The driver tests instead start the generator as a child
// process in a temporary directory and look at its exit code and at whether the output file
// exists. That child gets this process's environment through environ, which POSIX leaves to the
// program to declare.
extern char** environ;

namespace {

// Copies each line into a string, as a view need not outlive the call. The level check sits here,
// so each test with a Recorder also proves that its reports go out as MSG_ERROR, even the merely
// informative TABEND one.
class Recorder : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override {
    lines.emplace_back(text);
    EXPECT_EQ(level, MSG_ERROR);
  }
  std::vector<std::string> lines;
};

// Must stay as long as the rule quismo_report draws.
const std::string kRule(39, '=');

// Adds five lines around the given ones: two before and three after. The line counts in the tests
// below rest on this, for instance 5 + 4 = 9 for a syntax error.
std::vector<std::string> Frame(std::vector<std::string> middle) {
  std::vector<std::string> lines = {kRule, " "};
  lines.insert(lines.end(), middle.begin(), middle.end());
  lines.insert(lines.end(), {" ", kRule, " "});
  return lines;
}

// Reads and checks a grammar; the reports made on the way.
std::vector<std::string> ReadAndCheck(const std::string& text, int& result, QuismoGrammar& grammar) {
  Recorder recorder;
  // Declared after the recorder, so it ends first and the catcher is never left pointing at a
  // destroyed object.
  CatcherScope scope(&recorder);
  result = quismo_read_grammar(grammar, text);
  // The check runs only on a grammar that was read, because a failed read has emptied the states.
  // The result alone does not tell which of the two steps failed.
  if (result == 0) result = quismo_check(grammar);
  return recorder.lines;
}

// The report holds the entire expected output, frame included, so an additional report fails the
// case too.
struct BrokenCase {
  const char* name;
  const char* grammar;
  std::vector<std::string> report;
};

TEST(QuismoGrammar, BrokenGrammarsGiveFramedReports) {
  // Errors found while reading show "Line n"; those from quismo_check do not, as it passes no line
  // number. The line after the quoted text is the caret or, without a position, a single blank.
  // For "STATE 1 20" parsing stops at index 6, which is position 7, so six spaces precede the
  // caret.
  const BrokenCase cases[] = {
      {"no TABBEGIN", "STATE A 20\nTRANS EOS PARSEEXIT 0 0\n", Frame({"E - TABBEGIN is missing"})},
      {"dangling next state", "TABBEGIN t\nSTATE A 20\nTRANS EOS nowhere 0 0\n",
       Frame({"NOWHERE", " ", "E - Referenced nextstate is missing"})},
      {"no state after '-'", "TABBEGIN t\nSTATE A 20\nTRANS EOS - 0 0\n",
       Frame({"-", " ", "E - Referenced nextstate is missing"})},
      {"dangling substate", "TABBEGIN t\nSTATE A 20\nTRANS SUBEXPR gone PARSEEXIT 0 0\n",
       Frame({"GONE", " ", "E - Referenced substate is missing"})},
      {"unreferenced state", "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\nSTATE B 21\nTRANS EOS A 0 0\n",
       Frame({"B", " ", "E  - Unreferenced state"})},
      {"unreferenced '-' state", "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\nSTATE - 21\nTRANS EOS A 0 0\n",
       Frame({"State nr: 2", " ", "E  - Unreferenced state"})},
      {"ASCII ab", "TABBEGIN t\nSTATE A 20\nTRANS ASCII ab PARSEEXIT 0 0\n",
       Frame({"Line 3", "ab", " ", "E - More than 1 character in ASCII trans"})},
      {"CONFSTR '", "TABBEGIN t\nSTATE A 20\nTRANS CONFSTR ' PARSEEXIT 0 0\n",
       Frame({"Line 3", "'", " ", "E - Start and stop character must be specified in CONFSTR trans"})},
      // A line that is no command; the caret stands under where it failed.
      {"illegal command", "TABBEGIN t\n  BEGIN x\n", Frame({"Line 2", "  BEGIN x", "  ^", "E - Illegal command"})},
      {"bad state name", "TABBEGIN t\nSTATE 1 20\n", Frame({"Line 2", "STATE 1 20", "      ^", "E - Error in state"})},
      {"bad error code", "TABBEGIN t\nSTATE A\n", Frame({"Line 2", "STATE A", "       ^", "E - Decimal or identifier expected"})},
      {"bad kind", "TABBEGIN t\nSTATE A 1\nTRANS WORD x\n", Frame({"Line 3", "TRANS WORD x", "      ^", "E - Error in trans"})},
      {"missing string", "TABBEGIN t\nSTATE A 1\nTRANS CHAR\n", Frame({"Line 3", "TRANS CHAR", "          ^"})},
      {"missing minimum", "TABBEGIN t\nSTATE A 1\nTRANS KEYWORD IF x\n",
       Frame({"Line 3", "TRANS KEYWORD IF x", "                 ^", "E - Decimal expected"})},
      {"missing substate", "TABBEGIN t\nSTATE A 1\nTRANS SUBEXPR 5\n",
       Frame({"Line 3", "TRANS SUBEXPR 5", "              ^", "E - Symbol expected"})},
      {"bad next", "TABBEGIN t\nSTATE A 1\nTRANS EOS 5 0 0\n",
       Frame({"Line 3", "TRANS EOS 5 0 0", "          ^", "E - Identifier or '-' expected"})},
      {"bad first action", "TABBEGIN t\nSTATE A 1\nTRANS EOS - ; 0\n",
       Frame({"Line 3", "TRANS EOS - ; 0", "            ^", "E - Decimal or identifier expected"})},
      {"missing second action", "TABBEGIN t\nSTATE A 1\nTRANS EOS - 0\n",
       Frame({"Line 3", "TRANS EOS - 0", "             ^", "E - Decimal or identifier expected"})},
      {"no table name", "TABBEGIN\n", Frame({"Line 1", "TABBEGIN", "        ^", "E - Symbol expected"})},
      {"TABBEGIN twice", "TABBEGIN t\nTABBEGIN u\n", Frame({"Line 2", "TABBEGIN u", " ", "E - TABBEGIN already declared"})},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    QuismoGrammar grammar;
    EXPECT_EQ(ReadAndCheck(c.grammar, result, grammar), c.report);
    EXPECT_EQ(result, -1);
  }
}

TEST(QuismoGrammar, OnlyTheFirstReadingErrorIsReportedButEveryCheckError) {
  int result = 0;
  QuismoGrammar grammar;
  std::vector<std::string> lines = ReadAndCheck("TABBEGIN t\nSTATE 1 1\nBOGUS\n", result, grammar);
  EXPECT_EQ(lines.size(), 9u);  // one frame
  EXPECT_TRUE(grammar.states.empty());  // released after an error
  lines = ReadAndCheck("TABBEGIN t\nSTATE A 1\nTRANS EOS X 0 0\nTRANS EOS Y 0 0\n", result, grammar);
  // Each missing state gives 5 + 3 lines: name, blank and message. The grammar object is reused
  // from the failed read above, which works because quismo_read_grammar resets it, error mark
  // included.
  EXPECT_EQ(lines.size(), 16u);  // two frames
}

TEST(QuismoGrammar, AHugeLineIsQuotedShortWithItsNumber) {
  int result = 0;
  QuismoGrammar grammar;
  // Over five million characters on one line.
  std::string huge(5 << 20, 'x');
  std::vector<std::string> lines = ReadAndCheck("TABBEGIN t\n\n" + huge + "\n", result, grammar);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "Line 3");
  EXPECT_EQ(lines[3], std::string(200, 'x') + "...");
  size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  // The sum covers the whole report, so neither the quoted text nor the caret line may grow with
  // the input.
  EXPECT_LT(total, 500u);
}

TEST(QuismoGrammar, SecondTabendInformsAndTablesAreStillMade) {
  int result = 0;
  QuismoGrammar grammar;
  // The first TABEND stands before the state, so this also shows that reading goes on after it.
  std::vector<std::string> lines =
      ReadAndCheck("TABBEGIN t\nTABEND\nSTATE A 1\nTRANS EOS PARSEEXIT 0 0\nTABEND\n", result, grammar);
  EXPECT_EQ(lines, Frame({"Line 5", "TABEND", " ", "I - TABEND already missing"}));
  EXPECT_EQ(result, 0);
  // Row 0 is PARSEEXIT, which is written without its name; the last 0 of the EOS row is the
  // reference to it.
  EXPECT_EQ(quismo_format_tables(grammar),
            "static parstrans_t _far trans1[] = {\n{EOS_TOK_C, 0, 0, \"\", 0, 0, 0}\n};\n"
            "static parsstate_t _far t[] = {\n{0, 0, NULL},\n{1, 1, trans1}\n};\n");
}

TEST(QuismoGrammar, DecodesCharacterCodes) {
  Recorder recorder;
  CatcherScope scope(&recorder);
  EXPECT_EQ(quismo_decode_codes("<9>"), "\t");
  EXPECT_EQ(quismo_decode_codes("a<32>b"), "a b");
  EXPECT_EQ(quismo_decode_codes("<321>"), "A");  // modulo 256
  EXPECT_EQ(quismo_decode_codes("a<"), "a<");
  // The end of the text closes a code as well as '>' does, without a report.
  EXPECT_EQ(quismo_decode_codes("<65"), "A");
  EXPECT_EQ(quismo_decode_codes("x<>y"), "x");   // character 0 ends the string
  // Has to stand before the next call, the first one here that reports something.
  EXPECT_TRUE(recorder.lines.empty());
  // The 'x' ends the code and is dropped; the '>' after it is then an ordinary character.
  EXPECT_EQ(quismo_decode_codes("<65x>"), "A>");
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"ERROR: Missing '>' in <122>"});
}

TEST(QuismoGrammar, ANameDeclaredTwiceStandsForItsFirstState) {
  // B is declared as states 2 and 4; both references go to state 2, so the
  // second B is left unreferenced.
  const char* text =
      "TABBEGIN t\nSTATE A 1\nTRANS SUBEXPR b B 0 0\nSTATE B 2\nTRANS EOS - 0 0\n"
      "STATE C 3\nTRANS EOS PARSEEXIT 0 0\nSTATE B 4\nTRANS EOS PARSEEXIT 0 0\n";
  int result = 0;
  QuismoGrammar grammar;
  EXPECT_EQ(ReadAndCheck(text, result, grammar), Frame({"B", " ", "E  - Unreferenced state"}));
  EXPECT_EQ(result, -1);
  // PARSEEXIT plus the four declared states. Unlike a failed read, a failed check keeps the
  // states, so the numbers it filled in can be inspected.
  ASSERT_EQ(grammar.states.size(), 5u);
  EXPECT_EQ(grammar.states[1].trans[0].next, 2);
  EXPECT_EQ(grammar.states[1].trans[0].substate, 2);
}

TEST(QuismoTables, RowsOfEveryKind) {
  const char* grammarText =
      "TABBEGIN rows\n"
      "STATE FIRST E_FIRST\n"
      "TRANS EOS - 0 0\n"
      "TRANS CHAR x - A_X 2\n"
      "STATE SECOND 2\n"
      "TRANS KEYWORD input 3 - 1 0\n"
      "TRANS ascii <200> parseexit 0 0\n"
      "TRANS CONFSTR '' PARSEEXIT 0 0\n"
      "TRANS CHAR a\"b<92>c<1> PARSEEXIT 0 0\n"
      "TRANS LOOKAHEAD first PARSEEXIT 0 0\n"
      "TRANS SUBEXPR Third - 0 0\n"
      "STATE THIRD 3\n"
      "TRANS todelim ,<32> PARSEEXIT 0 0\n"
      "STATE EMPTY 4\n";
  int result = 0;
  QuismoGrammar grammar;
  // EMPTY is reached by nothing.
  EXPECT_EQ(ReadAndCheck(grammarText, result, grammar).size(), 8u);
  ASSERT_EQ(result, -1);
  std::string fixed = grammarText;
  // Placed before "STATE EMPTY", the new line belongs to THIRD and becomes the second row of
  // trans3.
  fixed.insert(fixed.find("STATE EMPTY"), "TRANS LAMBDA EMPTY 0 0\n");
  EXPECT_TRUE(ReadAndCheck(fixed, result, grammar).empty());
  ASSERT_EQ(result, 0);
  // The rows show how each kind uses its fields. Byte 200 is written as a signed character, 200 -
  // 256 = -56, and the text field of an ASCII row stays empty. Code 92 is a backslash and comes
  // out doubled, while code 1 becomes the octal escape \001. EMPTY has no transitions, so its row
  // has a count of 0 and NULL instead of an array name.
  EXPECT_EQ(quismo_format_tables(grammar),
            "static parstrans_t _far trans1[] = {\n"
            "{EOS_TOK_C, 0, 0, \"\", 0, 0, 2},\n"
            "{CHAR_TOK_C, A_X, 2, \"x\", 0, 0, 2}\n"
            "};\n"
            "static parstrans_t _far trans2[] = {\n"
            "{KEYWORD_TOK_C, 1, 0, \"input\", 3, 0, 3},\n"
            "{ASCII_TOK_C, 0, 0, \"\", -56, 0, 0},\n"
            "{CONFSTR_TOK_C, 0, 0, \"''\", 0, 0, 0},\n"
            "{CHAR_TOK_C, 0, 0, \"a\\\"b\\\\c\\001\", 0, 0, 0},\n"
            "{LOOKAHEAD_TOK_C, 0, 0, \"\", 0, 1, 0},\n"
            "{SUBEXPR_TOK_C, 0, 0, \"\", 0, 3, 3}\n"
            "};\n"
            "static parstrans_t _far trans3[] = {\n"
            "{TODELIM_TOK_C, 0, 0, \", \", 0, 0, 0},\n"
            "{LAMBDA_TOK_C, 0, 0, \"\", 0, 0, 4}\n"
            "};\n"
            "static parsstate_t _far rows[] = {\n"
            "{0, 0, NULL},\n"
            "{E_FIRST, 2, trans1},\n"
            "{2, 6, trans2},\n"
            "{3, 2, trans3},\n"
            "{4, 0, NULL}\n"
            "};\n");
}

// Gives each test its own directory, removed with everything in it afterwards.
class QuismoDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp puts the final name in place
    // of the X characters.
    char pattern[] = "/tmp/quismo_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Returns the program's exit code. A failed start or an end by signal gives -1, so a crash
  // cannot pass for the expected exit code 1.
  int Generate(const std::string& grammarText, const std::string& output) {
    std::string input = dir_ + "/input.grm";
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the child opens it.
    std::ofstream(input) << grammarText;
    std::vector<std::string> words = {KV_QUISMO_GEN, input, output};
    std::vector<char*> argv;
    // The pointers refer to the strings in words, which must not change until the child has been
    // started. The closing null pointer marks the end of the list.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The driver's reports are expected; keep them out of the test log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is redirected in the child alone; this process keeps its own error output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // Waiting here means the caller looks for the output file only after the program has ended.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

TEST_F(QuismoDriver, BrokenGrammarWritesNothing) {
  // The first and last texts fail while being read, the two between them in quismo_check, so both
  // ways of failing are covered.
  const char* broken[] = {
      "STATE A 20\nTRANS EOS PARSEEXIT 0 0\n",
      "TABBEGIN t\nSTATE A 20\nTRANS EOS nowhere 0 0\n",
      "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\nSTATE B 21\nTRANS EOS A 0 0\n",
      "TABBEGIN t\nSTATE A 20\nTRANS ASCII ab PARSEEXIT 0 0\n",
  };
  for (const char* grammarText : broken) {
    SCOPED_TRACE(grammarText);
    std::string output = dir_ + "/out.inc";
    EXPECT_EQ(Generate(grammarText, output), 1);
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  // The counterpart: a valid grammar does produce a file under the same setup, so the missing
  // files above are due to the errors.
  std::string output = dir_ + "/good.inc";
  EXPECT_EQ(Generate("TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\n", output), 0);
  EXPECT_TRUE(std::filesystem::exists(output));
}

TEST_F(QuismoDriver, UnwritableOutputIsAFailure) {
  EXPECT_EQ(Generate("TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\n", dir_ + "/missing/dir/out.inc"), 1);
  Recorder recorder;
  CatcherScope scope(&recorder);
  QuismoGrammar grammar;
  // The check step is left out, as the write is meant to fail on the path, whatever the rows
  // contain.
  ASSERT_EQ(quismo_read_grammar(grammar, "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\n"), 0);
  EXPECT_EQ(quismo_write_tables(dir_ + "/missing/out.inc", grammar), -1);
  // The cause first (the replacement's own report), then what failed.
  ASSERT_EQ(recorder.lines.size(), 2u);
  EXPECT_NE(recorder.lines[0].find("No such file or directory"), std::string::npos) << recorder.lines[0];
  EXPECT_EQ(recorder.lines[1], "Cannot write the tables to " + dir_ + "/missing/out.inc");
  // The failed write must not create the missing directory either.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

}  // namespace
