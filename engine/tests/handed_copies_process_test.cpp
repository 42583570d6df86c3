// put document removes the copy get document handed out, and nothing else
// under the name it is given: each command a process of the console
// program on a temporary store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/db/lock.h"
#include "base/doc/handed_copies.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/tests/life_fixture.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a name holds, as a user would check it is untouched: the kind,
// mode, device number and, for a regular file, the bytes.
std::string Looks(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) return "nothing";
  std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_rdev);
  if (S_ISREG(status.st_mode)) text += " " + LifeStore::ReadFile(path);
  if (S_ISLNK(status.st_mode)) text += " -> " + fs::read_symlink(path).string();
  return text;
}

// The last line printed: the file get document hands out.
std::string HandedFile(const std::string& output) {
  std::string text = output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

class HandedCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.MakeProductWithWork("p", {"a.txt", "b.txt"});
    ASSERT_EQ(store_.Run({"release", "product", "p", "w", "r1", "keeplock"}).exit_code, 0);
    ASSERT_EQ(store_.Run({"update", "product", "p"}).exit_code, 0);
    for (const char* doc : {"(p;w)a.txt", "(p;w)b.txt"}) {
      ASSERT_EQ(store_.Run({"update", "document", doc}).exit_code, 0) << doc;
    }
    fs::create_directories(user_);
  }

  // Another user takes the working file of the document.
  void HeldByIntruder(const std::string& doc) {
    std::string state;
    ASSERT_EQ(lock_Lock(store_.WorkDir("p", "w") + doc, 'w', true, &state, "p", "w", "", "intruder"), 0) << state;
  }

  // get document of a document the intruder holds: the copy handed out.
  std::string CopyOf(const std::string& doc, const std::string& target = "") {
    std::vector<std::string> words{"get", "document", "(p;w)" + doc};
    if (!target.empty()) words.push_back(target);
    const CommandRun run = store_.Run(words);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "File is locked by intruder")) << run.output;
    EXPECT_FALSE(Has(run.output, "not written down")) << run.output;
    return HandedFile(run.output);
  }

  LifeStore store_;
  TempFolderScope temp_{store_.Root()};
  const std::string user_ = store_.Root() + "user/";
};

// A copy of a document another user holds goes, also once that user has
// changed the document (its file replaced under its name, or written in
// place), under a temporary name or the name the user gave.
TEST_F(HandedCopies, PutRemovesTheCopyGetMadeAlsoAfterTheDocumentChanged) {
  HeldByIntruder("a.txt");
  const std::string working = store_.WorkDir("p", "w") + "a.txt";
  struct Case {
    const char* what;
    std::string target;  // empty: a temporary name
    std::function<void()> change;
  } cases[] = {
      {"temporary name, unchanged", "", [] {}},
      {"given name, file replaced", user_ + "copy.txt",
       [&] {
         LifeStore::WriteFile(working + ".new", "the intruder's new text\r\n");
         fs::rename(working + ".new", working);
       }},
      {"temporary name, written in place", "",
       [&] { LifeStore::WriteFile(working, "the intruder's third text, longer\r\n"); }},
  };
  for (const Case& c : cases) {
    const std::string copy = CopyOf("a.txt", c.target);
    ASSERT_TRUE(LifeStore::Exists(copy)) << c.what;
    if (!c.target.empty()) {
      EXPECT_EQ(copy, c.target) << c.what;
    }
    EXPECT_EQ(LifeStore::Mode(copy) & 0222, 0u) << c.what;
    c.change();
    const CommandRun run = store_.Run({"put", "document", "(p;w)a.txt", copy});
    EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.output;
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_FALSE(LifeStore::Exists(copy)) << c.what;
  }
  // Each removed copy left the list with it.
  EXPECT_EQ(LifeStore::ReadFile(doc_HandedCopiesList()), "");
}

// Anything but a copy get document made of the document is refused naming
// it, exit 1, and stays exactly as it was: a FIFO or device is not opened,
// a link not followed.
TEST_F(HandedCopies, PutRefusesAndKeepsEverythingElse) {
  HeldByIntruder("a.txt");
  HeldByIntruder("b.txt");
  const std::string made = "put document: not a copy that get document made of (p;w)a.txt, left as it is: ";
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the name given to put document
    std::string said;                   // what put document says before the name
  } cases[] = {
      {"the user's own file",
       [&] {
         LifeStore::WriteFile(user_ + "notes.txt", "IDEAS\n");
         return user_ + "notes.txt";
       },
       made},
      {"the user's read-only file",
       [&] {
         LifeStore::WriteFile(user_ + "kept.txt", "KEEP\n");
         ::chmod((user_ + "kept.txt").c_str(), 0444);
         return user_ + "kept.txt";
       },
       made},
      {"a copy of another document",
       [&] { return CopyOf("b.txt", user_ + "b-copy.txt"); }, made},
      {"a copy written since",
       [&] {
         const std::string copy = CopyOf("a.txt", user_ + "edited.txt");
         ::chmod(copy.c_str(), 0644);
         LifeStore::WriteFile(copy, "the user's own edits\r\n");
         return copy;
       },
       "put document: written since get document made it as a copy, left as it is: "},
      {"a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo((user_ + "fifo").c_str(), 0666), 0);
         return user_ + "fifo";
       },
       "put document: not a copy that get document made (a FIFO), left as it is: "},
      {"a device node",
       [&] {
         EXPECT_EQ(::mknod((user_ + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return user_ + "null";
       },
       "put document: not a copy that get document made (a device), left as it is: "},
      {"a folder",
       [&] {
         fs::create_directories(user_ + "folder");
         LifeStore::WriteFile(user_ + "folder/inside.txt", "inside\n");
         return user_ + "folder";
       },
       "put document: not a copy that get document made (a folder), left as it is: "},
      {"a link to a copy get made",
       [&] {
         fs::create_symlink(CopyOf("a.txt", user_ + "linked.txt"), user_ + "link");
         return user_ + "link";
       },
       "put document: not a copy that get document made (a link), left as it is: "},
      {"a file another account's list names",
       [&] {
         // The entry would match, but the list is not this account's.
         const std::string copy = CopyOf("a.txt", user_ + "planted.txt");
         EXPECT_EQ(::chown(doc_HandedCopiesList().c_str(), 65534, 65534), 0);
         return copy;
       },
       made},
  };
  for (const Case& c : cases) {
    const std::string name = c.make();
    const std::string before = Looks(name);
    const std::string link_target = fs::is_symlink(name) ? fs::read_symlink(name).string() : "";
    const std::string target_before = link_target.empty() ? "" : Looks(link_target);
    const CommandRun run = store_.Run({"put", "document", "(p;w)a.txt", name});
    EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.output;
    EXPECT_EQ(run.output, c.said + name + "\n") << c.what;
    EXPECT_EQ(Looks(name), before) << c.what;
    if (!link_target.empty()) {
      EXPECT_EQ(Looks(link_target), target_before) << c.what;
    }
  }
  EXPECT_EQ(LifeStore::ReadFile(user_ + "folder/inside.txt"), "inside\n");

  // With the list another account's, a copy is still handed out, but the
  // user is told that put document will not remove it.
  CommandRun got = store_.Run({"get", "document", "(p;w)a.txt", user_ + "unlisted.txt"});
  EXPECT_EQ(got.exit_code, 0) << got.output;
  EXPECT_TRUE(Has(got.output, "get document: " + user_ + "unlisted.txt: not written down as a copy, put document "
                              "will not remove it: the list of copies " + doc_HandedCopiesList() +
                              " belongs to another account"))
      << got.output;

  // A released document is handed out as its own stored file, never as a
  // copy: no other file is one to remove.
  const CommandRun run = store_.Run({"put", "document", "(p;r1)a.txt", user_ + "notes.txt"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output, "put document: not a copy that get document made of (p;r1)a.txt, left as it is: " + user_ +
                            "notes.txt\n");
  EXPECT_EQ(LifeStore::ReadFile(user_ + "notes.txt"), "IDEAS\n");
}

}  // namespace
