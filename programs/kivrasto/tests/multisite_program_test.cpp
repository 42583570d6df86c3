// A product's multisite settings in console scripts run as processes on a
// temporary store whose global attribute document holds the records.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "objects/tests/fake_server.h"
#include "programs/kivrasto/tests/script_program_test.h"

namespace consoletest {
namespace {

// Checks which site a branch belongs to by running scripts on a one-product store and comparing
// what they print. Run makes product p, adds the global attribute document if asked, and hands the
// rest to RunAgain, which only wraps and runs a script. State lives in the store and not in the
// fixture, so Run comes first in a test, and RunAgain continues on the product it left.
class MultisiteProgramTest : public ScriptProgramTest {
 protected:
  void SetUp() override {
    ScriptProgramTest::SetUp();
    store_ = tree_.Dir("store");
    global_ = tree_.Write("gba.oaf", "ORVA ATTRIBUTE FILE\r\n");
  }

  // Runs StartUp on a fresh product "p"; with `global` its global
  // attribute document is added first.
  RunResult Run(bool global, const std::string& declarations, const std::string& body) {
    // These commands stand outside any try block and ahead of the body, so the test's own
    // statements find the product in place.
    std::string setup = "  KVDatabase.Command(\"create product p " + store_ + "\");\n" +
                        "  KVDatabase.Command(\"update product p\");\n";
    // Has to come before the body: without this document SetMasterSite and SetBranchSite fail.
    if (global) setup += "  KVDatabase.Command(\"add_global_doc p gba.oaf " + global_ + "\");\n";
    return RunAgain(declarations, setup + body);
  }
  // Runs StartUp on the product made before.
  RunResult RunAgain(const std::string& declarations, const std::string& body) {
    return RunScript("void Say(String text)\n{\n  StdOut(text);\n}\n\nvoid StartUp()\n{\n" + declarations + body +
                     "}\n");
  }
  // The file is there only after Run has created the product; the folder name is "r" followed by
  // the product's name.
  std::string CilFile() const { return store_ + "/rp/cil.cil"; }

  std::string store_;
  std::string global_;
};

// Gives one output line for each step, "master ok" or "master failed", and lets the script go on
// after a failure. A test can thus compare the whole course of a script in one string.
std::string Try(const std::string& call, const std::string& name) {
  return "  try { " + call + "; Say(\"" + name + " ok\"); } catch Say(\"" + name + " failed\");\n";
}

// Declares objects for versions and branches that need not exist yet; the bodies create them
// through these same objects. The two lists at the end only receive results.
const char kBranches[] =
    "  KVProduct p(\"p\");\n"
    "  KVVersion w(\"p\", \"w\");\n"
    "  KVVersion r1(\"p\", \"r1\");\n"
    "  KVVersion b(\"p\", \"b\");\n"
    "  KVVersion b1(\"p\", \"b1\");\n"
    "  KVVersion c(\"p\", \"c\");\n"
    "  KVBranch bw(\"p\", \"w\");\n"
    "  KVBranch bb(\"p\", \"b\");\n"
    "  KVBranch bc(\"p\", \"c\");\n"
    "  KVBranchList exported;\n"
    "  StringList access;\n";

TEST_F(MultisiteProgramTest, BranchSitesFollowTheAncestryUpToTheMasterSite) {
  // The ancestry built here is w, r1, b, b1, c. A branch without a site of its own takes that of
  // the branch it came from, and at the end the master site: with A as master and B set on b, c
  // shows B and w shows A. Taking B away lets both b and c fall back to A. IsExportedBranch does
  // not follow the ancestry, so c answers 0 while it inherits B, and the list of exported branches
  // holds one entry.
  RunResult result = Run(
      true, kBranches,
      Try("w.Release(\"r1\")", "release") + Try("b.Branch(r1, bb)", "branch b") + Try("b.Release(\"b1\")", "release b") +
          Try("c.Branch(b1, bc)", "branch c") +
          "  Say(\"no master [\" + p.ShowBranchSite(bb) + \"] \" + Str(p.IsExportedBranch(bb)));\n" +
          Try("p.SetMasterSite(\"A\")", "master") + "  Say(\"master \" + p.ShowMasterSite());\n" +
          "  Say(\"b from the first branch \" + p.ShowBranchSite(bb));\n" + Try("p.SetBranchSite(bb, \"B\")", "site") +
          "  Say(\"b \" + p.ShowBranchSite(bb) + \" \" + Str(p.IsExportedBranch(bb)));\n"
          "  Say(\"c inherits \" + p.ShowBranchSite(bc) + \" \" + Str(p.IsExportedBranch(bc)));\n"
          "  Say(\"w \" + p.ShowBranchSite(bw));\n"
          "  exported = p.ShowExportedBranches();\n"
          "  Say(\"exported \" + Str(exported.Len()));\n" +
          Try("p.RemoveBranchSite(bb)", "remove") + "  Say(\"c after removal \" + p.ShowBranchSite(bc));\n" +
          Try("p.SetPendingMasterSite(\"Z\")", "pending") + "  Say(\"pending \" + p.ShowPendingMasterSite());\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "release ok\nbranch b ok\nrelease b ok\nbranch c ok\nno master [] 0\nmaster ok\nmaster A\n"
            "b from the first branch A\nsite ok\nb B 1\nc inherits B 0\nw A\nexported 1\nremove ok\n"
            "c after removal A\npending ok\npending Z\n");
}

TEST_F(MultisiteProgramTest, WithoutAGlobalDocumentReadsAreEmptyAndChangesFail) {
  // The square brackets make an empty master site visible in the output. Reads give empty answers
  // without an error, while the two changes raise one.
  RunResult result = Run(false, kBranches,
                               "  access = p.ShowExportAccess();\n"
                               "  Say(\"master [\" + p.ShowMasterSite() + \"] access \" + Str(access.Len()));\n" +
                                   Try("p.SetMasterSite(\"A\")", "master") + Try("p.SetBranchSite(bb, \"B\")", "site"));
  EXPECT_EQ(result.out, "master [] access 0\nmaster failed\nsite failed\n");
}

TEST_F(MultisiteProgramTest, ExportBranchReleasesTheRootAndRecordsSiteAndAccessOnce) {
  // The two exports name the site as "B" and as "b", and the access list still holds one entry, so
  // letter case does not make a new site. Each export also makes a root version, which exists and
  // is no longer working; branching c from b_Root then shows that the exported site is inherited
  // through it.
  RunResult result = Run(
      true, std::string(kBranches) + "  KVVersion root(\"p\", \"b_Root\");\n" +
                "  KVVersion x(\"p\", \"x\");\n  KVBranch bx(\"p\", \"x\");\n",
      Try("w.Release(\"r1\")", "release") + Try("p.SetMasterSite(\"A\")", "master") +
          Try("w.ExportBranch(r1, bb, \"B\")", "export b") + Try("w.ExportBranch(r1, bx, \"b\")", "export x") +
          "  access = p.ShowExportAccess();\n"
          "  Say(\"access \" + Str(access.Len()) + \" root \" + Str(root.Exists()) + \" working \" +\n"
          "      Str(root.IsWorking()));\n"
          "  Say(\"b \" + p.ShowBranchSite(bb) + \" \" + Str(p.IsExportedBranch(bb)));\n" +
          Try("c.Branch(root, bc)", "branch c") + "  Say(\"c \" + p.ShowBranchSite(bc));\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "release ok\nmaster ok\nexport b ok\nexport x ok\naccess 1 root 1 working 0\nb B 1\n"
            "branch c ok\nc B\n");
}

TEST_F(MultisiteProgramTest, AFailedExportLeavesTheVersionItsDocumentsAndTheAccessHeldBefore) {
  // The export of "other" goes first so that site B already has access. The failed export of b to
  // B must not take that access away, and the failed one to C must not leave a new entry behind,
  // so the count stays at 1. The document created in b shows that its working version was not
  // removed or replaced on the way.
  RunResult result = Run(
      true, std::string(kBranches) + "  KVDocument doc(\"p\", \"b\", \"a.txt\");\n" +
                "  KVBranch bother(\"p\", \"other\");\n  KVVersion other(\"p\", \"other\");\n",
      Try("w.Release(\"r1\")", "release") + Try("p.SetMasterSite(\"A\")", "master") +
          Try("w.ExportBranch(r1, bother, \"B\")", "export other") +
          Try("b.Branch(r1, bb)", "branch b") + Try("doc.Create()", "create") +
          Try("w.ExportBranch(r1, bb, \"B\")", "export b") + Try("w.ExportBranch(r1, bb, \"C\")", "export b to C") +
          "  access = p.ShowExportAccess();\n"
          "  Say(\"b \" + Str(b.Exists()) + \" working \" + Str(b.IsWorking()) + \" doc \" + Str(doc.Exists()) +\n"
          "      \" access \" + Str(access.Len()) + \" exported \" +\n"
          "      Str(p.IsExportedBranch(bb)) + \" other \" + p.ShowBranchSite(bother));\n");
  // Each failed export says why: the version named like the branch is there.
  EXPECT_EQ(result.err,
            "update product: product is already in update state: p\n"
            "update product: product is already in update state: p\n");
  EXPECT_EQ(result.out,
            "release ok\nmaster ok\nexport other ok\nbranch b ok\ncreate ok\nexport b failed\n"
            "export b to C failed\nb 1 working 1 doc 1 access 1 exported 0 other B\n");
}

TEST_F(MultisiteProgramTest, ARingOfBranchesEndsTheClimbAtTheMasterSite) {
  RunResult made = Run(true, kBranches,
                             Try("w.Release(\"r1\")", "release") + Try("b.Branch(r1, bb)", "branch b") +
                                 Try("b.Release(\"b1\")", "release b") + Try("p.SetMasterSite(\"A\")", "master"));
  // Stops unless the chain was fully built, since the edit below relies on it.
  ASSERT_EQ(made.out, "release ok\nbranch b ok\nrelease b ok\nmaster ok\n");
  // A cil brought from another site: the first version of "w" now comes
  // from "b1", whose branch comes from "w".
  std::string cil = ReadAll(CilFile());
  const std::size_t at = cil.find("+w--Root");
  // A position of npos would make the replace below throw.
  ASSERT_NE(at, std::string::npos) << cil;
  // Closes the ring: b comes from r1 of w, and w now comes from b1 of b. Neither branch has a site
  // of its own, so a climb that did not remember where it had been would never end.
  cil.replace(at, 8, "+w-b1-Root");
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the next run reads it. Binary mode keeps the line ends as they were read.
  std::ofstream(CilFile(), std::ios::binary | std::ios::trunc) << cil;
  RunResult result = RunAgain(kBranches, "  Say(\"b \" + p.ShowBranchSite(bb) + \" w \" + p.ShowBranchSite(bw));\n");
  // An endless climb would show up here as a run that hit its time limit.
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out, "b A w A\n");
}

TEST_F(MultisiteProgramTest, UndoExportBranchAsksTheBranchSiteAndForgetsTheSite) {
  fakeserver::FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  // The export has to come first, as it records B as the site of branch b. The name with a blank
  // must be refused, and the valid call after it shows that the connection is still usable.
  // Afterwards b is not exported and shows A, the master site, again.
  RunResult result = Run(
      true, std::string(kBranches) + "  KVServer server(\"" + fake.address() + "\");\n",
      Try("w.Release(\"r1\")", "release") + Try("p.SetMasterSite(\"A\")", "master") +
          Try("w.ExportBranch(r1, bb, \"B\")", "export") +
          "  Say(\"connect \" + Str(server.Connect()) + \" login \" + Str(server.Login()));\n" +
          Try("server.UndoExportBranch(\"p\", \"a b\")", "undo blank") +
          Try("server.UndoExportBranch(\"p\", \"b\")", "undo") +
          "  Say(\"exported \" + Str(p.IsExportedBranch(bb)) + \" site \" + p.ShowBranchSite(bb));\n"
          "  server.Kill();\n");
  EXPECT_EQ(result.out, "release ok\nmaster ok\nexport ok\nconnect 1 login 1\nundo blank failed\nundo ok\n"
                        "exported 0 site A\n");
  // The log is read only once the server has ended, so no entry can still be on its way.
  ASSERT_TRUE(fake.Exited(10));
  std::string joined;
  for (const std::string& line : fake.Log()) joined += line + "\n";
  EXPECT_NE(joined.find("\tB\tundo export branch p b"), std::string::npos) << joined;
  // The refused name must not have reached the server in any form; the script's "failed" line
  // alone would not show that.
  EXPECT_EQ(joined.find("a b"), std::string::npos) << joined;
}

}  // namespace
}  // namespace consoletest
