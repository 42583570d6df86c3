/*
 * Checks documents named by product, version, name and number, such as (p;w)doc.txt;2, against a
 * small store in a temporary tree. A source resolves its identity to the full form and gives path
 * and state for the entry found; creating and deleting go out as command lines through the
 * installed interface. That interface, the report catcher and HOME belong to the process, so the
 * tests set them through scope objects. Locks are also looked at from a forked process.
 */
#include "base/doc/managed_source.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/db/lock.h"
#include "base/db/tests/db_fixture.h"
#include "base/doc/doc_handle.h"
#include "base/doc/handed_copies.h"
#include "base/sys/sys_time.h"
#include "base/sys/tests/temp_folder_scope.h"

namespace {

using dbtest::DbTree;

// Product p: work version w on top of released r1 (aliases x, y), and
// released r2 holding doc, doc.txt and doc.xml; product q without a default
// version.
class ManagedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Base({"%p {root} w ", "%q {root}  "});
    tree_.Product("p", {"+w-r1-", "+w--r1-x,y", "$doc.txt;1--1", "$other.txt;1--2", "+w--r2-", "$doc.txt;1--1",
                        "$doc.xml;1--3", "$doc;2--4"});
    tree_.Product("q", {"+v--r1-", "$doc.txt;1--1"});
    // The work list gives w its own doc.txt;2 over the released number 1, and two names for b, so
    // that (p;w)b is ambiguous.
    tree_.Work("p", "w", {"$doc.txt;2--", "$b.txt;1--", "$b.xml;1--", "/reviewer jdoe"});
    dbtest::WriteRaw(tree_.Path("wp/doc.txt"), "text\r\n");
  }
  // The folder made for the tree's own HOME.
  static std::string MadeFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }
  // Members are built in this order and destroyed in reverse: home_ needs the tree's path, the
  // scope needs home_, and the scope ends before the tree does.
  DbTree tree_;
  // What get document writes down for the user (the copies it hands out)
  // stays in the tree: HOME is read at its first use, after the tree reset
  // the process's state.
  const std::string home_ = MadeFolder(tree_.Path("home/"));
  HomeFolderScope home_scope_{home_};
};

struct Reports : ReportCatcher {
  std::vector<std::string> texts;
  void Catch(std::string_view text, int) override { texts.emplace_back(text); }
};

TEST_F(ManagedStore, IdentityResolutionTable) {
  // A missing version becomes the default, and a missing extension is filled in when one name
  // fits: (p;w)doc gives doc.txt;2. In r2 a document is called just doc, so the exact name wins
  // over doc.txt and doc.xml. A number can change the version too: (p)doc.txt;1 lands in r1, the
  // release below w that holds number 1.
  struct Case {
    const char* identity;
    int code;
    const char* canonical;  // or the message of the failure
  } cases[] = {
      {"(p;w)doc.txt", MANAGED_RESOLVED, "(p;w)doc.txt;2"},
      {"(p;W)DOC.TXT", MANAGED_RESOLVED, "(p;w)doc.txt;2"},
      {"(p;w)doc", MANAGED_RESOLVED, "(p;w)doc.txt;2"},
      {"(p)doc.txt", MANAGED_RESOLVED, "(p;w)doc.txt;2"},
      {"(p;x)doc.txt", MANAGED_RESOLVED, "(p;r1)doc.txt;1"},
      {"(p)doc.txt;1", MANAGED_RESOLVED, "(p;r1)doc.txt;1"},
      {"(p;r2)doc", MANAGED_RESOLVED, "(p;r2)doc;2"},
      {"(p;w)b", MANAGED_NOT_UNIQUE, "(p;w)b; --> Document identity is not unique"},
      {"(q)doc.txt", MANAGED_NO_DEFAULT_VERSION, "A default version is not set for product q"},
      {"(z;w)doc.txt", MANAGED_UNKNOWN_PRODUCT, "(z;w)doc.txt; --> Unknown product: z"},
      {"(p;w9)doc.txt", MANAGED_UNKNOWN_VERSION, "(p;w9)doc.txt; --> Unknown product version: w9"},
      {"(p;w)none.txt", MANAGED_NO_DOCUMENT, ""},
      {"(p;w)doc.txt;7", MANAGED_UNKNOWN_DOCUMENT_VERSION, "(p;w)doc.txt;7 --> Unknown document version: 7"},
  };
  for (const Case& c : cases) {
    Reports reports;
    CatcherScope scope(&reports);
    ManagedSource source(c.identity, "");
    int code = source.Resolve();
    EXPECT_EQ(code, c.code) << c.identity;
    if (code == MANAGED_RESOLVED) {
      EXPECT_EQ(source.identity(), c.canonical) << c.identity;
      EXPECT_TRUE(reports.texts.empty()) << c.identity;
    } else {
      std::string expected = c.canonical;
      EXPECT_EQ(source.lastError(), expected) << c.identity;
      // A document that is not found is told by the code alone; the other failures leave the same
      // text in lastError and in the one report.
      EXPECT_EQ(reports.texts, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
          << c.identity;
    }
  }
}

TEST_F(ManagedStore, PathStateAndWritability) {
  auto handle = doc_Open("(p;w)doc");
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->PathName(), tree_.Path("wp/doc.txt"));
  std::string url;
  EXPECT_EQ(handle->GetUrl(url), 0);
  EXPECT_EQ(url, "(p;w)doc.txt;2");
  EXPECT_EQ(handle->source().State() & (DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY), 0u);
  EXPECT_EQ(handle->Commit(), 0) << "nothing to store for a managed document";

  auto stored = doc_Open("(p;r1)doc.txt");
  ASSERT_TRUE(stored);
  // A released document lies under a numbered name in another folder and has both read-only flags
  // set, while the work file above has neither.
  EXPECT_EQ(stored->PathName(), tree_.Path("rp/doc.1"));
  EXPECT_EQ(stored->source().State() & (DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY),
            DOCSRC_READ_ONLY | DOCSRC_DIR_READ_ONLY);
  EXPECT_EQ(stored->source().CanCreate(), 0);
  EXPECT_EQ(stored->source().AsManaged()->IsAbsent(), 1);
}

TEST_F(ManagedStore, ChangesWithoutAnInterfaceFail) {
  ManagedSource source("(p;w)doc.txt", "");
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.lastError(), "No Kivrasto interface installed");
  EXPECT_EQ(source.CheckOut(""), nullptr);
  EXPECT_EQ(source.HasMultisiteAccess(), 1);
}

TEST_F(ManagedStore, CommandsCarryTheIdentityAsOneArgument) {
  // The recorder reports an error and fails, which shows that lastError takes its text from what
  // the command reported.
  struct Recorder : CommandInterface {
    std::vector<std::string> lines;
    int RunCommand(std::string_view line) override {
      lines.emplace_back(line);
      msg_Report("refused here", MSG_ERROR);
      return -1;
    }
  } recorder;
  CommandInterfaceScope scope(&recorder);
  ManagedSource source("(p;w)my \"new\" doc.txt", "");
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.lastError(), "refused here");
  EXPECT_EQ(source.DeleteDocument(), -1);
  ASSERT_EQ(recorder.lines.size(), 2u);
  // Double quotes inside the argument are doubled and the whole is put in quotes, so blanks do not
  // split it; the semicolon at the end belongs to the number left open.
  EXPECT_EQ(recorder.lines[0], "create document \"(p;w)my \"\"new\"\" doc.txt;\"");
  EXPECT_EQ(recorder.lines[1], "delete document \"(p;w)my \"\"new\"\" doc.txt;\"");
  EXPECT_EQ(doc_QuoteArgument("(p;w)doc.txt;2"), "(p;w)doc.txt;2");
  EXPECT_EQ(doc_QuoteArgument(""), "\"\"");
  EXPECT_EQ(doc_QuoteArgument("a'b"), "\"a'b\"");
}

// A host whose state is not 0 cannot serve managed documents: no source is
// made for them, while other names still open.
TEST_F(ManagedStore, AHostInAnotherStateRefusesManagedNames) {
  struct Busy : CommandInterface {
    int state = 1;
    int RunCommand(std::string_view) override { return -1; }
    int State() override { return state; }
  } busy;
  CommandInterfaceScope scope(&busy);
  EXPECT_EQ(doc_Open("(p;w)doc.txt"), nullptr);
  EXPECT_NE(doc_Open("/tmp/plain.txt"), nullptr);
  // The state is asked again at each opening: changing it takes effect without installing the
  // interface anew.
  busy.state = 0;
  EXPECT_NE(doc_Open("(p;w)doc.txt"), nullptr);
}

TEST_F(ManagedStore, LockShowsInASecondProcessAsHeldByThisUser) {
  auto handle = doc_Open("(p;w)doc.txt");
  ASSERT_TRUE(handle);
  ASSERT_EQ(handle->source().Lock(), 0);
  EXPECT_TRUE(handle->source().State() & DOCSRC_LOCKED);
  std::string stamp;
  handle->source().GetLockStamp(stamp);
  EXPECT_FALSE(stamp.empty());

  // Checks made in the child would not count in this process, so it sends its results as one text
  // through a pipe.
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    msg_SetLevelMask(0);
    std::string owner;
    int held = lock_Query(tree_.Path("wp/doc.txt"), 'w', &owner);
    auto other = doc_Open("(p;w)doc.txt");
    std::string other_stamp;
    // 99 says that no handle was made, apart from the results 0 and -1.
    int refused = other ? other->source().LockDocumentAs("someone-else", other_stamp) : 99;
    std::string report = std::to_string(held) + "|" + owner + "|" + std::to_string(refused) + "|" +
                         (other ? other->source().owner_user() : "") + "|" +
                         ((other && other->source().flags() & DOCSRC_FOREIGN) ? "foreign" : "");
    if (write(channel[1], report.data(), report.size()) < 0) _exit(2);
    // _exit ends the child without running destructors, so its copies of the handle and the tree
    // cannot undo what the parent still uses.
    _exit(0);
  }
  // The parent's own write end has to be closed first, or read would never see the end of the
  // pipe.
  close(channel[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string me = sys_UserId();
  EXPECT_EQ(report, "1|" + me + "|-1|" + me + "|foreign");

  EXPECT_EQ(handle->source().Unlock(), 0);
  std::string owner;
  EXPECT_EQ(lock_Query(tree_.Path("wp/doc.txt"), 'w', &owner), 0);
}

}  // namespace

namespace {

TEST_F(ManagedStore, WorkingFileIsTheFileOrAReadOnlyCopy) {
  const std::string file = tree_.Path("wp/doc.txt");
  std::string out;
  ASSERT_EQ(doc_WorkingFile("get document", file, "", "", false, false, out, "", "", ""), 1);
  EXPECT_EQ(out, file) << "free and writable: the file itself";

  std::string state, stamp;
  // A lock under another name forces the copy: same text, all three write bits off, and one report
  // naming the owner. The result is 1 both times, so out tells which file to use.
  ASSERT_EQ(lock_Lock(file, 'w', true, &state, "", "", "", "someone-else", &stamp), 0);
  Reports reports;
  CatcherScope scope(&reports);
  const std::string given = tree_.Path("copy.txt");
  ASSERT_EQ(doc_WorkingFile("get document", file, "", given, true, false, out, "", "", ""), 1);
  EXPECT_EQ(out, given);
  EXPECT_EQ(dbtest::ReadRaw(given), "text\r\n");
  struct stat status {};
  ASSERT_EQ(stat(given.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0222, 0u);
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_TRUE(reports.texts[0].starts_with("get document: " + file + ": File is locked by someone-else"))
      << reports.texts[0];
  // The copy is written down in the test's own home folder.
  EXPECT_EQ(doc_HandedCopiesFolder(), home_ + ".kivrasto-copies-" + std::to_string(::geteuid()));
  EXPECT_TRUE(std::filesystem::is_directory(doc_HandedCopiesFolder()));
}

}  // namespace
