// put document removes the copy get document handed out, and nothing else
// under the name it is given: each command a process of the console
// program on a temporary store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/db/lock.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/temp_folder_scope.h"
#include "engine/tests/life_fixture.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool CanSwitchUser() { return ::access("/usr/bin/setpriv", X_OK) == 0 && ::geteuid() == 0; }

// Starts the console program on the command lines of `script` (its
// standard input), both its streams going to `said`. -1 when it cannot.
pid_t StartScript(const std::string& script, const std::string& said) {
  std::string program = LifeStore::Program();
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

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
    fs::create_directories(home_);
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

  // The entry of the copy `copy` in the record.
  std::string EntryOf(const std::string& copy) const {
    struct stat status;
    EXPECT_EQ(::lstat(copy.c_str(), &status), 0) << copy;
    const std::string key = std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino) + "@";
    for (const auto& entry : fs::directory_iterator(record_)) {
      if (entry.path().filename().string().starts_with(key)) return entry.path().string();
    }
    ADD_FAILURE() << "no entry of " << copy;
    return "";
  }

  // The entries in the record (what the folder holds but its marks, which
  // start with a dot).
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(record_)) {
      if (!entry.path().filename().string().starts_with(".")) names.push_back(entry.path().filename());
    }
    return names;
  }

  LifeStore store_;
  TempFolderScope temp_{store_.Root()};
  const std::string user_ = store_.Root() + "user/";
  const std::string home_ = store_.Root() + "home/";
  HomeFolderScope home_scope_{home_};
  // Where get document writes its copies down.
  const std::string record_ = home_ + ".kivrasto-copies-" + std::to_string(::geteuid());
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
      {"given name, got again over its own copy", user_ + "again.txt",
       [&] {
         LifeStore::WriteFile(working, "the intruder's fourth text\r\n");
         EXPECT_EQ(CopyOf("a.txt", user_ + "again.txt"), user_ + "again.txt");
         EXPECT_EQ(LifeStore::ReadFile(user_ + "again.txt"), "the intruder's fourth text\r\n");
       }},
      // Last: the rest of the test runs with the other temporary folder.
      {"temporary name, put with another temporary folder", "",
       [&] {
         fs::create_directories(store_.Root() + "t2");
         ::setenv("TMPDIR", (store_.Root() + "t2").c_str(), 1);
       }},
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
  // Each removed copy took its entry with it.
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// Anything but a copy get document made of the document is refused naming
// it, exit 1, and stays exactly as it was: a FIFO or device is not opened,
// a link not followed.
TEST_F(HandedCopies, PutRefusesAndKeepsEverythingElse) {
  HeldByIntruder("a.txt");
  HeldByIntruder("b.txt");
  const std::string made =
      "put document: not a copy that get document made of (p;w)a.txt (none recorded in " + record_ + "), left as it is: ";
  const std::string refused = "put document: not a copy that get document made of (p;w)a.txt (the record of copies ";
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the name given to put document
    std::string said;                   // what put document says before the name ({entry}: the name's entry)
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
       "put document: written since get document made it as a copy (recorded in " + record_ + "), left as it is: "},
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
      {"a copy whose entry another account owns",
       [&] {
         const std::string copy = CopyOf("a.txt", user_ + "owned.txt");
         EXPECT_EQ(::chown(EntryOf(copy).c_str(), 65534, 65534), 0);
         return copy;
       },
       refused + "{entry} belongs to another account), left as it is: "},
      {"a copy whose entry is a link",
       [&] {
         const std::string copy = CopyOf("a.txt", user_ + "linked-entry.txt");
         const std::string entry = EntryOf(copy);
         fs::rename(entry, store_.Root() + "entry-elsewhere");
         fs::create_symlink(store_.Root() + "entry-elsewhere", entry);
         return copy;
       },
       refused + "{entry} is a link), left as it is: "},
      {"a file another account's record names",
       [&] {
         // The entry would match, but the record is not this account's.
         const std::string copy = CopyOf("a.txt", user_ + "planted.txt");
         EXPECT_EQ(::chown(record_.c_str(), 65534, 65534), 0);
         return copy;
       },
       refused + record_ + " belongs to another account), left as it is: "},
  };
  for (const Case& c : cases) {
    const std::string name = c.make();
    std::string said = c.said;
    if (const size_t at = said.find("{entry}"); at != std::string::npos) said.replace(at, 7, EntryOf(name));
    const std::string before = Looks(name);
    const std::string link_target = fs::is_symlink(name) ? fs::read_symlink(name).string() : "";
    const std::string target_before = link_target.empty() ? "" : Looks(link_target);
    const CommandRun run = store_.Run({"put", "document", "(p;w)a.txt", name});
    EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.output;
    EXPECT_EQ(run.output, said + name + "\n") << c.what;
    EXPECT_EQ(Looks(name), before) << c.what;
    if (!link_target.empty()) {
      EXPECT_EQ(Looks(link_target), target_before) << c.what;
    }
  }
  EXPECT_EQ(LifeStore::ReadFile(user_ + "folder/inside.txt"), "inside\n");

  // With the record another account's, a copy is still handed out, but
  // the user is told that put document will not remove it.
  CommandRun got = store_.Run({"get", "document", "(p;w)a.txt", user_ + "unlisted.txt"});
  EXPECT_EQ(got.exit_code, 0) << got.output;
  EXPECT_TRUE(Has(got.output, "get document: " + user_ + "unlisted.txt: not written down as a copy, put document "
                              "will not remove it: the record of copies " + record_ +
                              " belongs to another account"))
      << got.output;

  // A released document is handed out as its own stored file, never as a
  // copy: no other file is one to remove.
  const CommandRun run = store_.Run({"put", "document", "(p;r1)a.txt", user_ + "notes.txt"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(run.output, "put document: not a copy that get document made of (p;r1)a.txt (the record of copies " +
                            record_ + " belongs to another account), left as it is: " + user_ + "notes.txt\n");
  EXPECT_EQ(LifeStore::ReadFile(user_ + "notes.txt"), "IDEAS\n");
}

// Once a day a get sheds the entries of copies that went without put
// document (removed by hand, or with a temporary folder), of this host
// only: a copy still there keeps its entry, also one the user renamed
// within its folder, and put document removes it.
TEST_F(HandedCopies, AGetShedsOnceADayTheEntriesOfCopiesGone) {
  HeldByIntruder("a.txt");
  const std::string kept = CopyOf("a.txt", user_ + "kept.txt");
  const std::string renamed = user_ + "renamed.txt";
  fs::rename(CopyOf("a.txt", user_ + "to-rename.txt"), renamed);
  const std::string gone = CopyOf("a.txt", user_ + "gone.txt");
  const std::string gone_entry = EntryOf(gone);
  // The copy's inode stays taken by a second name, so that no later copy
  // gets it and with it the entry's name: the copy is gone from its name.
  fs::create_hard_link(gone, store_.Root() + "gone-inode");
  fs::remove(gone);
  // An entry of another machine that shares the home folder.
  const std::string elsewhere = record_ + "/1-2@elsewhere";
  LifeStore::WriteFile(elsewhere, "1 2 3 4 5 6 7\telsewhere\ta.txt\t" + user_ + "none.txt\n");
  ::chmod(elsewhere.c_str(), 0600);
  const std::string third = CopyOf("a.txt", user_ + "third.txt");
  EXPECT_TRUE(LifeStore::Exists(gone_entry)) << "shed twice in a day";
  // A day later.
  for (const auto& entry : fs::directory_iterator(record_)) {
    if (entry.path().filename().string().starts_with(".")) {
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(25));
    }
  }
  const std::string fourth = CopyOf("a.txt", user_ + "fourth.txt");
  EXPECT_FALSE(LifeStore::Exists(gone_entry));
  EXPECT_TRUE(LifeStore::Exists(elsewhere));
  for (const std::string& copy : {kept, renamed, third, fourth}) {
    const CommandRun run = store_.Run({"put", "document", "(p;w)a.txt", copy});
    EXPECT_EQ(run.exit_code, 0) << copy << ": " << run.output;
    EXPECT_FALSE(LifeStore::Exists(copy)) << copy;
  }
}

// Three commands of one user at once, each a run of get/put pairs: the
// file system gives a removed copy's inode at once to the next file made,
// so one command's copy may take the inode another command's copy just
// left. Every put removes the copy its get made, none is refused.
TEST_F(HandedCopies, ThreeRunsOfPairsAtOnceEachRemoveTheirCopies) {
  if (!LifeStore::Program().ends_with("/kivrasto")) GTEST_SKIP() << "needs the console program";
  HeldByIntruder("a.txt");
  constexpr int kRuns = 3;
  constexpr int kPairs = 350;
  std::vector<pid_t> runs;
  for (int run = 0; run < kRuns; ++run) {
    const std::string copy = user_ + "run" + std::to_string(run) + ".txt";
    std::string script;
    for (int pair = 0; pair < kPairs; ++pair) {
      script += "get document (p;w)a.txt " + copy + "\nput document (p;w)a.txt " + copy + "\n";
    }
    LifeStore::WriteFile(store_.Root() + "script" + std::to_string(run), script);
  }
  for (int run = 0; run < kRuns; ++run) {
    const std::string n = std::to_string(run);
    runs.push_back(StartScript(store_.Root() + "script" + n, store_.Root() + "said" + n));
    ASSERT_GT(runs.back(), 0);
  }
  for (int run = 0; run < kRuns; ++run) {
    int status = 0;
    ASSERT_EQ(::waitpid(runs[run], &status, 0), runs[run]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Each get prints its copy and warns that the document is held;
    // nothing else is said.
    const std::string copy = user_ + "run" + std::to_string(run) + ".txt";
    std::string expected;
    for (int pair = 0; pair < kPairs; ++pair) {
      expected += copy + "\n";
    }
    std::string said = LifeStore::ReadFile(store_.Root() + "said" + std::to_string(run));
    const std::string warning = "get document: " + store_.WorkDir("p", "w") + "a.txt: File is locked by intruder";
    std::string copies;
    size_t warnings = 0;
    for (size_t start = 0; start < said.size();) {
      const size_t end = said.find('\n', start);
      const std::string line = said.substr(start, end - start);
      if (line.starts_with(warning)) {
        ++warnings;
      } else {
        copies += line + "\n";
      }
      start = end == std::string::npos ? said.size() : end + 1;
    }
    EXPECT_EQ(warnings, static_cast<size_t>(kPairs));
    EXPECT_EQ(copies, expected);
    EXPECT_FALSE(LifeStore::Exists(copy)) << copy;
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{});
}

// get document writes its copy to the name itself: a link there (the
// user's own, one to nothing, one another account planted in a shared
// folder) or anything but a regular file is refused naming it, and what
// is there, and the file a link names, stay as they were.
TEST_F(HandedCopies, GetRefusesALinkOrAnythingButAFileAtTheName) {
  HeldByIntruder("a.txt");
  const std::string outside = store_.Root() + "outside.txt";
  LifeStore::WriteFile(outside, "ROOT'S OWN\n");
  ::chmod(outside.c_str(), 0600);
  struct Case {
    const char* what;
    std::function<std::string()> make;  // the name given to get document; empty: skipped
    const char* kind;
  } cases[] = {
      {"the user's own link to a file outside",
       [&] {
         fs::create_symlink(outside, user_ + "mine.txt");
         return user_ + "mine.txt";
       },
       "a link"},
      {"a link to nothing",
       [&] {
         fs::create_symlink(store_.Root() + "nothing.txt", user_ + "dangling.txt");
         return user_ + "dangling.txt";
       },
       "a link"},
      {"a link another account planted in a shared folder",
       [&]() -> std::string {
         if (!CanSwitchUser()) return "";
         const std::string shared = store_.Root() + "shared/";
         fs::create_directories(shared);
         ::chmod(store_.Root().c_str(), 0711);
         ::chmod(shared.c_str(), 01777);
         int exit_code = -1;
         EXPECT_EQ(sys_RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "ln", "-s",
                                   outside, shared + "copy.txt"},
                                  exit_code),
                   0);
         EXPECT_EQ(exit_code, 0);
         return shared + "copy.txt";
       },
       "a link"},
      {"a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo((user_ + "fifo").c_str(), 0666), 0);
         return user_ + "fifo";
       },
       "a FIFO"},
      {"a folder",
       [&] {
         fs::create_directories(user_ + "folder");
         return user_ + "folder";
       },
       "a folder"},
  };
  for (const Case& c : cases) {
    const std::string name = c.make();
    if (name.empty()) continue;
    const std::string before = Looks(name);
    const CommandRun run = store_.Run({"get", "document", "(p;w)a.txt", name});
    EXPECT_EQ(run.exit_code, 1) << c.what << ": " << run.output;
    EXPECT_TRUE(Has(run.output, std::string("get document: not a regular file (") + c.kind +
                                    "), left as it is: " + name + "\n"))
        << c.what << ": " << run.output;
    EXPECT_EQ(Looks(name), before) << c.what;
    EXPECT_EQ(Looks(outside), "33152 0 ROOT'S OWN\n") << c.what;
    EXPECT_FALSE(LifeStore::Exists(store_.Root() + "nothing.txt")) << c.what;
  }
}

// An account without a usable home folder (a service account whose HOME
// is missing or not its own to write, and whose home in the account
// database is missing too) writes its copies down in a private folder of
// the temporary folder, and says so once: its get/put pairs remove their
// copies.
TEST_F(HandedCopies, WithoutAHomeToWriteInTheCopiesAreWrittenDownInTheTemporaryFolder) {
  if (!CanSwitchUser()) GTEST_SKIP() << "needs setpriv and root";
  HeldByIntruder("a.txt");
  // The account may write the document: get document then tries to lock
  // it, and the intruder's lock hands it a copy.
  ::chmod(store_.Root().c_str(), 0755);
  ::chmod((store_.WorkDir("p", "w") + "a.txt").c_str(), 0666);
  ::chmod(user_.c_str(), 0777);
  const std::string shut = store_.Root() + "shut-home/";
  fs::create_directories(shut);
  ::chmod(shut.c_str(), 0755);
  const struct Case {
    const char* what;
    std::string home;
  } cases[] = {{"HOME missing", "/nonexistent"}, {"HOME another account's", shut}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string temporary = store_.Root() + "tmp" + std::to_string(n++) + "/";
    fs::create_directories(temporary);
    ASSERT_EQ(::chown(temporary.c_str(), 65534, 65534), 0);
    const EnvironmentScope home("HOME", c.home);
    const TempFolderScope tmp(temporary);
    const std::string record = temporary + ".kivrasto-copies-65534";
    const std::string said = "get document: no home folder to write in (HOME, nor the account's): the copies get "
                             "document hands out are written down in " + record;
    for (const char* name : {"first.txt", "second.txt"}) {
      const std::string copy = user_ + c.what + name;
      const CommandRun got = store_.RunAs(65534, {"get", "document", "(p;w)a.txt", copy});
      EXPECT_EQ(got.exit_code, 0) << c.what << ": " << got.output;
      EXPECT_FALSE(Has(got.output, "not written down")) << c.what << ": " << got.output;
      // Said by the get that made the record, not again.
      EXPECT_EQ(Has(got.output, said), name == std::string("first.txt")) << c.what << ": " << got.output;
      const CommandRun put = store_.RunAs(65534, {"put", "document", "(p;w)a.txt", copy});
      EXPECT_EQ(put.exit_code, 0) << c.what << ": " << put.output;
      EXPECT_FALSE(LifeStore::Exists(copy)) << c.what;
    }
    struct stat status;
    ASSERT_EQ(::lstat(record.c_str(), &status), 0) << c.what;
    EXPECT_TRUE(S_ISDIR(status.st_mode) && (status.st_mode & 0777) == 0700 && status.st_uid == 65534u)
        << c.what << ": " << std::oct << status.st_mode;
    EXPECT_EQ(std::distance(fs::directory_iterator(shut), fs::directory_iterator()), 0) << c.what;
  }
}

}  // namespace
