/*
 * Runs the attribute commands in this process against a small store and checks their results,
 * reports, output lines and the files they leave. The cases go from plain attribute files to
 * managed ones in work and released versions, then to the attributes kept for single documents.
 * Many of them also look at what must not change: the content after a refusal, the store's write
 * protection, and the absence of leftover files. The last test uses the file access class
 * directly, without a command.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/db/lock.h"
#include "base/doc/managed_source.h"
#include "base/names/line_format.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/dispatch/command_link.h"
#include "engine/commands/handlers.h"
#include "engine/dispatch/execute_command.h"
#include "engine/store/tests/capture.h"
#include "engine/store/tests/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sample store with attribute files as documents: "vba.oaf" in the
// work version w and, as a stored copy, in the released version r1.
class AttributeStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same two documents stand in both versions with different fields. The released line
    // "$vba.oaf;1--3" ends in 3, and its stored copy is looked for below as "vba.3".
    store_.AddProduct("p", "w",
                      {"+w-r1-", "+w--r1-x,y", "$a.txt;1--1", "$vba.oaf;1--3", "+B-r1-r0--1", "$a.txt;1--1"});
    store_.AddWorkVersion("p", "w", {"$a.txt;2--", "$vba.oaf;2--", "$c.txt;1--"});
  }
  // The command runs in the test's own process, which is why a ReportCapture on the stack can see
  // its reports.
  int Run(const std::string& line) { return ExecuteCommand(line); }
  StoreFixture store_;
};

// Gives the texts of exactly one level in the order they came. Comparing the whole vector
// therefore also checks that nothing else was reported at that level.
std::vector<std::string> Levels(const ReportCapture& capture, int level) {
  std::vector<std::string> texts;
  for (const auto& r : capture.reports)
    if (r.level == level) texts.push_back(r.text);
  return texts;
}

TEST_F(AttributeStore, PutThenGetAndTheFileStartsWithTheHeader) {
  ReportCapture capture;
  const std::string file = store_.Root() + "a.oaf";
  EXPECT_EQ(Run("put attribute " + file + " documents/a.txt/ignored 1"), 0) << capture.Joined();
  EXPECT_EQ(Run("get attribute " + file + " documents/a.txt/ignored"), 0) << capture.Joined();
  EXPECT_EQ(capture.output.lines, std::vector<std::string>{"1"});
  std::string bytes = StoreFixture::ReadFile(file);
  std::string expected_start = std::string(lfmt_R6Signature()) + "\r\n,ORVA ATTRIBUTE FILE\r\n";
  // Only the start is compared, as the attributes follow it. A file shorter than the header gives
  // a shorter substr and fails as well.
  EXPECT_EQ(bytes.substr(0, expected_start.size()), expected_start);

  // The capture goes on collecting over the whole test, so earlier output must go before the next
  // comparison.
  capture.output.lines.clear();
  // The command line needs a value (an empty one in quotes); a caller that
  // gives none gets one empty value too.
  EXPECT_EQ(Run("put attribute " + file + " documents/a.txt/empty ''"), 0);
  EXPECT_EQ(cmd_PutAttributeHandler({file, "documents/a.txt/none"}, "put attribute"), 0);
  EXPECT_EQ(Run("get attribute " + file + " documents/a.txt/empty"), 0);
  EXPECT_EQ(Run("get attribute " + file + " documents/a.txt/none"), 0);
  EXPECT_EQ(capture.output.lines, (std::vector<std::string>{"", ""})) << "one empty value each";
  // Deleting the key "documents/a.txt" takes along what lies under it: the value at
  // "documents/a.txt/ignored" is unknown afterwards.
  EXPECT_EQ(Run("delete attribute " + file + " documents/a.txt"), 0);
  EXPECT_EQ(Run("get attribute " + file + " documents/a.txt/ignored"), -1);
  EXPECT_EQ(Levels(capture, MSG_WARNING),
            std::vector<std::string>{"get attribute: unknown attribute: documents/a.txt/ignored"});
  // A name with "_", this process's number and "." in it, such as "_4711." for process 4711, would
  // be a file left by one of the commands above.
  for (const auto& entry : fs::directory_iterator(store_.Root()))
    EXPECT_EQ(entry.path().filename().string().find("_" + std::to_string(::getpid()) + "."), std::string::npos)
        << entry.path();
}

TEST_F(AttributeStore, WriteThenReadRoundTripsThreeLines) {
  ReportCapture capture;
  const std::string file = store_.Root() + "lines.oaf";
  const std::string source = store_.Root() + "in.txt";
  const std::string target = store_.Root() + "out.txt";
  // The two blanks in the second line show that the text inside a line is not squeezed on its way
  // in or out.
  StoreFixture::WriteFile(source, "first line\r\nsecond  with blanks\r\nthird\r\n");
  EXPECT_EQ(Run("write attribute " + file + " notes " + source), 0) << capture.Joined();
  EXPECT_EQ(Run("read attribute " + file + " notes " + target), 0) << capture.Joined();
  EXPECT_EQ(StoreFixture::ReadFile(target), "first line\r\nsecond  with blanks\r\nthird\r\n");
  // One key holds all three lines, and get puts out one line for each of them.
  EXPECT_EQ(Run("get attribute " + file + " notes"), 0);
  EXPECT_EQ(capture.output.lines, (std::vector<std::string>{"first line", "second  with blanks", "third"}));

  // The target gets content first, so that a read which emptied it before finding the key missing
  // would be noticed.
  StoreFixture::WriteFile(target, "kept\r\n");
  EXPECT_EQ(Run("read attribute " + file + " missing " + target), -1);
  EXPECT_EQ(StoreFixture::ReadFile(target), "kept\r\n") << "a failed read leaves the target as it was";
}

TEST_F(AttributeStore, RefusalsAndTheirMessages) {
  const std::string plain = store_.Root() + "plain.oaf";
  StoreFixture::WriteFile(plain, "not an attribute file\r\n");
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"get attribute " + plain + " k", "get attribute: not an attribute file: " + plain},
      {"put attribute " + plain + " k v", "put attribute: not an attribute file: " + plain},
      // The cause follows the refusal.
      {"put attribute (p;w)none.oaf k v",
       "put attribute: illegal document identity: (p;w)none.oaf: no document none.oaf in (p;w)"},
      {"get attribute (q;w)vba.oaf k", "get attribute: illegal document identity: (q;w)vba.oaf: unknown product: q"},
  };
  for (const Case& c : cases) {
    // A capture for each case keeps the reports of one refusal out of the next comparison.
    ReportCapture capture;
    EXPECT_EQ(Run(c.line), -1) << c.line;
    EXPECT_EQ(Levels(capture, MSG_ERROR), std::vector<std::string>{c.message}) << c.line;
  }
  // One of the cases is a put on this file, so the refusal must have come before anything was
  // written.
  EXPECT_EQ(StoreFixture::ReadFile(plain), "not an attribute file\r\n");
}

TEST_F(AttributeStore, ForeignTransientLockRefusesTheChange) {
  ReportCapture capture;
  const std::string file = store_.Root() + "busy.oaf";
  // The file needs a value before the lock appears, so that there is content to compare after the
  // refused change.
  ASSERT_EQ(Run("put attribute " + file + " k old"), 0);
  const std::string before = StoreFixture::ReadFile(file);
  std::string stamp = "1";
  // The lock entry is written by hand under another holder's name, so the put meets a lock that it
  // did not make.
  StoreFixture::WriteFile(lock_EntryFileName(file, 0), lock_FormatEntry("busy.oaf", 'd', "someone", &stamp) + "\r\n");
  EXPECT_EQ(Run("put attribute " + file + " k new"), -1);
  EXPECT_EQ(StoreFixture::ReadFile(file), before);
  std::vector<std::string> errors = Levels(capture, MSG_ERROR);
  // An assertion, because the two elements are indexed below.
  ASSERT_EQ(errors.size(), 2u) << capture.Joined();
  // Only the beginnings are compared; what follows them is left open.
  EXPECT_TRUE(errors[0].starts_with("put attribute: " + file + ": File is locked by another process, try again")) << errors[0];
  // The holder is named; a stamp that names no process gives none.
  EXPECT_TRUE(errors[1].starts_with("put attribute: " + file + ": held by someone, since ")) << errors[1];
}

TEST_F(AttributeStore, ManagedAttributeFilesInWorkAndStoredVersions) {
  ReportCapture capture;
  EXPECT_EQ(Run("put attribute (p;w)vba.oaf documents/a.txt/ignored 1"), 0) << capture.Joined();
  EXPECT_EQ(Run("get attribute (p;w)vba.oaf documents/a.txt/ignored"), 0) << capture.Joined();
  EXPECT_EQ(capture.output.lines, std::vector<std::string>{"1"});
  EXPECT_TRUE(fs::exists(store_.WorkDir("p", "w") + "vba.oaf"));

  // A stored copy in the write-protected store directory: lifted for the
  // write only.
  EXPECT_EQ(Run("put attribute (p;r1)vba.oaf documents/a.txt/ignored 2"), 0) << capture.Joined();
  // The fixture made this directory 0555, so the put had to lift the protection to create the file
  // and then set it again.
  EXPECT_EQ(StoreFixture::Mode(store_.ProductDir("p")) & 0222, 0u);
  EXPECT_TRUE(fs::exists(store_.ProductDir("p") + "vba.3"));
  // The first put had to make vba.3; this one finds it there and changes it, and the directory
  // must again end up without write bits.
  EXPECT_EQ(Run("put attribute (p;r1)vba.oaf documents/a.txt/ignored 3"), 0) << capture.Joined();
  EXPECT_EQ(StoreFixture::Mode(store_.ProductDir("p")) & 0222, 0u);
  // Only the product's main file and the stored copy may be here, so a lock or temporary file left
  // in the directory fails the test.
  for (const auto& entry : fs::directory_iterator(store_.ProductDir("p"))) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "cil.cil" || name == "vba.3") << "left behind: " << name;
  }
}

TEST_F(AttributeStore, FileAttributesOfWorkingAndStoredVersions) {
  ReportCapture capture;
  EXPECT_EQ(Run("put fileattribute (p;w)a.txt author jdoe"), 0) << capture.Joined();
  EXPECT_EQ(Run("get fileattribute (p;w)a.txt author"), 0) << capture.Joined();
  EXPECT_EQ(capture.output.lines, std::vector<std::string>{"jdoe"});
  // Attributes of a document are kept beside it in "cil/dba.oaf" under the version's directory,
  // not in the document.
  const std::string work_dba = store_.WorkDir("p", "w") + "cil/dba.oaf";
  ASSERT_TRUE(fs::exists(work_dba));
  EXPECT_NE(StoreFixture::ReadFile(work_dba).find("a.txt"), std::string::npos);

  EXPECT_EQ(Run("put fileattribute (p;r1)a.txt author ann"), 0) << capture.Joined();
  const std::string product_dba = store_.ProductDir("p") + "cil/dba.oaf";
  ASSERT_TRUE(fs::exists(product_dba));
  // The cil directory did not exist before this put. The product directory, the new directory and
  // the new file must all end without write bits.
  EXPECT_EQ(StoreFixture::Mode(store_.ProductDir("p")) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(store_.ProductDir("p") + "cil") & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(product_dba) & 0222, 0u);
  capture.output.lines.clear();
  // The released a.txt answers "ann" although the work version's was given "jdoe": each version
  // has its own value.
  EXPECT_EQ(Run("get fileattribute (p;r1)a.txt author"), 0);
  EXPECT_EQ(capture.output.lines, std::vector<std::string>{"ann"});

  // An unset attribute prints no value and says what is not set; deleting
  // one is already done: it succeeds with a notice and writes nothing.
  capture.output.lines.clear();
  capture.reports.clear();
  EXPECT_NE(Run("get fileattribute (p;w)a.txt unset"), 0);
  EXPECT_TRUE(capture.output.lines.empty());
  EXPECT_EQ(Levels(capture, MSG_ERROR),
            std::vector<std::string>{"get fileattribute: unknown attribute: unset: not set for (p;w)a.txt"});
  // Taken before the delete, so that the comparison below shows that a delete with nothing to do
  // leaves the file's bytes alone.
  const std::string dba_before = StoreFixture::ReadFile(work_dba);
  capture.reports.clear();
  EXPECT_EQ(Run("delete fileattribute (p;w)a.txt unset"), 0);
  EXPECT_TRUE(Levels(capture, MSG_ERROR).empty()) << capture.Joined();
  EXPECT_EQ(Levels(capture, MSG_WARNING),
            std::vector<std::string>{"delete fileattribute: unknown attribute: unset: not set for (p;w)a.txt"});
  EXPECT_EQ(StoreFixture::ReadFile(work_dba), dba_before);

  EXPECT_EQ(Run("delete fileattribute (p;w)a.txt author"), 0);
  EXPECT_NE(Run("get fileattribute (p;w)a.txt author"), 0);
  capture.reports.clear();
  // A document missing from the version is refused for its identity, which is a different error
  // from an attribute that is not set.
  EXPECT_EQ(Run("get fileattribute (p;w)zz.txt author"), -1);
  EXPECT_EQ(Levels(capture, MSG_ERROR),
            std::vector<std::string>{
                "get fileattribute: illegal document identity: (p;w)zz.txt: no document zz.txt in (p;w)"});
}

TEST_F(AttributeStore, ManagedChangesReachTheEngineWithTheIdentityQuoted) {
  ReportCapture capture;
  CommandInterfaceScope link(&cmd_EngineCommandInterface());
  // The name holds a blank: without quotes the command line would split it at "my" and the error
  // below could not show the identity whole.
  ManagedSource source("(p;w)my doc.txt", "");
  EXPECT_EQ(source.CreateDocument(), -1);
  EXPECT_EQ(source.lastError(), "create document: illegal document identity: (p;w)my doc.txt;")
      << "the identity arrives as one argument";
  ManagedSource fresh("(p;w)new.txt", "");
  EXPECT_EQ(fresh.CreateDocument(), 0) << capture.Joined();
  // Creating the document completes the identity: "(p;w)new.txt" becomes "(p;w)new.txt;1".
  EXPECT_EQ(fresh.identity(), "(p;w)new.txt;1");
  int index = -1;
  CommandArgs args;
  // Quoting and parsing must undo each other even with quotes inside the name. The words "create
  // document" select the command and do not appear among the arguments.
  ASSERT_EQ(ParseCommandLine("create document " + doc_QuoteArgument("(p;w)my \"odd\" doc.txt;"), index, args), 0);
  EXPECT_EQ(args, CommandArgs{"(p;w)my \"odd\" doc.txt;"});
}

}  // namespace

namespace {

// Takes a plain directory that belongs to no product through a whole change: open, lock, read,
// set, save, unlock. A second access object then reads the value back from the disk.
TEST(AttributeFileAccessTest, DirectoryAttributesLiftAndRestoreProtection) {
  StoreFixture store;
  ReportCapture capture;
  const std::string directory = store.Root() + "plain";
  fs::create_directory(directory);
  chmod(directory.c_str(), 0555);
  {
    AttributeFileAccess access;
    ASSERT_EQ(access.OpenForFile("compare", directory, "ignored.txt", 63), 0);
    EXPECT_EQ(access.Path(), directory + "/cil/dba.oaf");
    ASSERT_EQ(access.Lock(), 0) << capture.Joined();
    // Nothing has been saved in this new directory yet, and the read must still succeed so that a
    // first value can be set.
    ASSERT_EQ(access.Read(true), 0) << capture.Joined();
    // The three parts join to "a.txt/3/author", the key that is spelt out for the reading further
    // down.
    EXPECT_EQ(access.SetSingle(AttributeFileAccess_JoinKey("a.txt", "3", "/author"), "ann"), 0);
    EXPECT_EQ(access.Save(), 0) << capture.Joined();
    EXPECT_EQ(access.Unlock(), 0) << capture.Joined();
  }
  EXPECT_EQ(StoreFixture::Mode(directory) & 0222, 0u);
  EXPECT_EQ(StoreFixture::Mode(directory + "/cil") & 0222, 0u);
  // After the unlock only the attribute file may remain, so a leftover lock entry or temporary
  // file is caught here.
  for (const auto& entry : fs::directory_iterator(directory + "/cil"))
    EXPECT_EQ(entry.path().filename(), "dba.oaf") << "left behind: " << entry.path();
  AttributeFileAccess again;
  // Taken as bits, 24 is 16 + 8 and leaves out 4, while the 63 used above includes it.
  ASSERT_EQ(again.OpenForFile("compare", directory, "", 24), 0);
  ASSERT_EQ(again.Read(false), 0);
  std::string value;
  EXPECT_EQ(again.GetSingle("a.txt/3/author", &value), 0);
  EXPECT_EQ(value, "ann");
  capture.reports.clear();
  // No value was set under "a.txt/9", so the call must fail, and the return value alone tells the
  // caller.
  EXPECT_NE(again.Remove("a.txt/9"), 0);
  EXPECT_TRUE(capture.reports.empty()) << "level 4 is outside the report levels 24";
}

}  // namespace
