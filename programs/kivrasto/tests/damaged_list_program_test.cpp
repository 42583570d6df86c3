// A damaged version list is named by every reader that meets it, the
// commands and the object model of a console script alike, with the line
// to mend: its number, its text and what is wrong with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

// Appends one damaged record at a time to a version list that real commands have made, then runs
// six commands and one script as separate processes against it. SetUp keeps the undamaged bytes in
// whole_ and the file's path in list_, and the test builds both the broken file and the expected
// message from these two. A command must exit with 1, while the script catches the error and
// prints "failed".
class DamagedListProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
    tree_.Dir("store/p");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"create", "product", "p", tree_.Path("store/p")},
          {"update", "product", "p"},
          {"create", "document", "(p;w)a.txt"}}) {
      ASSERT_EQ(Run(words).exit_code, 0) << words[0] << " " << words[1];
    }
    tree_.Write("store/p/wp/a.txt", "a\n");
    ASSERT_EQ(Run({"release", "product", "p", "w", "r1"}).exit_code, 0);
    ASSERT_EQ(Run({"update", "product", "p"}).exit_code, 0);
    list_ = tree_.Path("store/p/rp/cil.cil");
    whole_ = tree_.Read("store/p/rp/cil.cil");
    ASSERT_EQ(whole_, "!Kivrasto=3,group\r\n+w-r1-\r\n+w--r1\r\n$a.txt;1--1\r\n");
  }

  RunResult Run(const std::vector<std::string>& words) {
    return RunProgram(ProgramPath(), words, env_, tree_.Root(), "", "/dev/null");
  }

  TempTree tree_;
  Environment env_;
  std::string list_;
  std::string whole_;
};

TEST_F(DamagedListProgram, EveryReaderNamesTheLineItsTextAndWhy) {
  const std::string script = tree_.Write("docs.svx",
                                         "void StartUp()\n"
                                         "{\n"
                                         "  KVVersion v(\"p\", \"r1\");\n"
                                         "  KVDocumentList docs;\n"
                                         "  try { docs = v.ShowDocuments(0); StdOut(\"read\"); } catch StdOut(\"failed\");\n"
                                         "}\n");
  const std::vector<std::vector<std::string>> readers = {
      {"show", "all"},
      {"check", "all"},
      {"show", "view"},
      {"get", "document", "(p;r1)a.txt"},
      {"release", "product", "p", "w", "r2"},
      {"update", "product", "p"},
      {"-xprogram=" + script},
  };
  // The long line is 2 + 300 + 5 = 307 characters; its message quotes the first 40 of them, "$c"
  // and 38 times x, then three dots.
  const struct {
    const char* what;
    std::string line;
    std::string names;
  } cases[] = {
      // Standard error shows a control byte as its code.
      {"a control byte", "$c\x01.txt;1--1", "line 5 ('$c\\x01.txt;1--1'): field 1 ('c\\x01.txt') holds the character 0x01"},
      {"a record of the wrong shape", "+r9-r1-r9-a-0-x", "line 5 ('+r9-r1-r9-a-0-x'): a version record holds five fields at most"},
      {"a line too long", "$c" + std::string(300, 'x') + ";1--1",
       "line 5 ('$c" + std::string(38, 'x') + "...'): the line holds 307 characters, more than the 300 a reader takes"},
      {"a record twice", "$a.txt;1--1", "line 5 ('$a.txt;1--1'): the list holds this record already, on line 4"},
  };
  for (const auto& c : cases) {
    // Starts from the whole list again, so a case holds its own damage only. The readers of one
    // case share this file, so a release or update that rewrote it without the fifth line would
    // make the readers after it fail.
    tree_.Write("store/p/rp/cil.cil", whole_ + c.line + "\r\n");
    const std::string message = "damaged version list: " + list_ + ": " + c.names + "\n";
    for (const std::vector<std::string>& words : readers) {
      SCOPED_TRACE(std::string(c.what) + ": " + words[0]);
      const RunResult run = Run(words);
      EXPECT_FALSE(run.timed_out);
      EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
      // The script is the one reader given as a single word. It handles the error itself, so its
      // output is checked and not its exit code.
      if (words.size() > 1) {
        EXPECT_EQ(run.exit_code, 1);
      } else {
        EXPECT_EQ(run.out, "failed\n");
      }
    }
  }
}

}  // namespace
}  // namespace consoletest
