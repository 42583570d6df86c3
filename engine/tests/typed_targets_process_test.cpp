// The file or folder a command writes is the one of the name typed: a name
// with a blank at its start or a dot at its end is never the user's file
// or folder without it, and a name that reaches the user's file only in
// another case (OWN.TXT beside own.txt) never costs that file its text.
// Each command a process of the console program, run in the user's folder
// on a temporary store, with a home of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/tests/life_fixture.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text after "kept as " up to the line's end ("" when none).
std::string KeptAs(const std::string& output) {
  const std::string mark = "kept as ";
  const size_t at = output.find(mark);
  if (at == std::string::npos) return "";
  const size_t end = output.find('\n', at);
  return output.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

class TypedTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home_);
    store_.MakeProductWithWork("p", {"intro.txt"});
    ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1", "keeplock"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "document", "(p;w)intro.txt"}).exit_code, 0);
    fs::create_directories(user_);
    const CommandRun put = store_.Run({"put", "attribute", user_ + "attrs.oaf", "owner", "me"});
    ASSERT_EQ(put.exit_code, 0) << put.output;
  }

  // Another user takes the work version's intro.txt: get document then
  // hands out copies.
  void HeldByIntruder() {
    std::string state;
    ASSERT_EQ(lock_Lock(store_.WorkDir("p", "w") + "intro.txt", 'w', true, &state, "p", "w", "", "intruder"), 0)
        << state;
  }

  // The words as one command run in the user's folder: its output and
  // errors joined.
  CommandRun RunInUserFolder(const std::vector<std::string>& words) const {
    consoletest::Environment env;
    env.Set("CILBASE", store_.BaseFile()).Set("HOME", home_).Set("TMPDIR", store_.Root());
    const consoletest::RunResult result = consoletest::RunProgram(LifeStore::Program(), words, env, user_, "", "/dev/null", 60);
    EXPECT_FALSE(result.timed_out);
    return CommandRun{result.exit_code, result.out + result.err};
  }

  static constexpr const char* kMine = "MINE of the user\n";
  LifeStore store_;
  const std::string home_ = store_.Root() + "home/";
  HomeFolderScope home_scope_{home_};
  TempFolderScope temp_{store_.Root()};
  const std::string user_ = store_.Root() + "user/";
  const std::string own_ = user_ + "own.txt";
};

// A folder to write into named with a dot at its end or a blank at its
// start is refused naming it: the user's out/ beside it keeps its files
// byte for byte, and no folder of the typed name is made.
TEST_F(TypedTargets, AFolderToCopyIntoIsTheOneOfTheSpellingTyped) {
  const std::string out = user_ + "out/";
  fs::create_directories(out);
  LifeStore::WriteFile(out + "intro.txt", kMine);
  const struct {
    std::string typed, complaint;
  } folders[] = {
      {"out.", "directory name ends in a dot: out."},
      {"out./", "directory name ends in a dot: out."},
      {" out", "directory name starts with a blank:  out"},
      {"...", "directory name is only blanks or dots: '...'"},
      {" ", "directory name is only blanks or dots: ' '"},
  };
  for (const auto& folder : folders) {
    const std::vector<std::vector<std::string>> commands = {
        {"copy", "product", "p", "r1", folder.typed},
        {"copyout", "version", "p;r1", folder.typed},
        {"linkout", "version", "p;r1", folder.typed},
    };
    for (const std::vector<std::string>& words : commands) {
      const std::string line = words[0] + " " + words[1] + " ... '" + folder.typed + "'";
      const CommandRun run = RunInUserFolder(words);
      EXPECT_NE(run.exit_code, 0) << line << "\n" << run.output;
      EXPECT_TRUE(Has(run.output, words[0] + " " + words[1] + ": " + folder.complaint)) << line << "\n"
                                                                                      << run.output;
      EXPECT_EQ(LifeStore::ReadFile(out + "intro.txt"), kMine) << line << "\n" << run.output;
      EXPECT_EQ(fs::directory_iterator(out)->path().filename(), "intro.txt") << line;
    }
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(user_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"attrs.oaf", "out"}));
}

// put document given a name with a blank at its start removes the file of
// exactly that name: get's copy under the name without it stays, and the
// put fails naming the file it did not find.
TEST_F(TypedTargets, PutDocumentOfANameWithALeadingBlankRemovesOnlyThatFile) {
  HeldByIntruder();
  const CommandRun get = RunInUserFolder({"get", "document", "(p;w)intro.txt", "c.txt"});
  ASSERT_EQ(get.exit_code, 0) << get.output;
  const std::string copy = LifeStore::ReadFile(user_ + "c.txt");
  ASSERT_FALSE(copy.empty());
  const CommandRun put = RunInUserFolder({"put", "document", "(p;w)intro.txt", " c.txt"});
  EXPECT_NE(put.exit_code, 0) << put.output;
  EXPECT_TRUE(Has(put.output, "put document: no such file:  c.txt")) << put.output;
  EXPECT_EQ(LifeStore::ReadFile(user_ + "c.txt"), copy);

  const CommandRun plain = RunInUserFolder({"put", "document", "(p;w)intro.txt", "c.txt"});
  EXPECT_EQ(plain.exit_code, 0) << plain.output;
  EXPECT_FALSE(fs::exists(user_ + "c.txt"));
}

// The user's own.txt under the commands that write a file: named as it is,
// get document's copy keeps its text as its backup first; named in another
// case (OWN.TXT), every writer keeps it as its backup or is refused naming
// the name. Whichever: the text stays byte for byte somewhere the output
// names.
TEST_F(TypedTargets, TheUsersFileKeepsItsTextUnderEveryWriter) {
  HeldByIntruder();
  const std::vector<std::vector<std::string>> commands = {
      {"get", "document", "(p;w)intro.txt", "own.txt"},
      {"get", "document", "(p;w)intro.txt", "OWN.TXT"},
      {"copy", "document", "(p;r1)intro.txt", "OWN.TXT"},
      {"read", "attribute", "attrs.oaf", "owner", "OWN.TXT"},
  };
  for (const std::vector<std::string>& words : commands) {
    const std::string line = words[0] + " " + words[1] + " ... " + words.back();
    for (const auto& entry : fs::directory_iterator(user_)) {
      if (entry.path().filename() != "attrs.oaf") fs::remove(entry.path());
    }
    LifeStore::WriteFile(own_, kMine);
    const CommandRun run = RunInUserFolder(words);
    const std::string backup = KeptAs(run.output);
    if (run.exit_code == 0) {
      EXPECT_FALSE(backup.empty()) << line << "\n" << run.output;
      if (!backup.empty()) {
        EXPECT_EQ(LifeStore::ReadFile(backup), kMine) << line << "\n" << run.output;
      }
      EXPECT_NE(LifeStore::ReadFile(own_), kMine) << line << "\n" << run.output;
    } else {
      EXPECT_TRUE(Has(run.output, words.back())) << line << "\n" << run.output;
      EXPECT_EQ(LifeStore::ReadFile(own_), kMine) << line << "\n" << run.output;
      EXPECT_EQ(fs::status(own_).permissions() & fs::perms::owner_write, fs::perms::owner_write) << line;
    }
    // Whatever get document handed out goes back.
    if (words[0] == "get" && run.exit_code == 0) {
      const CommandRun put = RunInUserFolder({"put", "document", "(p;w)intro.txt", words.back()});
      EXPECT_EQ(put.exit_code, 0) << line << "\n" << put.output;
    }
  }
}

}  // namespace
