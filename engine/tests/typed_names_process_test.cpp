// A file name typed to a command is the file of exactly that spelling: a
// name ending in a dot or a blank is never the user's file without it,
// which stays byte for byte whatever the command; each command a process
// of the console program on a temporary store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/tests/life_fixture.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a name holds, as a user would check it is untouched: its mode and,
// for a regular file, its bytes.
std::string Looks(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  std::string text = std::to_string(status.st_mode);
  if (S_ISREG(status.st_mode)) text += " " + LifeStore::ReadFile(path);
  if (S_ISLNK(status.st_mode)) text += " -> " + fs::read_symlink(path).string();
  return text;
}

// The spellings a user's own.txt must never be taken for.
const char* const kTyped[] = {"own.txt.", "own.txt "};

std::string Complaint(const std::string& typed) {
  return typed.back() == '.' ? "file name ends in a dot: " : "file name ends in a blank: ";
}

class TypedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"intro.txt"});
    ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1", "keeplock"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "document", "(p;w)intro.txt"}).exit_code, 0);
    fs::create_directories(user_);
    fs::create_directories(home_);
    LifeStore::WriteFile(own_, kMine);
    const CommandRun put = store_.Run({"put", "attribute", attributes_, "owner", "me"});
    ASSERT_EQ(put.exit_code, 0) << put.output;
  }

  // Another user takes the work version's intro.txt: get document then
  // hands out copies.
  void HeldByIntruder() {
    std::string state;
    ASSERT_EQ(lock_Lock(store_.WorkDir("p", "w") + "intro.txt", 'w', true, &state, "p", "w", "", "intruder"), 0)
        << state;
  }

  // The files of the store that hold the bytes of the user's own.txt.
  std::vector<std::string> StoreFilesWithMine() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(store_.Root())) {
      const std::string path = entry.path().string();
      if (path.rfind(user_, 0) == 0 || !entry.is_regular_file()) continue;
      if (Has(LifeStore::ReadFile(path), "MINE")) found.push_back(path);
    }
    return found;
  }

  static constexpr const char* kMine = "MINE of the user\n";
  LifeStore store_;
  TempFolderScope temp_{store_.Root()};
  // get document writes its copies down in the test's own home folder.
  const std::string home_ = store_.Root() + "home/";
  HomeFolderScope home_scope_{home_};
  const std::string user_ = store_.Root() + "user/";
  const std::string own_ = user_ + "own.txt";
  const std::string attributes_ = user_ + "attrs.oaf";
};

// A file to write under such a name is refused before anything is written:
// the user's own.txt stays byte for byte, and no file of the typed name is
// made.
TEST_F(TypedNames, AFileToWriteUnderANameEndingInADotOrBlankIsRefused) {
  HeldByIntruder();
  const std::string before = Looks(own_);
  for (const std::string typed : kTyped) {
    const std::string target = user_ + typed;
    const std::vector<std::vector<std::string>> commands = {
        {"copy", "document", "(p;r1)intro.txt", target},
        {"read", "attribute", attributes_, "owner", target},
        {"get", "document", "(p;w)intro.txt", target},
    };
    for (const std::vector<std::string>& words : commands) {
      const std::string line = words[0] + " " + words[1] + " ... '" + typed + "'";
      const CommandRun run = store_.Run(words);
      EXPECT_NE(run.exit_code, 0) << line << "\n" << run.output;
      EXPECT_TRUE(Has(run.output, words[0] + " " + words[1] + ": " + Complaint(typed) + target)) << line << "\n"
                                                                                               << run.output;
      EXPECT_EQ(Looks(own_), before) << line << "\n" << run.output;
      EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << line;
    }
  }
}

// put document removes only the file of the spelling typed: get document's
// copy under the plain name stays until that name is given.
TEST_F(TypedNames, PutDocumentRemovesOnlyTheFileOfTheSpellingTyped) {
  HeldByIntruder();
  const std::string copy = user_ + "copy.txt";
  const CommandRun get = store_.Run({"get", "document", "(p;w)intro.txt", copy});
  ASSERT_EQ(get.exit_code, 0) << get.output;
  EXPECT_TRUE(fs::is_directory(home_ + ".kivrasto-copies-" + std::to_string(::geteuid()))) << get.output;
  const std::string before = Looks(copy);
  ASSERT_NE(before, "nothing");
  for (const std::string typed : {"copy.txt.", "copy.txt "}) {
    const CommandRun put = store_.Run({"put", "document", "(p;w)intro.txt", user_ + typed});
    EXPECT_NE(put.exit_code, 0) << "'" << typed << "'\n" << put.output;
    EXPECT_TRUE(Has(put.output, "put document: no such file: " + user_ + typed)) << put.output;
    EXPECT_EQ(Looks(copy), before) << "'" << typed << "'\n" << put.output;
  }
  const CommandRun put = store_.Run({"put", "document", "(p;w)intro.txt", copy});
  EXPECT_EQ(put.exit_code, 0) << put.output;
  EXPECT_FALSE(fs::exists(copy));
}

// A file read under such a name is that file: while it is missing, nothing
// of the user's own.txt goes into the store; once it is there, its bytes do.
TEST_F(TypedNames, AFileReadUnderANameEndingInADotOrBlankIsThatFileOrNone) {
  const std::string working = store_.WorkDir("p", "w") + "intro.txt";
  int global = 0;
  for (const std::string typed : kTyped) {
    const std::string source = user_ + typed;
    const std::vector<std::vector<std::string>> commands = {
        {"copy", "document", source, "(p;w)intro.txt"},
        {"restore", "document", source, "(p;w)intro.txt"},
        {"add_global_doc", "p", "g" + std::to_string(++global) + ".txt", source},
    };
    for (const std::vector<std::string>& words : commands) {
      const std::string line = words[0] + " ... '" + typed + "'";
      const CommandRun run = store_.Run(words);
      EXPECT_NE(run.exit_code, 0) << line << "\n" << run.output;
      EXPECT_TRUE(Has(run.output, "no such file: " + source)) << line << "\n" << run.output;
      EXPECT_EQ(StoreFilesWithMine(), std::vector<std::string>()) << line << "\n" << run.output;
    }
    EXPECT_EQ(LifeStore::ReadFile(own_), kMine);

    // The file of exactly that spelling is read.
    const std::string text = "the file named '" + typed + "'\n";
    LifeStore::WriteFile(source, text);
    const CommandRun copied = store_.Run({"copy", "document", source, "(p;w)intro.txt"});
    EXPECT_EQ(copied.exit_code, 0) << copied.output;
    EXPECT_EQ(LifeStore::ReadFile(working), text) << "'" << typed << "'";
    const std::string doc = "g" + std::to_string(++global) + ".txt";
    const CommandRun added = store_.Run({"add_global_doc", "p", doc, source});
    EXPECT_EQ(added.exit_code, 0) << added.output;
    const CommandRun shown = store_.Run({"show", "filespec", "(p;w)" + doc});
    std::string stored = shown.output.substr(0, shown.output.find('\n'));
    EXPECT_EQ(LifeStore::ReadFile(stored), text) << "'" << typed << "'\n" << shown.output;
  }
}

// An attribute file named with a trailing dot or blank is that file: the
// commands that change one refuse the name, the ones that read one read
// that file or fail naming it, and the user's attrs.oaf stays byte for
// byte; the file whose lines write attribute reads is likewise the one of
// the spelling typed.
TEST_F(TypedNames, AnAttributeFileIsTheFileOfTheSpellingTyped) {
  const std::string before = Looks(attributes_);
  LifeStore::WriteFile(own_ + ".lines", "line of the user\n");
  for (const std::string end : {".", " "}) {
    const std::string typed = attributes_ + end;
    const std::string complaint = end == "." ? "file name ends in a dot: " : "file name ends in a blank: ";
    const std::vector<std::vector<std::string>> refused = {
        {"put", "attribute", typed, "owner", "other"},
        {"delete", "attribute", typed, "owner"},
        {"write", "attribute", typed, "owner", own_ + ".lines"},
    };
    for (const std::vector<std::string>& words : refused) {
      const CommandRun run = store_.Run(words);
      EXPECT_NE(run.exit_code, 0) << words[0] << " '" << typed << "'\n" << run.output;
      EXPECT_TRUE(Has(run.output, words[0] + " attribute: " + complaint + typed)) << run.output;
      EXPECT_EQ(Looks(attributes_), before) << words[0] << " '" << typed << "'\n" << run.output;
    }
    const CommandRun got = store_.Run({"get", "attribute", typed, "owner"});
    EXPECT_NE(got.exit_code, 0) << got.output;
    EXPECT_TRUE(Has(got.output, "unable to read attribute file: " + typed)) << got.output;
    EXPECT_FALSE(Has("\n" + got.output, "\nme\n")) << got.output;

    const CommandRun written = store_.Run({"write", "attribute", attributes_, "owner", own_ + ".lines" + end});
    EXPECT_NE(written.exit_code, 0) << written.output;
    EXPECT_TRUE(Has(written.output, "no such file: " + own_ + ".lines" + end)) << written.output;
    EXPECT_EQ(Looks(attributes_), before) << "'" << end << "'\n" << written.output;
  }
}

// A copy onto a link fails naming the link as its cause, and the file the
// link names stays as it was.
TEST_F(TypedNames, ACopyOntoALinkNamesTheLink) {
  const std::string target = user_ + "target.txt";
  LifeStore::WriteFile(target, "the target's own\n");
  const std::string link = user_ + "lnk";
  fs::create_symlink(target, link);
  const CommandRun run = store_.Run({"copy", "document", "(p;r1)intro.txt", link});
  EXPECT_NE(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "the target is a link, which a copy does not write through: " + link)) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(target), "the target's own\n");
}

}  // namespace
