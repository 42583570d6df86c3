// What a release, and the deletion of a work version, leave of its folder:
// the files the release stores and the version's own files go; a user's
// files (a draft, a FIFO, a folder, a link, the backups update document
// kept, texts under the names of the system's own files) stay as they were,
// each named, and the release or the deletion is made all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "base/sys/sys_time.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(WorkFolderRelease, KeepsWhatTheVersionDidNotMakeAndNamesIt) {
  LifeStore store;
  store.MakeProductWithWork("manual", {"install.txt"});
  ASSERT_EQ(store.Run({"release", "product", "manual", "w", "r1"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "product", "manual"}).exit_code, 0);
  const std::string work = store.WorkDir("manual", "w");
  // An update undone and the working file edited: the next update keeps
  // that work as install.BAK.
  ASSERT_EQ(store.Run({"update", "document", "(manual;w)install.txt"}).exit_code, 0);
  ASSERT_EQ(store.Run({"unupdate", "document", "(manual;w)install.txt"}).exit_code, 0);
  store.WriteWorking("manual", "install.txt", "undone work\r\n");
  CommandRun run = store.Run({"update", "document", "(manual;w)install.txt"});
  ASSERT_TRUE(Has(run.output, "kept as " + work + "install.BAK")) << run.output;
  ASSERT_EQ(store.Run({"put", "fileattribute", "(manual;w)install.txt", "Author", "jdoe"}).exit_code, 0);
  store.WriteWorking("manual", "install.txt", "second\r\n");
  LifeStore::WriteFile(work + "draft.txt", "IDEAS\r\n");
  ASSERT_EQ(::mkfifo((work + "pipe").c_str(), 0644), 0);
  fs::create_directory(work + "notes");
  LifeStore::WriteFile(work + "notes/n.txt", "note\r\n");
  fs::create_symlink(work + "draft.txt", work + "cil.cil_12.3");
  // Texts of the user's under names the system gives its own files: the
  // version lock's file, a temporary of a save of the list, guards and lock
  // lists of files that are no documents of the version (one with a line
  // that starts as a writer's would).
  const std::map<std::string, std::string> texts = {
      {"cillock.cil", "my lock notes\r\n"}, {"cil.cil_123.4", "list kept by hand\r\n"},
      {"notes.md$", "dollar notes\r\n"},   {"prices.$", "12.50\r\n"},
      {"report.v1_", "user lockname\r\n"}, {"plan.tx_", "draft plan\r\n"}};
  for (const auto& [name, text] : texts) LifeStore::WriteFile(work + name, text);
  // What killed runs left, which is the system's: a save of the list killed
  // inside its header, and a guard of a document's lock list. The same
  // start of a list under such a name without the save's mark (an earlier
  // build's, or a user's) is nothing known to be the system's.
  const std::string dead = LifeStore::DeadPid();
  LifeStore::WriteLeftTemporary(work + "cil.cil_" + dead + ".77", "!Kivras");
  LifeStore::WriteFile(work + "install.tx$", dead + "/" + sys_MachineName() + "\r\n");
  const std::string unmarked = "cil.cil_" + dead + ".78";
  LifeStore::WriteFile(work + unmarked, "!Kivras");
  std::set<std::string> users{"cil.cil_12.3", "draft.txt", "install.BAK", "notes", "pipe", unmarked};
  for (const auto& each : texts) users.insert(each.first);

  run = store.Run({"release", "product", "manual", "w", "r3"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  for (const std::string& kept : users) {
    const std::string shown = kept == "notes" ? "notes/" : kept;
    EXPECT_TRUE(Has(run.output, "release product: kept in the work folder: " + work + shown + "\n")) << run.output;
  }
  EXPECT_TRUE(Has(run.output, "release product: the work folder stays: " + work)) << run.output;
  EXPECT_FALSE(Has(run.output, "was not successfully removed")) << run.output;
  // The version's list, its attribute file and the stored working file are
  // gone, with what killed runs left; the user's files are there byte for
  // byte.
  EXPECT_EQ(Names(work), users);
  for (const auto& [name, text] : texts) EXPECT_EQ(LifeStore::ReadFile(work + name), text) << name;
  EXPECT_EQ(LifeStore::ReadFile(work + "draft.txt"), "IDEAS\r\n");
  EXPECT_EQ(LifeStore::ReadFile(work + unmarked), "!Kivras");
  EXPECT_EQ(LifeStore::ReadFile(work + "install.BAK"), "undone work\r\n");
  EXPECT_EQ(LifeStore::ReadFile(work + "notes/n.txt"), "note\r\n");
  struct stat status {};
  ASSERT_EQ(::lstat((work + "pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_TRUE(fs::is_symlink(work + "cil.cil_12.3"));

  // r3 holds the released document and nothing of the user's.
  const std::string main = LifeStore::ReadFile(store.ProductFile("manual"));
  EXPECT_TRUE(Has(main, "+w-r1-r3\r\n$install.txt;2--2\r\n+w--r1")) << main;
  EXPECT_FALSE(Has(main, "draft")) << main;
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("manual") + "install.2"), "second\r\n");
  run = store.Run({"get", "fileattribute", "(manual;r3)install.txt", "Author"});
  EXPECT_EQ(run.output, "jdoe\n");

  // A new work version in the folder, with a changed document, deleted: its
  // list and working file go, the user's files stay, named, and the
  // deletion is made.
  ASSERT_EQ(store.Run({"update", "product", "manual"}).exit_code, 0);
  ASSERT_EQ(store.Run({"update", "document", "(manual;w)install.txt"}).exit_code, 0);
  ASSERT_TRUE(LifeStore::Exists(work + "install.txt"));
  run = store.Run({"delete", "product", "manual", "w"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  for (const std::string& kept : users) {
    const std::string shown = kept == "notes" ? "notes/" : kept;
    EXPECT_TRUE(Has(run.output, "delete product: kept in the work folder: " + work + shown + "\n")) << run.output;
  }
  EXPECT_TRUE(Has(run.output, "delete product: the work folder stays: " + work)) << run.output;
  EXPECT_FALSE(Has(run.output, "was not successfully removed")) << run.output;
  EXPECT_EQ(Names(work), users);
  for (const auto& [name, text] : texts) EXPECT_EQ(LifeStore::ReadFile(work + name), text) << name;
  EXPECT_EQ(LifeStore::ReadFile(work + "notes/n.txt"), "note\r\n");
  ASSERT_EQ(::lstat((work + "pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_FALSE(Has(LifeStore::ReadFile(store.ProductFile("manual")), "+w--r3")) << "the version is gone";
  EXPECT_EQ(store.Run({"check", "all"}).exit_code, 0);
}

// A lock list of a document of the version is read as one whatever it
// holds: a line in it that is no lock line refuses the release and the
// deletion of the version, naming the list and the line, and nothing goes.
TEST(WorkFolderRelease, ADamagedLockListOfADocumentIsRefusedNamingItsLine) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string work = store.WorkDir("p", "w");
  const std::string list = work + "a.tx_";
  LifeStore::WriteFile(list, "user lockname\r\n");
  const std::string main = LifeStore::ReadFile(store.ProductFile("p"));
  const std::string version = LifeStore::ReadFile(store.WorkFile("p", "w"));
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"release", "product", "p", "w", "r1"},
        std::vector<std::string>{"delete", "product", "p", "w"}}) {
    const CommandRun run = store.Run(words);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "damaged lock list: " + list +
                                    ": line 1 ('user lockname'): no lock line: its kind is none of w, D and d"))
        << run.output;
    EXPECT_EQ(Names(work), (std::set<std::string>{"a.tx_", "a.txt", "cil", "cil.cil"})) << words[0];
    EXPECT_EQ(LifeStore::ReadFile(list), "user lockname\r\n");
    EXPECT_EQ(LifeStore::ReadFile(store.ProductFile("p")), main) << words[0];
    EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("p", "w")), version) << words[0];
  }
}

// A working file release document could not remove stays named beside the
// release, which is made: its answer is the recorded release's.
TEST(WorkFolderRelease, ReleaseDocumentNamesAWorkingFileItCouldNotRemove) {
  LifeStore store;
  store.MakeProductWithWork("p", {"a.txt"});
  const std::string working = store.WorkDir("p", "w") + "a.txt";
  ASSERT_EQ(::chmod(working.c_str(), 0444), 0);
  const CommandRun run = store.Run({"release", "document", "(p;w)a.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(Has(run.output, "release document: can not delete: " + working)) << run.output;
  EXPECT_TRUE(Has(run.output, "release document: kept in the work folder: " + working)) << run.output;
  EXPECT_EQ(LifeStore::ReadFile(working), "text of a.txt\r\n");
  EXPECT_TRUE(Has(LifeStore::ReadFile(store.WorkFile("p", "w")), "$a.txt;1--1\r\n"));
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "a.1"), "text of a.txt\r\n");
}

}  // namespace
