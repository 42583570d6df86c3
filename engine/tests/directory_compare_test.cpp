// A user's directory compared with a version and copied into it: the
// workers the object model calls, on a store built with the commands and a
// real directory beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/db/lock.h"
#include "base/text/textset.h"
#include "engine/commands/directory.h"
#include "engine/store/tests/capture.h"
#include "engine/tests/life_fixture.h"

namespace {

namespace fs = std::filesystem;

// Keeps the order in which the set iterates, so comparing the result with a vector checks order as
// well as content.
std::vector<std::string> Names(const TextSet& set) { return {set.begin(), set.end()}; }

// Sets access and modification time alike, with no fraction of a second. A failed ASSERT here
// leaves only this helper; the calling test runs on.
void SetTime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Whole seconds only. When stat fails the test is marked failed and the zeroed struct yields 0.
time_t TimeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mtime;
}

// p released as r1 (a.txt, b.txt, c.txt stored as a.1, b.1, c.1), in update
// state on top of it; the user's directory "mine" beside the store.
class UserDirectory : public ::testing::Test {
 protected:
  // The release must come before the update, which opens the released product for changes again.
  // `dir` keeps its trailing slash because file names are appended to it directly. The empty `sub`
  // is there to show that a subdirectory is not reported.
  void SetUp() override {
    store.MakeProductWithWork("p", {"a.txt", "b.txt", "c.txt"});
    ASSERT_EQ(store.RunHere("release product p w r1"), 0);
    ASSERT_EQ(store.RunHere("update product p"), 0);
    dir = store.Root() + "mine/";
    fs::create_directories(dir + "sub");
  }
  // The time is set last, since writing the file would replace it.
  void Write(const std::string& name, const std::string& text, time_t seconds) {
    LifeStore::WriteFile(dir + name, text);
    SetTime(dir + name, seconds);
  }
  // Takes the stored name, such as a.1, not the document name a.txt.
  time_t Stored(const std::string& file) { return TimeOf(store.ProductDir("p") + file); }

  LifeStore store;
  std::string dir;
  TextSet added, ignored, changed;
};

TEST_F(UserDirectory, NewIgnoredAndChangedFiles) {
  Write("new.txt", "new\r\n", 1000);
  // Five seconds away from the stored a.1, which is enough to count as changed.
  Write("a.txt", "edited\r\n", Stored("a.1") + 5);
  // The bytes differ but the time equals that of b.1, so b.txt must not be reported: the time
  // decides here, not the content.
  Write("b.txt", "other bytes, same time\r\n", Stored("b.1"));
  Write("notes.bak", "x", 1000);
  Write("marked.txt", "x", 1000);
  // marked.txt is ignored through this attribute, while notes.bak is ignored through the pattern
  // passed to the comparison.
  ASSERT_EQ(store.RunHere("put attribute " + dir + "vba.oaf documents/marked.txt/ignored 1"), 0);
  std::string state;
  ASSERT_EQ(lock_Lock(dir + "a.txt", 'w', true, &state, "", "", "", "someone"), 0) << state;
  // Five written files, `sub`, vba.oaf and the lock list make 8 entries. This proves that the lock
  // list exists before the comparison is expected to leave it out.
  const size_t entries = static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
  ASSERT_GE(entries, 8u) << "a lock list beside the files";

  ReportCapture capture;
  // c.txt is in the version but not in the directory, and it appears in none of the three sets.
  EXPECT_EQ(cmd_CompareDirectoryWithVersion("show new", "p", dir, "w", {"*.bak"}, added, ignored, changed), 0)
      << capture.Joined();
  EXPECT_EQ(Names(added), std::vector<std::string>{"new.txt"});
  EXPECT_EQ(Names(ignored), (std::vector<std::string>{"marked.txt", "notes.bak"}));
  EXPECT_EQ(Names(changed), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(cmd_CompareDirectoryWithVersion("show new", "q", dir, "w", {}, added, ignored, changed), -1);
  EXPECT_EQ(capture.reports.back().text, "show new: unknown product: q");
}

TEST_F(UserDirectory, OnlyAttributeAndLockFilesAndSubdirectoriesGiveNothing) {
  ASSERT_EQ(store.RunHere("put attribute " + dir + "vba.oaf documents/x/ignored 1"), 0);
  std::string state;
  // gone.txt itself is never written, so its lock list stands without a document beside it.
  ASSERT_EQ(lock_Lock(dir + "gone.txt", 'w', true, &state, "", "", "", "someone"), 0) << state;
  EXPECT_EQ(cmd_CompareDirectoryWithVersion("show new", "p", dir, "w", {}, added, ignored, changed), 0);
  EXPECT_EQ(added.Count() + ignored.Count() + changed.Count(), 0);
}

TEST_F(UserDirectory, CopyCreatesAndUpdates) {
  Write("new.txt", "new\r\n", 1000);
  Write("a.txt", "edited\r\n", Stored("a.1") + 5);
  Write("notes.bak", "x", 1000);
  ReportCapture capture;
  ASSERT_EQ(cmd_CopyFromDirectory("copy", "p", dir, "w", {"*.bak"}), 0) << capture.Joined();
  // notes.bak matches the pattern and gives no line, and b.txt and c.txt, absent from the
  // directory, give none either.
  EXPECT_EQ(capture.Joined(),
            "Create: (p;w)new.txt\nCopy To File (p;w)new.txt\nUpdate: (p;w)a.txt\nCopy To File (p;w)a.txt\n");
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  // a.txt was released as version 1, so the update lists it as version 2; new.txt starts at 1.
  EXPECT_NE(work.find("$a.txt;2--\r\n"), std::string::npos) << work;
  EXPECT_NE(work.find("$new.txt;1--\r\n"), std::string::npos) << work;
  EXPECT_EQ(work.find("notes"), std::string::npos) << work;
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "w") + "a.txt"), "edited\r\n");
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "w") + "new.txt"), "new\r\n");
  // The released bytes stay as they were; the edit went to the work directory.
  EXPECT_EQ(LifeStore::ReadFile(store.ProductDir("p") + "a.1"), "text of a.txt\r\n");

  // A working copy is only overwritten.
  Write("a.txt", "edited again\r\n", 2000);
  // Drops the reports of the first copy so that the next check sees the second alone.
  capture.reports.clear();
  ASSERT_EQ(cmd_CopyFromDirectory("copy", "p", dir, "w", {"*.bak"}), 0) << capture.Joined();
  EXPECT_EQ(capture.Joined(), "Copy To File (p;w)a.txt\n");
  EXPECT_EQ(LifeStore::ReadFile(store.WorkDir("p", "w") + "a.txt"), "edited again\r\n");
  // The list is the same byte for byte: a.txt stays at version 2 instead of moving on to 3.
  EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("p", "w")), work);
}

TEST_F(UserDirectory, NamedFilesAloneAreCopied) {
  Write("new.txt", "new\r\n", 1000);
  Write("other.txt", "other\r\n", 1000);
  Write("a.txt", "edited\r\n", Stored("a.1") + 5);
  Write("b.txt", "edited\r\n", Stored("b.1") + 5);
  ReportCapture capture;
  // The last argument limits the copy: other.txt is new and b.txt is changed, yet neither is
  // named, so both are left alone.
  ASSERT_EQ(cmd_CopyFromDirectory("copy", "p", dir, "w", {}, {"a.txt", "new.txt"}), 0) << capture.Joined();
  EXPECT_EQ(capture.Joined(),
            "Create: (p;w)new.txt\nCopy To File (p;w)new.txt\nUpdate: (p;w)a.txt\nCopy To File (p;w)a.txt\n");
  const std::string work = LifeStore::ReadFile(store.WorkFile("p", "w"));
  EXPECT_EQ(work.find("other"), std::string::npos) << work;
  EXPECT_EQ(work.find("$b.txt;2"), std::string::npos) << work;
  EXPECT_FALSE(fs::exists(store.WorkDir("p", "w") + "b.txt"));
}

TEST_F(UserDirectory, ReservedAndDottedNamesStopTheCopy) {
  const std::string before = LifeStore::ReadFile(store.WorkFile("p", "w"));
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"cil.cil", "copy: reserved document name: cil.cil"},
      {"memo.", "copy: last character in name may not be a period: memo."},
      {"a b.txt", "copy: illegal document name: a b.txt"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty directory, so the refusal can only come from its own file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write(c.file, "x", 1000);
    ReportCapture capture;
    EXPECT_EQ(cmd_CopyFromDirectory("copy", "p", dir, "w", {}), -1) << c.file;
    // Guards the call to back() below, which needs at least one report.
    ASSERT_FALSE(capture.reports.empty()) << c.file;
    EXPECT_EQ(capture.reports.back().text, c.message);
    EXPECT_EQ(LifeStore::ReadFile(store.WorkFile("p", "w")), before) << c.file;
  }
  // An empty directory name is refused as well.
  EXPECT_EQ(cmd_CopyFromDirectory("copy", "p", "", "w", {}), -1);
}

}  // namespace
