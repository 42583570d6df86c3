// Products placed under folders named in any script, run as a user runs
// them: each command a process of the console program, given as its
// arguments or typed at the prompt, under a UTF-8 locale.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "programs/kivrasto/tests/script_program_test.h"

namespace consoletest {
namespace {

namespace fs = std::filesystem;

// The files and folders under a folder, each with its bytes, in order.
std::string Contents(const std::string& folder) {
  std::vector<std::string> lines;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ignored)) {
    std::string line = entry.path().string().substr(folder.size());
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      line += "=" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class NamesInAnyScript : public ScriptProgramTest {
 protected:
  void SetUp() override {
    ScriptProgramTest::SetUp();
    env_.Set("LC_ALL", "C.UTF-8");
    fs::create_directories(tree_.Path("root/svx"));
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/svx/kivrasto.svx", tree_.Path("root/svx/kivrasto.svx"));
  }

  // The commands as arguments, one process each, their output joined; the
  // first that fails ends the run.
  RunResult AsArguments(const std::vector<std::vector<std::string>>& commands) {
    RunResult all;
    for (const std::vector<std::string>& words : commands) {
      RunResult one = RunProgram(ProgramPath(), words, env_, tree_.Root(), "");
      EXPECT_FALSE(one.timed_out);
      all.exit_code = one.exit_code;
      all.out += one.out;
      all.err += one.err;
      if (one.exit_code != 0) break;
    }
    return all;
  }

  // The commands typed at the prompt of one process.
  RunResult Typed(const std::vector<std::string>& lines) {
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    RunResult result = RunProgram(ProgramPath(), {}, env_, tree_.Root(), input);
    EXPECT_FALSE(result.timed_out);
    return result;
  }
};

// A word as typed: quoted only when it holds a blank, so that a bare word
// shows how the line is split.
std::string Quoted(const std::string& word) {
  return word.find(' ') == std::string::npos ? word : "'" + word + "'";
}

// A product's life at a place named in Cyrillic (U+0420's escape ends in a
// blank), in Chinese, and in Latin-1 with a blank: every command answers
// 0, and every file is in the folder its name says; a folder spelled with
// U+FFFD in the place's stead, there beside it, stays as it was.
TEST_F(NamesInAnyScript, AProductsLifeAtAPlaceNamedInAnyScript) {
  const std::string places[] = {"\xD0\xA0x", "\xE5\xB1\xB1\xE6\xB0\xB4", "\xC3\xA9 \xC3\xBC"};
  int n = 0;
  for (const std::string& place : places) {
    for (const bool typed : {false, true}) {
      const std::string product = "p" + std::to_string(n++);
      const std::string folder = tree_.Dir("places/" + product + "/" + place);
      // What a copy of the name that keeps only Latin-1 would reach.
      const std::string other = tree_.Dir("places/" + product + "/\xEF\xBF\xBDx");
      tree_.Write("places/" + product + "/\xEF\xBF\xBDx/mine.txt", "the user's\n");
      const std::string before = Contents(other);
      const std::string identity = "(" + product + ";w)doc.txt";
      RunResult result;
      if (typed) {
        result = Typed({"create product " + product + " " + Quoted(folder), "update product " + product,
                        "create document " + identity});
      } else {
        result = AsArguments({{"create", "product", product, folder},
                              {"update", "product", product},
                              {"create", "document", identity}});
      }
      ASSERT_EQ(result.exit_code, 0) << place << (typed ? " typed: " : ": ") << result.err;
      for (const std::string& file : {"/r" + product + "/cil.cil", "/r" + product + "/cil/dba.oaf",
                                      "/w" + product + "/cil.cil", "/w" + product + "/cil/dba.oaf"}) {
        EXPECT_TRUE(fs::is_regular_file(folder + file)) << folder + file;
      }
      std::ofstream(folder + "/w" + product + "/doc.txt", std::ios::binary) << "text of doc\r\n";
      if (typed) {
        result = Typed({"release product " + product + " w r1",
                        "get document (" + product + ";r1)doc.txt", "show all", "check all"});
      } else {
        result = AsArguments({{"release", "product", product, "w", "r1"},
                              {"check", "all"},
                              {"get", "document", "(" + product + ";r1)doc.txt"},
                              {"show", "all"}});
      }
      EXPECT_EQ(result.exit_code, 0) << place << (typed ? " typed: " : ": ") << result.err;
      EXPECT_NE(result.out.find(product + "\n"), std::string::npos) << result.out;
      // get document names the released file, in the console's encoding.
      const std::string released = folder + "/r" + product + "/doc.1";
      EXPECT_NE(result.out.find(released + "\n"), std::string::npos) << result.out;
      std::ifstream in(released, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                "text of doc\r\n")
          << released;
      EXPECT_EQ(Contents(other), before) << place;
    }
  }
}

// A place whose escaped form holds a zero code byte (U+0400, U+4E00, and
// U+1F600's second half) cannot be named by a product list: it is refused
// before anything is written, and no product is listed.
TEST_F(NamesInAnyScript, APlaceTheListsCannotNameIsRefusedBeforeAnythingIsWritten) {
  const std::string places[] = {"\xD0\x80" "d", "\xE4\xB8\x80", "\xF0\x9F\x98\x80"};
  int n = 0;
  for (const std::string& place : places) {
    for (const bool typed : {false, true}) {
      const std::string product = "q" + std::to_string(n++);
      const std::string folder = tree_.Dir("places/" + place);
      const std::string before = Contents(tree_.Root());
      RunResult result = typed ? Typed({"create product " + product + " " + Quoted(folder)})
                               : AsArguments({{"create", "product", product, folder}});
      EXPECT_EQ(result.exit_code, 1) << place;
      EXPECT_NE(result.err.find("create product: a product list cannot name the directory: "), std::string::npos)
          << result.err;
      EXPECT_EQ(Contents(tree_.Root()), before) << place << (typed ? " typed" : "");
    }
  }
  RunResult listed = AsArguments({{"show", "all"}});
  EXPECT_EQ(listed.out, "") << listed.err;
}

// An attribute file that cannot be written fails the command that makes
// it, as the account nobody: a product (or work version) without it is not
// listed, the failure names the folder, and a later create product (the
// folder writable again) takes over what the failed one left.
TEST_F(NamesInAnyScript, AProductWhoseAttributeFolderCannotBeMadeIsNotListed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another account needs root";
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps)";
  const std::string folder = tree_.Dir("places/\xD0\xA0x");
  for (const std::string& path : {tree_.Root(), tree_.Path("places"), folder, tree_.Path("home")}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
  ::chmod(tree_.Root().c_str(), 0755);
  // The words as nobody; making the folder `refused` fails when one is given.
  const auto as_nobody = [&](const std::vector<std::string>& words, const std::string& refused) {
    std::vector<std::string> argv = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    if (!refused.empty()) {
      argv.insert(argv.end(), {"/usr/bin/strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o",
                               tree_.Path("strace.txt"), "-P", refused, "-e", "trace=mkdir,mkdirat", "-e",
                               "inject=mkdir,mkdirat:error=EACCES"});
    }
    argv.push_back(ProgramPath());
    argv.insert(argv.end(), words.begin(), words.end());
    RunResult result = RunProgram("/usr/bin/setpriv", argv, env_, tree_.Root(), "");
    EXPECT_FALSE(result.timed_out);
    return result;
  };
  RunResult failed = as_nobody({"create", "product", "c", folder}, folder + "/rc/cil");
  EXPECT_EQ(failed.exit_code, 1) << failed.err;
  EXPECT_NE(failed.err.find(folder + "/rc/cil"), std::string::npos) << failed.err;
  RunResult listed = AsArguments({{"show", "all"}});
  EXPECT_EQ(listed.out, "") << listed.err;

  RunResult again = as_nobody({"create", "product", "c", folder}, "");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_TRUE(fs::is_regular_file(folder + "/rc/cil/dba.oaf"));
  listed = AsArguments({{"show", "all"}});
  EXPECT_EQ(listed.out, "c\n") << listed.err;

  RunResult update = as_nobody({"update", "product", "c"}, folder + "/wc/cil");
  EXPECT_EQ(update.exit_code, 1) << update.err;
  EXPECT_NE(update.err.find(folder + "/wc/cil"), std::string::npos) << update.err;
  EXPECT_FALSE(fs::exists(folder + "/wc"));
  listed = AsArguments({{"show", "versions", "c"}});
  EXPECT_EQ(listed.out, "") << listed.err;
}

}  // namespace
}  // namespace consoletest
