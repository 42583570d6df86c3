#include "base/db/cil_cursor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "base/db/cil_files.h"
#include "base/db/cil_stream.h"
#include "base/db/tests/db_fixture.h"
#include "base/names/convert_table.h"
#include "base/sys/files/file_io.h"

namespace {

using dbtest::DbTree;
using dbtest::Reports;

// Products of the list walk, each with its versions and their entries:
//   "P name location-suffix version" / "V name" / "E line-kind name version".
std::string Walk(CilCursor& cursor, const DbTree& db, bool versions = true) {
  std::string trace;
  auto local = [&db](std::string_view location) {
    std::string text(location);
    if (text.rfind(db.Root(), 0) == 0) text = "~" + text.substr(db.Root().size());
    return text;
  };
  while (cursor.NextProduct() == 0) {
    const CilRecord& product = cursor.ProductEntry();
    trace += "P " + std::string(product.ProductName()) + " " + local(product.ProductLocation()) + " " +
             std::string(product.ProductVersion()) + (product.IsFlagged() ? " #" : "") + "\n";
    if (!versions) continue;
    CilCursor reader;
    if (reader.OpenProduct(product.ProductName(), product.ProductLocation()) != 0) continue;
    while (reader.NextVersion() == 0) {
      trace += " V " + std::string(reader.Version().VersionName()) + "\n";
      while (reader.NextEntry() == 0) {
        trace += "  E " + std::string(1, reader.Entry().Kind()) + " " + std::string(reader.Entry().EntryName()) + " " +
                 reader.EntryVersion() + "\n";
      }
    }
  }
  return trace;
}

// Overrides, a product of products whose references form a cycle, work
// versions with and without their own cil file.
class CursorTree : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Base({"%alpha {root} 1.0 ", "%beta {root} w ", "%beta {root}/other w #", "`grp {root} 1.0 "});
    db.Product("alpha", {"+w-", "+w--1.0-first", "$a.txt;1-w-1", "$b.txt;1-w-2", "+w--2.0", "$a.txt;2-w-3"});
    db.Work("alpha", "w", {"$a.txt;3-w-", "$new.txt;1-w-"});
    db.Product("beta", {"+w-"});  // its work version has no cil file
    db.Product("beta", {"+w-", "+w--1.0", "$x.txt;1-w-1"}, db.Path("other"));
    db.Work("beta", "w", {"$never.txt;1-w-"});  // only the override's work file would be read
    db.Product("grp", {"+w--1.0", "%gamma {root} 1.0 ", "`loop {root} 1.0 "});
    db.Product("loop", {"+w--1.0", "`grp {root} 1.0 ", "%delta {root} 1.0 "});
    db.Product("gamma", {"+w--1.0"});
    db.Product("delta", {"+w--1.0"});
  }
  DbTree db;
};

TEST_F(CursorTree, ModesChooseBetweenOverridesAndTheirOriginals) {
  const std::string tail = "P grp ~ 1.0\nP gamma ~ 1.0\nP loop ~ 1.0\nP delta ~ 1.0\n";
  struct Case {
    int mode;
    std::string trace;
  };
  const Case cases[] = {
      {0, "P alpha ~ 1.0\nP beta ~/other w #\n" + tail},
      {1, "P alpha ~ 1.0\nP beta ~ w\n" + tail},
      {2, "P alpha ~ 1.0\nP beta ~ w\nP beta ~/other w #\n" + tail},
  };
  for (const Case& c : cases) {
    for (int follow : {1, 0}) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + " follow " + std::to_string(follow));
      Reports reports;
      CilCursor cursor;
      cursor.SetMode(c.mode);
      cursor.SetFollowPaths(follow);
      EXPECT_EQ(Walk(cursor, db, false), c.trace);
      EXPECT_EQ(cursor.NextProduct(), -2);
      EXPECT_EQ(reports.All(), "");
    }
  }
}

TEST_F(CursorTree, VersionsAndEntriesIncludingWorkVersions) {
  Reports reports;
  CilCursor cursor;
  std::string trace = Walk(cursor, db);
  EXPECT_EQ(trace.substr(0, trace.find("P beta")),
            "P alpha ~ 1.0\n"
            " V w\n"
            "  E $ a.txt w3\n"
            "  E $ new.txt w1\n"
            " V 1.0\n"
            "  E $ a.txt w1\n"
            "  E $ b.txt w1\n"
            " V 2.0\n"
            "  E $ a.txt w2\n");
  EXPECT_NE(trace.find("P beta ~/other w #\n V w\n V 1.0\n  E $ x.txt w1\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("P grp ~ 1.0\n V 1.0\n  E % gamma 1.0\n  E ` loop 1.0\n"), std::string::npos) << trace;
  EXPECT_EQ(reports.All(), "") << "a work version without its own file has no records and no message";
}

TEST_F(CursorTree, EntriesEndAtTheNextVersionWithoutLosingIt) {
  CilCursor cursor;
  ASSERT_EQ(cursor.OpenProduct("alpha", db.Root()), 0);
  ASSERT_EQ(cursor.NextNamedVersion(), 0);
  ASSERT_EQ(cursor.NextVersion(), 0);
  EXPECT_EQ(cursor.Version().VersionName(), "1.0");
  ASSERT_EQ(cursor.NextEntry(), 0);
  ASSERT_EQ(cursor.NextEntry(), 0);
  EXPECT_EQ(cursor.NextEntry(), -2);
  EXPECT_EQ(cursor.NextEntry(), -2) << "the next version's records are not this version's";
  ASSERT_EQ(cursor.NextVersion(), 0);
  EXPECT_EQ(cursor.Version().VersionName(), "2.0");
  ASSERT_EQ(cursor.NextEntry(), 0);
  EXPECT_EQ(cursor.EntryVersion(), "w2");
  EXPECT_EQ(cursor.NextEntry(), -2);
  EXPECT_EQ(cursor.NextVersion(), -2);
}

TEST_F(CursorTree, FindProductUsesTheCacheAndFallsBackToTheWalk) {
  {
    CilCursor first;
    ASSERT_EQ(first.FindProduct("DELTA", false), 0);
    EXPECT_EQ(first.ProductEntry().ProductName(), "delta");
  }
  std::string path;
  std::string directory;
  ASSERT_EQ(cil_Locations().Lookup("delta", &path, &directory), 0);
  EXPECT_EQ(path, "/grp/loop");
  EXPECT_EQ(directory, db.Root());

  CilCursor second;
  ASSERT_EQ(second.FindProduct("delta", false), 0);
  ASSERT_EQ(second.NextVersion(), 0);
  EXPECT_EQ(second.Version().VersionName(), "1.0");

  // The cached path no longer leads there: the full walk still finds it.
  cil_Locations().Set("delta", std::string_view("/nowhere"), "/nowhere");
  CilCursor third;
  ASSERT_EQ(third.FindProduct("delta", false), 0);
  ASSERT_EQ(cil_Locations().Lookup("delta", &path, &directory), 0);
  EXPECT_EQ(path, "/grp/loop");

  CilCursor direct;
  ASSERT_EQ(direct.FindProduct("alpha", true), 0);
  ASSERT_EQ(direct.FindProduct("alpha", true), 0);
  ASSERT_EQ(direct.NextVersion(), 0);

  Reports reports;
  CilCursor missing;
  EXPECT_EQ(missing.FindProduct("nosuch", false), -1);
  EXPECT_EQ(reports.All(), "");
}

TEST_F(CursorTree, ProductExists) {
  EXPECT_EQ(cil_ProductExists("ALPHA", ""), 1);
  EXPECT_EQ(cil_ProductExists("alpha", "1.0"), 1);
  EXPECT_EQ(cil_ProductExists("alpha", "2.0"), 0);
  EXPECT_EQ(cil_ProductExists("beta", "W"), 1);
  EXPECT_EQ(cil_ProductExists("gamma", ""), 0) << "only the base file is asked";
}

TEST(CursorTest, WrongDefaultVersionIsReportedAndTheWalkGoesOn) {
  DbTree db;
  db.Base({"`grp {root} 9.9 ", "`other {root} 1.0 "});
  db.Product("grp", {"+w--1.0", "%lost {root} 1.0 "});
  db.Product("other", {"+w--1.0-one", "%found {root} 1.0 "});
  Reports reports;
  CilCursor cursor;
  EXPECT_EQ(Walk(cursor, db, false), "P grp ~ 9.9\nP other ~ 1.0\nP found ~ 1.0\n");
  EXPECT_EQ(reports.All(), "Wrong default version: (grp;9.9)\n");
}

// A reference met in the base file and again in a listed version, or on a
// way back to itself, is opened once.
TEST(CursorTest, ReferencesAreOpenedOnceAndAliasesNameVersions) {
  DbTree db;
  db.Base({"`grp {root} one ", "%a {root} 1.0 ", "`sub {root} 1.0 "});
  db.Product("grp", {"+w--1.0-one", "`sub {root} 1.0 "});
  db.Product("sub", {"+w--1.0", "`grp {root} 1.0 ", "%leaf {root} 1.0 "});
  CilCursor cursor;
  EXPECT_EQ(Walk(cursor, db, false), "P grp ~ one\nP a ~ 1.0\nP sub ~ 1.0\nP leaf ~ 1.0\n");
}

TEST(CursorTest, WithoutFollowingPathsAVersionLineEndsTheBaseList) {
  DbTree db;
  db.Base({"%a {root} 1.0 ", "+w-", "%b {root} 1.0 "});
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  EXPECT_EQ(Walk(cursor, db, false), "P a ~ 1.0\n");
}

TEST(CursorTest, ProductPathsResolveAndReferenceCyclesEnd) {
  DbTree db;
  db.Base({"/products /grp/loop", "%alpha {root} 1.0 ", "`grp {root} 1.0 "});
  db.Product("grp", {"+w--1.0", "%gamma {root} 1.0 ", "`loop {root} 1.0 "});
  db.Product("loop", {"+w--1.0", "`grp {root} 1.0 ", "%delta {root} 1.0 "});
  Reports reports;
  CilCursor cursor;
  EXPECT_EQ(Walk(cursor, db, false), "P alpha ~ 1.0\nP gamma ~ 1.0\nP loop ~ 1.0\nP grp ~ 1.0\nP delta ~ 1.0\n");
  EXPECT_EQ(reports.All(), "");
  std::string path;
  std::string directory;
  ASSERT_EQ(cursor.OwnLocations().Lookup("delta", &path, &directory), 0);
  EXPECT_EQ(path, "/grp/loop");
  EXPECT_EQ(cursor.ProductPaths(), std::vector<std::string>{"/grp/loop"});
}

TEST(CursorTest, BaseRecordsAndAnOwnBaseFile) {
  DbTree db;
  db.Base({"%a {root} 1.0 "});
  db.File(db.Path("mine.cil"), {"/products /x", "; note", "%b {root} 2.0 #"});
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  cursor.SetBaseFile(db.Path("mine.cil"));
  std::string kinds;
  while (cursor.NextBaseRecord() == 0) kinds += cursor.Entry().Kind();
  EXPECT_EQ(kinds, "/?%");
  EXPECT_EQ(cursor.NextBaseRecord(), -2);
}

TEST(CursorTest, BadFilesAreReportedAndAMissingBaseFileIsSilent) {
  DbTree db;
  {
    Reports reports;
    CilCursor cursor;
    EXPECT_EQ(cursor.NextProduct(), -1);
    EXPECT_EQ(reports.All(), "");
  }
  dbtest::WriteRaw(db.BaseFile(), "!Kivrasto=4\r\n%a x 1 \r\n");
  {
    Reports reports;
    CilCursor cursor;
    EXPECT_EQ(cursor.NextProduct(), -1);
    EXPECT_EQ(reports.All(), "Illegal format in file " + db.BaseFile() + "\n");
  }
  dbtest::WriteRaw(db.BaseFile(), "");
  {
    Reports reports;
    CilCursor cursor;
    EXPECT_EQ(cursor.NextProduct(), -1);
    EXPECT_EQ(reports.All(), "Unable to read file " + db.BaseFile() + "\n");
  }
  db.Base({"%a {root} 1.0 "});
  {
    Reports reports;
    CilCursor cursor;
    ASSERT_EQ(cursor.NextProduct(), 0);
    EXPECT_EQ(cursor.NextVersion(), -1);
    EXPECT_EQ(reports.All(), "File not found: " + db.Root() + "/ra/cil.cil\n");
  }
  // A line over 300 characters is not cut into records: the list is not
  // read at all, and the message names the line.
  db.Product("a", {"+w--1.0", "$" + std::string(300, 'x') + ";1-w-1", "$after.txt;1-w-2"});
  {
    Reports reports;
    CilCursor cursor;
    EXPECT_EQ(cursor.OpenProduct("a", db.Root()), -1);
    EXPECT_EQ(reports.All(), "damaged version list: " + db.Root() + "/ra/cil.cil: line 3 ('$" + std::string(39, 'x') +
                                 "...'): the line holds 307 characters, more than the 300 a reader takes\n");
  }
}

TEST(CursorTest, NamesFromRecordsNeverLeaveTheirDirectory) {
  DbTree db;
  db.Base({"%../etc {root} 1.0 ", "%ok {root} 1.0 "});
  db.Product("ok", {"+w-", "$../../x;1-w-", "$good.txt;1-w-"});
  Reports reports;
  CilCursor cursor;
  ASSERT_EQ(cursor.NextProduct(), 0);
  EXPECT_EQ(cursor.NextVersion(), -1);
  EXPECT_EQ(reports.All(), "Illegal name in product database: '../etc'\n");

  struct Case {
    const char* name;
    int safe;
  };
  const Case cases[] = {{"doc.txt", 1}, {"a b", 1}, {"", 0},     {".", 0},   {"..", 0},
                        {"a/b", 0},     {"a\\b", 0}, {"c:x", 0}, {"..x", 1}};
  for (const Case& c : cases) EXPECT_EQ(cil_IsSafeName(c.name), c.safe) << c.name;
  // Every byte, alone, at either end and inside a name, answers as the
  // plain rule: no separator, drive colon or NUL; never "." or "..".
  auto plain_rule = [](std::string_view name) {
    if (name.empty() || name == "." || name == "..") return 0;
    for (const char c : name)
      if (c == '/' || c == '\\' || c == ':' || c == '\0') return 0;
    return 1;
  };
  for (int byte = 0; byte < 256; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    for (const std::string& name : {c, c + c, "a" + c, c + "b", "ab" + c + "cd", "." + c, c + "."}) {
      EXPECT_EQ(cil_IsSafeName(name), plain_rule(name)) << "byte " << byte << " in '" << name << "'";
    }
    // At every place of names long and short, alone or beside its neighbours.
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string name(length, 'x');
        name[at] = c[0];
        ASSERT_EQ(cil_IsSafeName(name), plain_rule(name)) << "byte " << byte << " at " << at << " of " << length;
        for (std::size_t also = at + 1; also < length; ++also) name[also] = static_cast<char>(byte + also);
        ASSERT_EQ(cil_IsSafeName(name), plain_rule(name)) << "byte " << byte << " from " << at << " of " << length;
      }
    }
  }

  CilRecord entry;
  CilRecord version;
  CilRecord document;
  entry.Parse("%ok " + db.Root() + " w ");
  version.Parse("+w-");
  std::string path;
  document.Parse("$good.txt;1-w-");
  ASSERT_EQ(cil_DocumentPath(entry, version, document, path), 0);
  EXPECT_EQ(path, db.Root() + "/wok/good.txt");
  document.Parse("$good.txt;1-w-17");
  ASSERT_EQ(cil_DocumentPath(entry, version, document, path), 0);
  EXPECT_EQ(path, db.Root() + "/rok/good.17");
  document.Parse("$../../x;1-w-");
  EXPECT_EQ(cil_DocumentPath(entry, version, document, path), -1);
  EXPECT_EQ(path, "");
  document.Parse("$x.txt;1-w-..");
  EXPECT_EQ(cil_DocumentPath(entry, version, document, path), -1);
  version.Parse("+.-");
  document.Parse("$x.txt;1-w-");
  EXPECT_EQ(cil_DocumentPath(entry, version, document, path), -1);
}

}  // namespace

namespace {

// The base file from the home directory, and locations that the personal
// convert table maps.
TEST(CursorTest, DefaultBaseFileAndMountedLocations) {
  DbTree db;
  std::string old_home;
  env_Get("HOME", old_home);
  env_Set("HOME", db.Root());
  env_Set("CILBASE", "");
  sys_ResetForTests();
  convert_ResetForTests();
  dbtest::WriteRaw(db.Path("mount.cfg"), "/usr/proj " + db.Path("mounted") + "\n");
  db.Base({"%p /usr/proj 1.0 "});
  db.Product("p", {"+w--1.0"}, db.Path("mounted"));

  EXPECT_EQ(cil_BaseFileName(), db.BaseFile());
  EXPECT_EQ(cil_ConvertPath("/usr/proj/x"), db.Path("mounted/x"));
  CilCursor cursor;
  ASSERT_EQ(cursor.FindProduct("p", false), 0);
  EXPECT_EQ(cursor.ProductLocation(), db.Path("mounted"));
  ASSERT_EQ(cursor.NextVersion(), 0);
  EXPECT_EQ(cursor.Version().VersionName(), "1.0");

  env_Set("HOME", old_home);
  convert_ResetForTests();
}

}  // namespace

namespace {

// A file of every record kind, read record by record and written back from
// the records, is the same file byte for byte.
TEST(CursorTest, FilesRoundTripByteForByte) {
  DbTree db;
  const std::vector<std::string> lines = {
      "+w--",        "+w--1.0-one,first-3", "$doc.txt;1-w-",  "$a-b.txt;2-w-7-R", "%p {root} 1.0 ",
      "`grp {root} w #", "%my doc\t{root}\tv 1\t", "/products /grp/p", "/name\tvalue with blanks",
      "; a comment", ""};
  db.File(db.Path("in.cil"), lines);
  CilStream in;
  std::string message;
  bool not_found = false;
  ASSERT_EQ(cil_OpenFile(db.Path("in.cil"), in, &message, &not_found), 0) << message;
  SysFile out;
  ASSERT_EQ(rafcc_Open(out, db.Path("out.cil"), 0, 1, 0, 0), 0);
  ASSERT_EQ(rafcc_Write(out, cil_FormatHeader()), 0);
  std::string line;
  CilRecord record;
  while (in.ReadLine(line) == 0) {
    record.Parse(line);
    ASSERT_EQ(rafcc_Write(out, record.Format()), 0);
  }
  ASSERT_EQ(rafcc_Close(out), 0);
  EXPECT_EQ(dbtest::ReadRaw(db.Path("out.cil")), dbtest::ReadRaw(db.Path("in.cil")));
}

// A file's lines come the same from memory as from the disk, whatever its
// line ends: LF, CR LF, a CR inside a line, empty lines, and a last line
// with no end or with a CR and no LF; a rewind starts after the header.
TEST(CursorTest, LinesFromMemoryEndAsLinesFromTheDisk) {
  DbTree db;
  const std::string path = db.Path("ends.cil");
  const std::vector<std::string> bodies = {
      "\r\n$a.txt;1-w-\r\n+w--\n\n\r\n%p x w \r\n",
      "\n/k a\rb.txt\n+w--",
      "\r\n+w--\r",
      "\n\r\n\r\r\n$last;1-w-\n",
      "",
  };
  for (const std::string& body : bodies) {
    const std::string text = cil_FormatHeader() + body;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
    std::vector<std::string> disk;
    SysFile raw;
    std::string message;
    int missing = 0;
    ASSERT_EQ(rafcc_OpenRead(raw, path, message, missing), 0) << message;
    std::string line;
    // A list's reader drops every CR before a line end, where a plain
    // line reader drops one.
    while (rafcc_Read(raw, line) == 0) disk.emplace_back(cil_LineWithoutCr(line));
    std::vector<std::string> read;
    CilStream in;
    bool not_found = false;
    if (text.back() != '\n') {
      // A last line without its end is a file cut short: not read at all.
      EXPECT_EQ(cil_OpenFile(path, in, &message, &not_found), -1) << text;
      EXPECT_EQ(message.rfind("damaged version list: " + path + ": line ", 0), 0u) << message;
      continue;
    }
    ASSERT_EQ(cil_OpenFile(path, in, &message, &not_found), 0) << message;
    while (in.ReadLine(line) == 0) read.push_back(line);
    EXPECT_EQ(read, std::vector<std::string>(disk.begin() + (disk.empty() ? 0 : 1), disk.end()))
        << "after the header of: " << text;
    if (disk.size() > 1) {
      ASSERT_EQ(in.Rewind(), 0);
      ASSERT_EQ(in.ReadLine(line), 0);
      EXPECT_EQ(line, disk[1]) << "after a rewind of: " << text;
    }
  }
}

// A file read again is taken from memory only while it is the very file
// that was read: replaced by a rename or rewritten in place (same size), it
// is read from the disk again; a file written a moment ago is not kept.
TEST(CursorTest, AFileReadAgainComesFromMemoryOnlyWhileUnchanged) {
  DbTree db;
  const std::string path = db.Path("kept.cil");
  auto lines = [&](unsigned long long& kept_reads) {
    const unsigned long long before = cil_KeptReads();
    CilStream in;
    std::string message, line;
    bool not_found = false;
    std::vector<std::string> out;
    EXPECT_EQ(cil_OpenFile(path, in, &message, &not_found), 0) << message;
    while (in.ReadLine(line) == 0) out.push_back(line);
    kept_reads = cil_KeptReads() - before;
    return out;
  };
  using Lines = std::vector<std::string>;
  unsigned long long kept = 0;
  db.File(path, {"%alpha x w "});
  EXPECT_EQ(lines(kept), Lines{"%alpha x w "});
  EXPECT_EQ(lines(kept), Lines{"%alpha x w "});
  EXPECT_EQ(kept, 0u) << "a file written within the clock's tick was kept";

  sys_SleepMs(120);
  EXPECT_EQ(lines(kept), Lines{"%alpha x w "});
  EXPECT_EQ(lines(kept), Lines{"%alpha x w "});
  EXPECT_EQ(kept, 1u) << "an unchanged file was read from the disk again";

  db.File(path + ".new", {"%gamma x w "});
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(lines(kept), Lines{"%gamma x w "});
  EXPECT_EQ(kept, 0u);

  sys_SleepMs(120);
  EXPECT_EQ(lines(kept), Lines{"%gamma x w "});
  db.File(path, {"%delta x w "});  // in place, the same size
  EXPECT_EQ(lines(kept), Lines{"%delta x w "});
  EXPECT_EQ(kept, 0u);

  // Kept, then removed or put in the place of a directory: the name is
  // gone, whatever memory still holds.
  sys_SleepMs(120);
  EXPECT_EQ(lines(kept), Lines{"%delta x w "});
  EXPECT_EQ(lines(kept), Lines{"%delta x w "});
  EXPECT_EQ(kept, 1u);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  for (const bool as_directory : {false, true}) {
    if (as_directory) {
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    CilStream in;
    std::string message;
    bool not_found = false;
    EXPECT_NE(cil_OpenFile(path, in, &message, &not_found), 0) << as_directory;
    EXPECT_EQ(not_found, !as_directory);
  }

  // Kept, then a link put in its place by another process: the file the
  // link names is read, not the one in memory.
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  db.File(path, {"%delta x w "});
  db.File(path + ".other", {"%omega x w "});
  sys_SleepMs(120);
  EXPECT_EQ(lines(kept), Lines{"%delta x w "});
  EXPECT_EQ(lines(kept), Lines{"%delta x w "});
  EXPECT_EQ(kept, 1u);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(std::remove(path.c_str()) == 0 && ::symlink((path + ".other").c_str(), path.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(lines(kept), Lines{"%omega x w "});
  EXPECT_EQ(kept, 0u);
}

// A product's list of tens of thousands of documents, over a megabyte, is
// kept like a small file: read again unchanged, it comes from memory.
TEST(CursorTest, AListOfManyDocumentsReadAgainComesFromMemory) {
  DbTree db;
  const std::string path = db.Path("many.cil");
  std::vector<std::string> records{"+w--"};
  for (int i = 0; i < 60000; ++i) records.push_back("$chapter" + std::to_string(i) + ".txt;1--");
  db.File(path, records);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  ASSERT_GT(status.st_size, 1 << 20);
  sys_SleepMs(120);
  const unsigned long long before = cil_KeptReads();
  for (int read = 0; read < 2; ++read) {
    CilStream in;
    std::string message, line;
    bool not_found = false;
    ASSERT_EQ(cil_OpenFile(path, in, &message, &not_found), 0) << message;
    std::size_t count = 0;
    while (in.ReadLine(line) == 0) ++count;
    EXPECT_EQ(count, records.size());
  }
  EXPECT_EQ(cil_KeptReads() - before, 1u);
}

}  // namespace
