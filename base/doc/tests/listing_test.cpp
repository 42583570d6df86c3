// Directory walks and file listings on real temporary trees.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "base/doc/dir_reader.h"
#include "base/doc/doc_handle.h"
#include "base/doc/list_sources.h"
#include "base/doc/tests/doc_test_util.h"
#include "base/sys/sys_state.h"

namespace {

using doctest::ReadBytes;
using doctest::Reports;
using doctest::TempDir;
using doctest::WriteBytes;

// The tree mixes five files with three directories, one of them named m.txt, so that sorting,
// grouping and pattern matching can be told apart for both kinds.
class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Listing files are made in a directory of this test's own: names made by
    // another test process could otherwise take a deleted listing's name.
    const char* saved = getenv("ORVATMP");
    // The value is copied before setenv, which may invalidate the pointer getenv returned; nullopt
    // keeps "not set" apart from "set to nothing".
    saved_tmp_ = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
    setenv("ORVATMP", tmp_.path().c_str(), 1);
    sys_ResetForTests();
    dir_FindResetForTests();
    for (const char* name : {"b.txt", "A.txt", "c.doc", "README", "x.txt.bak"}) WriteBytes(dir_.File(name), "x");
    for (const char* name : {"zdir", "adir", "m.txt"}) ::mkdir(dir_.File(name).c_str(), 0755);
  }
  void TearDown() override {
    dir_FindResetForTests();
    if (saved_tmp_) {
      setenv("ORVATMP", saved_tmp_->c_str(), 1);
    } else {
      unsetenv("ORVATMP");
    }
    sys_ResetForTests();
  }

  std::string Root() const { return dir_.path().string(); }
  // The lines of a listing opened as a handle.
  std::string ListingOf(const std::string& name, bool listing) {
    // A failed step returns a marker text instead of a listing, so the caller's comparison shows
    // which step failed. The listing file is read while the handle lives, because it is deleted
    // with its source.
    auto handle = doc_Open(name, "", listing);
    if (!handle) return "<no handle>";
    EXPECT_EQ(handle->IsWild(), 1) << name;
    std::string path;
    if (handle->GetPath(path) != 0) return "<no path>";
    return ReadBytes(path);
  }
  TempDir dir_;
  TempDir tmp_;
  std::optional<std::string> saved_tmp_;
};

// Each line is d or f, the name, and CRLF. Sorting ignores case: README stands between c.doc and
// x.txt.bak, where byte order would put it right after A.txt.
TEST_F(Listing, ADirectoryListsDirectoriesFirstEachGroupSorted) {
  EXPECT_EQ(ListingOf(Root(), true),
            "dadir\r\ndm.txt\r\ndzdir\r\nfA.txt\r\nfb.txt\r\nfc.doc\r\nfREADME\r\nfx.txt.bak\r\n");
  EXPECT_EQ(ListingOf(Root() + "/", true), ListingOf(Root(), true));
}

// A pattern has to match the whole name: "*.txt" takes the directory m.txt but not x.txt.bak. A
// pattern that matches nothing gives an empty listing, not a failure.
TEST_F(Listing, PatternsFilterFilesAndDirectoriesAlike) {
  EXPECT_EQ(ListingOf(Root() + "/*.txt", false), "dm.txt\r\nfA.txt\r\nfb.txt\r\n");
  EXPECT_EQ(ListingOf(Root() + "/?.doc", false), "fc.doc\r\n");
  // "*.*" is every name, with an extension or without one.
  EXPECT_EQ(ListingOf(Root() + "/*.*", false), ListingOf(Root(), true));
  EXPECT_EQ(ListingOf(Root() + "/nothing*", false), "");
}

TEST_F(Listing, NamesThatWouldBreakALineAreLeftOutWithAWarning) {
  WriteBytes(dir_.File("bad\nname.txt"), "x");
  WriteBytes(dir_.File("quote\".txt"), "x");
  Reports reports;
  EXPECT_EQ(ListingOf(Root() + "/*.txt", false), "dm.txt\r\nfA.txt\r\nfb.txt\r\n");
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_EQ(reports.levels[0], MSG_WARNING);
  // The directory is read in no fixed order, so the reports are sorted before the first is
  // checked; in its text the line break is shown as a question mark.
  std::sort(reports.texts.begin(), reports.texts.end());
  EXPECT_EQ(reports.texts[0], "Warning: name left out of the listing of " + Root() + "/*.txt: bad?name.txt");
}

TEST_F(Listing, AllDrivesIsAListingOfTheDrivesThisPlatformHasNone) {
  EXPECT_EQ(ListingOf("file:///", false), "");
}

TEST_F(Listing, ListingSourcesAreReadOnlyDocumentsThatExist) {
  auto handle = doc_Open(Root(), "", true);
  ASSERT_TRUE(handle);
  DocSource& source = handle->source();
  // The mask joins three bits, 0x100, 0x80 and 0x40. Comparing with the whole mask demands all
  // three, where a test for nonzero would pass with one.
  EXPECT_EQ(source.State() & 0x1c0u, 0x1c0u);
  EXPECT_EQ(source.Exists(), 1);
  EXPECT_EQ(source.Lock(), -1);
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.Delete(), -1);
  EXPECT_EQ(source.Commit(), -1);
  std::string path;
  ASSERT_EQ(handle->GetPath(path), 0);
  handle.reset();
  struct stat status;
  EXPECT_NE(::stat(path.c_str(), &status), 0) << "the listing file goes with its source";
}

TEST_F(Listing, DirectoryReaderMarksDirectoriesAndKeepsItsEnd) {
  DirectoryReader reader;
  ASSERT_EQ(reader.Open(Root() + "/*.*", true), 0);
  std::vector<std::string> names;
  std::string name;
  while (reader.ReadNext(name) == 0) names.push_back(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "README", "adir/", "b.txt", "c.doc", "m.txt/", "x.txt.bak",
                                             "zdir/"}));
  EXPECT_EQ(reader.ReadNext(name), -2);
  EXPECT_EQ(name, "");
  EXPECT_EQ(reader.Close(), 0);

  // Open succeeds on a missing directory; the failure shows at the first ReadNext, repeats at the
  // next one, and Close returns it too. This -1 is distinct from the -2 that marks a normal end.
  DirectoryReader missing;
  ASSERT_EQ(missing.Open(Root() + "/nodir/*", false), 0);
  EXPECT_EQ(missing.ReadNext(name), -1);
  EXPECT_EQ(missing.ReadNext(name), -1);
  EXPECT_EQ(missing.Close(), -1);

  WildFileLister lister("*.txt", Root() + "/", true);
  std::vector<std::string> listed;
  bool is_directory = false;
  while (lister.Next(name, is_directory) == 0) listed.push_back(name + (is_directory ? " dir" : ""));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"A.txt", "b.txt", "m.txt dir"}));
  WildFileLister nothing("*", Root() + "/nodir/", true);
  EXPECT_EQ(nothing.Next(name, is_directory), -1);
}

// The third argument of dir_Find is 0 to start a search, 1 to go on and 2 to end it early. A
// result of 0 with an empty name means that the search is over.
TEST_F(Listing, DirFindGivesEveryDirectoryAndTheMatchingFiles) {
  ::mkdir(dir_.File("adir/sub").c_str(), 0755);
  WriteBytes(dir_.File("adir/in.txt"), "x");
  std::vector<std::string> found, inner;
  std::string name;
  ASSERT_EQ(dir_Find(Root() + "/*.doc", name, 0, true), 0);
  while (!name.empty()) {
    found.push_back(name);
    // A search of another directory in between does not disturb this one.
    std::string other;
    // The test for an empty inner list runs the nested search once, in the middle of the outer
    // one.
    if (inner.empty()) {
      ASSERT_EQ(dir_Find(Root() + "/adir/*.txt", other, 0, false), 0);
      while (!other.empty()) {
        inner.push_back(other);
        ASSERT_EQ(dir_Find(Root() + "/adir/*.txt", other, 1, false), 0);
      }
    }
    ASSERT_EQ(dir_Find(Root() + "/*.doc", name, 1, true), 0);
  }
  std::sort(found.begin(), found.end());
  std::sort(inner.begin(), inner.end());
  // The pattern filters files only: m.txt/ and sub are given though neither matches. The last
  // argument adds the slash to directories, so sub comes without one.
  EXPECT_EQ(found, (std::vector<std::string>{"adir/", "c.doc", "m.txt/", "zdir/"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"in.txt", "sub"}));
  // The search ended by itself; going on without one fails.
  EXPECT_EQ(dir_Find(Root() + "/*.doc", name, 1, true), -1);
  EXPECT_EQ(dir_Find(Root() + "/nodir/*", name, 0, true), -1);

  ASSERT_EQ(dir_Find(Root() + "/*", name, 0, false), 0);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(dir_Find(Root() + "/*", name, 2, false), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(dir_Find(Root() + "/*", name, 1, false), -1);
}

}  // namespace
