/*
 * Runs CilModel against files laid out by StoreFixture and compares their bytes before and after.
 * Open reads a product's main file together with its work version's file, or the product base when
 * the name is empty. SaveCil writes the main file and WriteVersionFile the file of the current
 * version, so a version has to be selected before the latter. The tests also check what surrounds
 * the content: read-only modes, leftover temporary files, refusal of damaged input, and the
 * messages that ReportCapture collects.
 */
#include "engine/cil/cil_model.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "engine/cil/product_checks.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

TEST(CilModelLoad, MainWorkAndBaseFilesSaveBackByteIdentical) {
  StoreFixture store;
  store.BuildSample();
  const std::string main_before = StoreFixture::ReadFile(store.ProductFile("p"));
  const std::string work_before = StoreFixture::ReadFile(store.WorkFile("p", "w"));
  const std::string base_before = StoreFixture::ReadFile(store.BaseFile());

  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0) << capture.Joined();
  EXPECT_EQ(model.VersionCount(), 3u);
  ASSERT_EQ(model.FindVersion("w"), 0);
  EXPECT_TRUE(model.IsWorkVersion());
  EXPECT_EQ(model.EntryCount(), 3u);
  ASSERT_EQ(SaveCil(model, "test"), 0) << capture.Joined();
  // WriteVersionFile takes whichever version is current, so w is selected again instead of relying
  // on the position SaveCil leaves.
  ASSERT_EQ(model.FindVersion("w"), 0);
  ASSERT_EQ(model.WriteVersionFile(), 0) << capture.Joined();

  EXPECT_EQ(StoreFixture::ReadFile(store.ProductFile("p")), main_before);
  EXPECT_EQ(StoreFixture::ReadFile(store.WorkFile("p", "w")), work_before);
  // The main file is read-only again and nothing temporary is left.
  EXPECT_EQ(StoreFixture::Mode(store.ProductFile("p")) & 0222, 0u);
  // The mask 0222 covers the write bits of owner, group and others. The directory has to be closed
  // again as well as the file.
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  for (const std::string& dir : {store.ProductDir("p"), store.WorkDir("p", "w")}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "cil.cil") << "left behind: " << entry.path();
    }
  }

  CilModel base;
  ASSERT_EQ(base.Open(""), 0) << capture.Joined();
  EXPECT_EQ(base.VersionCount(), 1u);
  ASSERT_EQ(base.FirstVersion(), 0);
  EXPECT_EQ(base.VersionLine(), "w");
  EXPECT_EQ(base.EntryCount(), 1u);
  ASSERT_EQ(base.WriteVersionFile(), 0) << capture.Joined();
  EXPECT_EQ(StoreFixture::ReadFile(store.BaseFile()), base_before);
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
}

TEST(CilModelLoad, ValueLinesStayInTheFileTheyCameFrom) {
  StoreFixture store;
  store.BuildSample();
  store.WriteBase({"/sitename north"});
  ReportCapture capture;
  // Loading and saving is repeated because a value line written to the wrong file would be read
  // from there in the next round and could multiply. After three rounds the work file must hold
  // reviewer once, and the main file neither reviewer nor sitename.
  for (int round = 0; round < 3; ++round) {
    CilModel model;
    ASSERT_EQ(model.Open("p"), 0) << capture.Joined();
    ASSERT_EQ(model.FindVersion("w"), 0);
    ASSERT_EQ(model.WriteVersionFile(), 0);
    ASSERT_EQ(SaveCil(model, "test"), 0);
    CilModel base;
    ASSERT_EQ(base.Open(""), 0);
    ASSERT_EQ(base.FirstVersion(), 0);
    ASSERT_EQ(base.WriteVersionFile(), 0);
  }
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  // The base's sitename line is not among the product's values, only reviewer from the work file.
  ASSERT_EQ(model.Values().size(), 1u);
  EXPECT_EQ(model.Values()[0].line, "/reviewer jdoe");
  EXPECT_EQ(StoreFixture::ReadFile(store.WorkFile("p", "w")),
            StoreFixture::Text({"/reviewer jdoe", "$a.txt;2--", "$b.doc;1--2", "$c.txt;1--"}));
  const std::string main = StoreFixture::ReadFile(store.ProductFile("p"));
  EXPECT_EQ(main.find("/reviewer"), std::string::npos);
  EXPECT_EQ(main.find("/sitename"), std::string::npos);
}

TEST(CilModelLoad, AFailingWriteLeavesTheOldFileIntact) {
  StoreFixture store;
  store.BuildSample();
  const std::string before = StoreFixture::ReadFile(store.ProductFile("p"));
  // A child whose files may not grow past 64 bytes: its save fails in the
  // middle of writing, as on a full disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write fails with EFBIG instead and the save gets the chance to handle it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    LevelMaskScope quiet(0);
    CilModel model;
    // The exit codes tell the outcomes apart: 2 when the preparation fails, 1 when the save claims
    // success, 0 when it reports the failure. _exit skips exit handlers and stdio flushing, so the
    // forked child does not print the parent's buffered test output a second time.
    if (model.Open("p") != 0 || model.FindVersion("r1") != 0 || model.AddAlias("z") != 0) _exit(2);
    _exit(SaveCil(model, "alias") != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report its failure";
  EXPECT_EQ(StoreFixture::ReadFile(store.ProductFile("p")), before);
  // The failing path, too, has to leave file and directory read-only and take its temporary file
  // away.
  EXPECT_EQ(StoreFixture::Mode(store.ProductFile("p")) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(store.ProductDir("p")) & 0222, 0u);
  for (const auto& entry : std::filesystem::directory_iterator(store.ProductDir("p"))) {
    EXPECT_EQ(entry.path().filename(), "cil.cil") << "left behind: " << entry.path();
  }
}

// Lines are held where the file was read and written back from there; what
// the model holds and writes must not depend on how a file ends its lines.
TEST(CilModelLoad, EveryLineEndingReadsAndWritesBackAsItsLines) {
  const std::string header = StoreFixture::Text({});
  struct Case {
    const char* what;
    std::string bytes;                  // the work version's file after the header
    std::vector<std::string> entries;   // what the model holds, in order
    std::vector<std::string> written;   // the file's lines after a save
  };
  // The entries and the written lines can differ. In the mixed case /k v is a value, so it is not
  // among the entries, and it is written ahead of them although it stood after $a.txt. In the
  // unsorted case #note is no entry either, and it moves along with $c.txt when the list is put in
  // order.
  const std::vector<Case> cases = {
      {"CR LF", "$a.txt;1--\r\n$b.txt;2--\r\n", {"$a.txt;1--", "$b.txt;2--"}, {"$a.txt;1--", "$b.txt;2--"}},
      {"LF only", "$a.txt;1--\n$b.txt;2--\n", {"$a.txt;1--", "$b.txt;2--"}, {"$a.txt;1--", "$b.txt;2--"}},
      {"mixed, empty lines and a value", "$a.txt;1--\n\r\n/k v\r\n\n%s x y \r\n$b.txt;2--\r\n",
       {"$a.txt;1--", "$b.txt;2--", "%s x y "}, {"/k v", "$a.txt;1--", "$b.txt;2--", "%s x y "}},
      // Line ends converted twice: no CR is part of a record, and the
      // list is written back with CR LF.
      {"every CR before the line end dropped", "$a.txt;1--\r\r\n$b.txt;2--\r\n", {"$a.txt;1--", "$b.txt;2--"},
       {"$a.txt;1--", "$b.txt;2--"}},
      {"out of order, a comment kept after its line", "$c.txt;1--\r\n#note\r\n$a.txt;1--\r\n`q r s \r\n$b.txt;1--\r\n",
       {"$a.txt;1--", "$b.txt;1--", "$c.txt;1--", "`q r s "},
       {"$a.txt;1--", "$b.txt;1--", "$c.txt;1--", "#note", "`q r s "}},
      {"only the header", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreFixture store;
    store.AddProduct("p", "w", {"+w--"});
    store.AddWorkVersion("p", "w", {});
    StoreFixture::WriteFile(store.WorkFile("p", "w"), header + c.bytes);
    ReportCapture capture;
    CilModel model;
    ASSERT_EQ(model.Open("p"), 0) << capture.Joined();
    ASSERT_EQ(model.FindVersion("w"), 0);
    std::vector<std::string> held;
    for (int more = model.FirstEntry(); more == 0; more = model.NextEntry()) held.push_back(model.EntryText());
    EXPECT_EQ(held, c.entries);
    ASSERT_EQ(model.WriteVersionFile(), 0) << capture.Joined();
    EXPECT_EQ(StoreFixture::ReadFile(store.WorkFile("p", "w")), StoreFixture::Text(c.written));
  }
  // A last line without its end is a file cut short: refused, not read as
  // the lines it still holds.
  for (const std::string cut : {"$a.txt;1--\r\n$b.txt;2--", "$a.txt;1--\r\n$b.txt;2--\r"}) {
    StoreFixture store;
    store.AddProduct("p", "w", {"+w--"});
    store.AddWorkVersion("p", "w", {});
    StoreFixture::WriteFile(store.WorkFile("p", "w"), header + cut);
    ReportCapture capture;
    CilModel model;
    EXPECT_NE(model.Open("p"), 0);
    EXPECT_EQ(capture.Joined(), "damaged version list: " + store.WorkFile("p", "w") +
                                    ": line 3 ('$b.txt;2--'): the file ends inside this line: it was cut short\n");
  }
}

// A copy of a model shares the lines read, but what either adds or removes
// afterwards is its own.
TEST(CilModelLoad, ACopiedModelChangesApartFromItsOriginal) {
  StoreFixture store;
  store.BuildSample();
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  ASSERT_EQ(model.FindVersion("w"), 0);
  // $d.txt is added before the copy is made and so belongs to both models; $e.txt and $f.txt come
  // later and stay with one model each.
  ASSERT_EQ(model.AppendLine("$d.txt;1--"), 0);
  CilModel copy = model;
  ASSERT_EQ(copy.FindVersion("w"), 0);
  ASSERT_EQ(model.AppendLine("$e.txt;1--"), 0);
  ASSERT_EQ(copy.AppendLine("$f.txt;1--"), 0);
  ASSERT_EQ(copy.FindEntry("a.txt", "", true), 0);
  copy.RemoveEntry();
  ASSERT_EQ(model.FindEntry("b.doc", "", true), 0);
  // This changes an entry that both models hold: b.doc must read 1--2-1 in the original and still
  // 1--2 in the copy.
  ASSERT_EQ(model.SetEntryMark("1"), 0);
  auto lines = [](CilModel& m) {
    std::vector<std::string> out;
    for (int more = m.FirstEntry(); more == 0; more = m.NextEntry()) out.push_back(m.EntryText());
    return out;
  };
  EXPECT_EQ(lines(model), (std::vector<std::string>{"$a.txt;2--", "$b.doc;1--2-1", "$c.txt;1--", "$d.txt;1--",
                                                    "$e.txt;1--"}));
  EXPECT_EQ(lines(copy), (std::vector<std::string>{"$b.doc;1--2", "$c.txt;1--", "$d.txt;1--", "$f.txt;1--"}));
  // Only the copy is written, so the file shows its state: with $f.txt, but without $a.txt and
  // $e.txt.
  ASSERT_EQ(copy.WriteVersionFile(), 0);
  EXPECT_EQ(StoreFixture::ReadFile(store.WorkFile("p", "w")),
            StoreFixture::Text({"/reviewer jdoe", "$b.doc;1--2", "$c.txt;1--", "$d.txt;1--", "$f.txt;1--"}));
}

TEST(CilModelLoad, OverLongRecordIsRefusedAndNothingIsWritten) {
  StoreFixture store;
  store.BuildSample();
  const std::string before = StoreFixture::ReadFile(store.WorkFile("p", "w"));
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  ASSERT_EQ(model.FindVersion("w"), 0);
  // A refused record gives -1 and leaves the version as it was. The write that follows still
  // succeeds and yields the old bytes, which shows that no shortened record got into the list.
  EXPECT_EQ(model.AddDocumentVersion(std::string(300, 'd') + ".txt", "w"), -1);
  EXPECT_EQ(model.AppendLine("$" + std::string(300, 'e') + ";1--"), -1);
  EXPECT_EQ(model.WriteVersionFile(), 0);
  EXPECT_EQ(StoreFixture::ReadFile(store.WorkFile("p", "w")), before);
  ASSERT_GE(capture.reports.size(), 2u);
  EXPECT_EQ(capture.reports[0].level, MSG_ERROR);
}

TEST(CilModelLoad, UnknownProductIsSilentAndBadHeaderIsReported) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  CilModel model;
  EXPECT_NE(model.Open("nothere"), 0);
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();

  // The main file is kept read-only, so the owner's write bit has to be added before the file can
  // be overwritten.
  std::filesystem::permissions(store.ProductFile("p"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // The header says 4, where a file written by the model says 3, as the copy test further down
  // shows.
  StoreFixture::WriteFile(store.ProductFile("p"), "!Kivrasto=4\r\n+w--\r\n");
  EXPECT_NE(model.Open("p"), 0);
  EXPECT_NE(capture.Joined().find("Illegal format in file"), std::string::npos)
      << capture.Joined();
}

TEST(CilModelLoad, MissingProductBaseIsEmpty) {
  StoreFixture store;
  ReportCapture capture;
  CilModel base;
  // No product or base has been added to the store at this point. The base still opens, as a
  // single version without entries and without a message.
  EXPECT_EQ(base.Open(""), 0);
  EXPECT_EQ(base.VersionCount(), 1u);
  EXPECT_EQ(base.EntryCount(), 0u);
  EXPECT_TRUE(capture.reports.empty()) << capture.Joined();
}

TEST(CilModelLoad, DefaultVersionWithAProductReferenceMakesAProductOfProducts) {
  StoreFixture store;
  // The ` line refers to a product p that this test does not create. Opening g succeeds all the
  // same, so the reference in its default version r1 is enough to make g a product of products.
  store.AddProduct("g", "r1", {"+w--r1", "`p " + store.Root() + " r1 "});
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("g"), 0) << capture.Joined();
  EXPECT_TRUE(model.ProductRecord().IsProductRef());
}

}  // namespace

namespace {

TEST(CilModelLoad, ACopyCarriesTheProductRecordAndReadsBack) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  const std::string copy = store.Root() + "copy.cil";
  ASSERT_EQ(model.WriteCopy(copy), 0) << capture.Joined();
  const std::string text = StoreFixture::ReadFile(copy);
  // rfind with position 0 tests whether the text starts with this string. The product record
  // follows the header directly; ReadCilFile is given only a path, so the product's name and
  // location have to come from the file.
  EXPECT_EQ(text.rfind("!Kivrasto=3,group\r\n%p " + store.Root() + " w \r\n+w-r1-\r\n", 0), 0u)
      << text;
  CilModel back;
  ASSERT_EQ(back.ReadCilFile(copy), 0) << capture.Joined();
  EXPECT_EQ(back.ProductName(), "p");
  EXPECT_EQ(back.ProductLocation(), store.Root());
  EXPECT_EQ(back.VersionCount(), 3u);
}

}  // namespace

namespace {

TEST(CilModelLoad, DocumentPathsOfStoredAndWorkingVersions) {
  StoreFixture store;
  store.BuildSample();
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  ASSERT_EQ(model.FindVersion("r1"), 0);
  ASSERT_EQ(model.FindEntry("b.doc", "", true), 0);
  // A released document is stored under its stem and file number, so b.doc with file number 2 is
  // b.2. In w, c.txt has no file number yet and is found under its full name in the work
  // directory.
  EXPECT_EQ(model.EntryPath(), store.ProductDir("p") + "b.2");
  ASSERT_EQ(model.FindVersion("w"), 0);
  ASSERT_EQ(model.FindEntry("c.txt", "", true), 0);
  EXPECT_EQ(model.EntryPath(), store.WorkDir("p", "w") + "c.txt");
}

}  // namespace

namespace {

TEST(CilModelLoad, CopyDocumentVersionMakesTheNextVersionWithTheOldContent) {
  StoreFixture store;
  store.BuildSample();
  // The product directory is read-only as well, and creating b.2 in it needs the write bit.
  std::filesystem::permissions(store.ProductDir("p"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  StoreFixture::WriteFile(store.ProductDir("p") + "b.2", "released text\r\n");
  ReportCapture capture;
  CilModel model;
  ASSERT_EQ(model.Open("p"), 0);
  ASSERT_EQ(model.FindVersion("w"), 0);
  ASSERT_EQ(model.FindEntry("b.doc", "", true), 0);
  ASSERT_EQ(model.CopyDocumentVersion(), 0) << capture.Joined();
  // The entry was $b.doc;1--2. Its number rises from 1 to 2, and the file number is dropped, since
  // the new version lies in the work directory and has no stored file yet.
  EXPECT_EQ(model.EntryText(), "$b.doc;2--");
  EXPECT_EQ(StoreFixture::ReadFile(store.WorkDir("p", "w") + "b.doc"), "released text\r\n");
  // The time is kept to the second, the resolution the store records.
  const auto seconds = [](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtime;
  };
  EXPECT_EQ(seconds(store.WorkDir("p", "w") + "b.doc"), seconds(store.ProductDir("p") + "b.2"));
}

}  // namespace
