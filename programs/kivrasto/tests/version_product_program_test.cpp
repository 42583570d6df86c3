// KVVersion and KVProduct in console scripts, on stores made with the
// engine's commands (and, for record layouts no command writes, by hand):
// facts read once, changes through whole command lines, the listings and
// the ends of a branch's chain.
#include <gtest/gtest.h>

#include <string>

#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

const char kSay[] =
    "void Say(String text)\n"
    "{\n"
    "  StdOut(text);\n"
    "}\n"
    "\n";

// Runs the script's StartUp body in a fresh store; "{store}" stands for the
// store's directory.
class ScriptStore {
 public:
  // Home, root and product base all lie in the temporary tree, so a run does not depend on the
  // user's own settings. CILBASE only names a path here: a test that needs given contents writes
  // the file before Run.
  ScriptStore() {
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", tree_.Dir("root"));
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
  }
  TempTree& Tree() { return tree_; }
  // Gives the path without making the directory; the tests create what they need below it through
  // Tree().
  std::string Store() const { return tree_.Path("store"); }
  // Takes the body by value because it is rewritten in place. The body must be plain statements,
  // declarations first, since it is wrapped in StartUp behind the Say helper.
  RunResult Run(std::string body) {
    // The marker is 7 characters long, and "{store}/p" becomes the store's path followed by "/p".
    // Each search starts again at the front, which relies on the path itself not containing the
    // marker.
    for (std::size_t at; (at = body.find("{store}")) != std::string::npos;) body.replace(at, 7, Store());
    std::string path = tree_.Write("t.svx", std::string(kSay) + "void StartUp()\n{\n" + body + "}\n");
    return RunProgram(ProgramPath(), {"-xprogram=" + path}, env_, tree_.Root(), "", "/dev/null");
  }

 private:
  // Tests read results such as b.out after Run returns, so the tree has to live as long as the
  // ScriptStore.
  TempTree tree_;
  Environment env_;
};

// Pairs of objects for one version show which facts an object keeps. After v locks, releases or
// updates, v must report the new state itself, while other is built again with Constructor to read
// it afresh. At the end gone deletes w and a command makes w again: gone still answers 0, and the
// rebuilt other answers 1.
TEST(VersionProgramTest, FactsAreReadOnceAndChangesKeepTheObjectTrue) {
  ScriptStore store;
  store.Tree().Dir("store/p");
  // An empty directory: it does not hold the product, so the product is
  // not moved there and its versions are still found.
  store.Tree().Dir("store/moved");
  // a.txt is left out of the names list, so no Create line may show it; it serves later as the
  // content of vba.oaf.
  store.Tree().Write("src/a.txt", "text of a\n");
  // The one list item "c.txt  b.txt" holds two names parted by two blanks, and both documents must
  // be made, b.txt first. The filter sets rev to 7, so "%rev:old%" is expected back as "%rev:7%"
  // with its line end unchanged.
  store.Tree().Write("src/b.txt", "rev %rev:old%\r\n");
  store.Tree().Write("src/c.txt", "text of c\n");
  // The loop builds a release name of 40 times 10, so 400, characters. That release must fail and
  // leave everything as it was: v is still named w and a fresh object still finds a working
  // version. Only the following Release("r1") renames v, and UpdateFirst then brings it back to w.
  RunResult result = store.Run(
      "  KVVersion v(\"p\", \"w\");\n"
      "  KVVersion other;\n"
      "  KVVersion gone;\n"
      "  KVFilter f(\"f\");\n"
      "  StringList names;\n"
      "  KVDocumentList docs;\n"
      "  KVDocument d;\n"
      "  String long;\n"
      "  int i;\n"
      "  KVDatabase.Command(\"create product p {store}/p\");\n"
      "  KVDatabase.Command(\"update product p w\");\n"
      "  names.InsLast(\"c.txt  b.txt\");\n"
      "  f.Add(\"rev\", \"7\");\n"
      "  v.CopyFromDir(\"{store}/../src\", names, f);\n"
      "  try { v.CopyFromDir(\"nodir\", names, f); Say(\"copied\"); } catch Say(\"bad directory failed\");\n"
      "  KVDatabase.Command(\"copy document (p;w)b.txt {store}/../b.out\");\n"
      "  KVDatabase.Command(\"create document (p;w)vba.oaf\");\n"
      "  KVDatabase.Command(\"copy document {store}/../src/a.txt (p;w)vba.oaf\");\n"
      "  docs = v.ShowDocuments(0);\n"
      "  iterate d in docs { Say(\"without \" + d.GetDocumentName()); }\n"
      "  docs = v.ShowDocuments(1);\n"
      "  iterate d in docs { Say(\"with \" + d.GetDocumentName()); }\n"
      "  Say(\"working \" + Str(v.IsWorking()));\n"
      "  v.Lock();\n"
      "  other.Constructor(\"p\", \"w\");\n"
      "  Say(\"locked \" + Str(v.IsLockedByMe()) + \" \" + Str(other.IsLockedByMe()));\n"
      "  v.UnLock();\n"
      "  other.Constructor(\"p\", \"w\");\n"
      "  Say(\"unlocked \" + Str(v.IsLocked()) + \" \" + Str(other.IsLocked()));\n"
      "  i = 0;\n"
      "  long = \"\";\n"
      "  loop\n"
      "  {\n"
      "    if (i == 40) break;\n"
      "    long = long + \"0123456789\";\n"
      "    i = i + 1;\n"
      "  }\n"
      "  try { v.Release(long); Say(\"released\"); } catch Say(\"long release failed\");\n"
      "  other.Constructor(\"p\", \"w\");\n"
      "  Say(\"still \" + v.GetVersionName() + \" \" + Str(other.IsWorking()));\n"
      "  v.Release(\"r1\");\n"
      "  try { KVDatabase.Command(\"set rootpath p {store}/moved\"); Say(\"moved\"); } catch Say(\"not moved\");\n"
      "  Say(\"released \" + v.GetVersionName() + \" working \" + Str(v.IsWorking()));\n"
      "  other.Constructor(\"p\", \"r1\");\n"
      "  try { Say(\"new \" + Str(other.IsWorking())); } catch Say(\"new version fails\");\n"
      "  KVDatabase.Command(\"set rootpath p {store}/p\");\n"
      "  v.UpdateFirst();\n"
      "  Say(\"updated \" + v.GetVersionName() + \" \" + Str(v.IsWorking()) + \" \" + v.GetBranchName());\n"
      "  gone.Constructor(\"p\", \"w\");\n"
      "  Say(\"exists \" + Str(gone.Exists()));\n"
      "  gone.Delete();\n"
      "  KVDatabase.Command(\"update product p w\");\n"
      "  other.Constructor(\"p\", \"w\");\n"
      "  Say(\"after delete \" + Str(gone.Exists()) + \" made again \" + Str(other.Exists()));\n");
  EXPECT_FALSE(result.timed_out);
  // The Create and Copy To File lines come from CopyFromDir; the KVDatabase.Command calls add
  // nothing to this output. ShowDocuments(0) leaves out vba.oaf and ShowDocuments(1) includes it,
  // hence the "without" and "with" lines.
  EXPECT_EQ(result.out,
            "Create: (p;w)b.txt\n"
            "Copy To File (p;w)b.txt\n"
            "Create: (p;w)c.txt\n"
            "Copy To File (p;w)c.txt\n"
            "bad directory failed\n"
            "without b.txt\n"
            "without c.txt\n"
            "with b.txt\n"
            "with c.txt\n"
            "with vba.oaf\n"
            "working 1\n"
            "locked 1 1\n"
            "unlocked 0 0\n"
            "long release failed\n"
            "still w 1\n"
            "not moved\n"
            "released r1 working 0\n"
            "new 0\n"
            "updated w 1 w\n"
            "exists 1\n"
            "after delete 0 made again 1\n");
  EXPECT_EQ(store.Tree().Read("b.out"), "rev %rev:7%\r\n") << "the named file goes through the filter";
  EXPECT_NE(result.err.find("KVVersion::CopyFromDir: illegal directory name: nodir"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("argument too long"), std::string::npos) << result.err;
  // The script catches its failures, so they appear in the error output but must not change the
  // exit code.
  EXPECT_EQ(result.exit_code, 0);
}

// Product p gets two lines out of r1: w goes on to r2, and "update product p b r1" starts b there.
// The next version of r1 therefore depends on the branch passed in, r2 for w and the work version
// b for b, and both branches count as splits.
TEST(VersionProgramTest, ListingsOfAProductWithTwoBranches) {
  ScriptStore store;
  store.Tree().Dir("store/p");
  store.Tree().Dir("store/q");
  store.Tree().Write("src/a.txt", "text of a\n");
  store.Tree().Write("src/b.txt", "text of b\n");
  // The empty names list makes CopyFromDir take the whole directory, so both a.txt and b.txt show
  // up in r1. For the parent query, q's work version binds r2 of p and is released as q1; the
  // question is put to r1, and q;q1 is the expected answer.
  RunResult result = store.Run(
      "  KVVersion v(\"p\", \"w\");\n"
      "  KVVersion r1(\"p\", \"r1\");\n"
      "  KVVersion x;\n"
      "  KVBranch main(\"p\", \"w\");\n"
      "  KVBranch side(\"p\", \"b\");\n"
      "  KVBranch br;\n"
      "  KVBranchList splits;\n"
      "  KVDocVersList versions;\n"
      "  KVDocVers dv;\n"
      "  KVFilter f(\"f\");\n"
      "  StringList names;\n"
      "  KVDatabase.Command(\"create product p {store}/p\");\n"
      "  KVDatabase.Command(\"update product p w\");\n"
      "  v.CopyFromDir(\"{store}/../src\", names, f);\n"
      "  v.Release(\"r1\");\n"
      "  v.UpdateFirst();\n"
      "  v.Release(\"r2\");\n"
      "  KVDatabase.Command(\"update product p b r1\");\n"
      "  versions = r1.ShowDocumentVersions(1);\n"
      "  iterate dv in versions { Say(\"docvers \" + dv.GetDocumentName() + \" \" + dv.GetDocVersName()); }\n"
      "  x = r1.ShowNextVersion(main);\n"
      "  Say(\"next in w \" + x.GetVersionName());\n"
      "  x = r1.ShowNextVersion(side);\n"
      "  Say(\"next in b \" + x.GetVersionName());\n"
      "  splits = r1.ShowBranchSplits();\n"
      "  iterate br in splits { Say(\"split \" + br.GetBranchName()); }\n"
      "  KVDatabase.Command(\"create product q {store}/q\");\n"
      "  KVDatabase.Command(\"update product q w\");\n"
      "  KVDatabase.Command(\"bind version q w p r2\");\n"
      "  KVDatabase.Command(\"release product q w q1\");\n"
      "  x = r1.ShowParentVersion();\n"
      "  Say(\"parent \" + x.GetProductName() + \";\" + x.GetVersionName());\n");
  EXPECT_FALSE(result.timed_out);
  // The comparison starts at the first "docvers" line to skip what CopyFromDir and the releases
  // print before it. If that line is missing, substr throws std::out_of_range and the test fails
  // there.
  EXPECT_EQ(result.out.substr(result.out.find("docvers")),
            "docvers a.txt 1\n"
            "docvers b.txt 1\n"
            "next in w r2\n"
            "next in b b\n"
            "split b\n"
            "split w\n"
            "parent q;q1\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

TEST(ProductProgramTest, NamesAliasesBranchChainsAndLifeCycle) {
  ScriptStore store;
  store.Tree().Dir("store/c");
  // Layouts no command writes: an alias list with an empty item, a branch
  // written out of order, and one whose two entries are not linked.
  store.Tree().Write("cilbase.cil", "!Kivrasto=3,group\r\n%p " + store.Store() + "/p \r\n");
  // Each + line gives branch, predecessor, version and aliases. "a,b,,c" must yield three aliases,
  // with the empty item dropped. Branch b is stored as b3, b1, b2, but following the predecessors
  // gives b1 (from r1, outside the branch) to b3. In u neither x9 nor y9 exists, so the ends are
  // the first and last entries as written, u1 and u2.
  store.Tree().Write("store/p/rp/cil.cil",
                     "!Kivrasto=3,group\r\n"
                     "+w--r1-a,b,,c\r\n"
                     "$d.txt;1--1\r\n"
                     "+w-r1-r2\r\n"
                     "$d.txt;1--1\r\n"
                     "+w-r2-r3\r\n"
                     "$d.txt;2--2\r\n"
                     "+b-b2-b3\r\n"
                     "+b-r1-b1\r\n"
                     "+b-b1-b2\r\n"
                     "+u-x9-u1\r\n"
                     "+u-y9-u2\r\n");
  // KVProduct("P") must find p and report the stored spelling. d.txt;1 stands in both r1 and r2,
  // and asking from r2 is expected to answer r2. After c.Delete() a command creates c again: the
  // old object keeps answering 0, while copy, constructed afterwards, answers 1.
  RunResult result = store.Run(
      "  KVProduct p(\"P\");\n"
      "  KVProduct copy;\n"
      "  KVProduct c(\"c\");\n"
      "  KVProduct none(\"nosuch\");\n"
      "  KVAliasList aliases;\n"
      "  KVAlias a;\n"
      "  KVVersionList versions;\n"
      "  KVVersion x;\n"
      "  KVBranch b(\"p\", \"b\");\n"
      "  KVBranch u(\"p\", \"u\");\n"
      "  KVDocument d;\n"
      "  Say(\"exists \" + Str(p.Exists()) + \" as \" + p.GetProductName());\n"
      "  copy = p;\n"
      "  Say(\"copy \" + copy.GetProductName());\n"
      "  aliases = p.ShowAlias();\n"
      "  iterate a in aliases { Say(\"alias \" + a.GetAliasName() + \" of \" + a.GetVersionName()); }\n"
      "  x = p.ShowFirstVersionInBranch(b);\n"
      "  Say(\"b from \" + x.GetVersionName());\n"
      "  x = p.ShowLastVersionInBranch(b);\n"
      "  Say(\"b to \" + x.GetVersionName());\n"
      "  x = p.ShowFirstVersionInBranch(u);\n"
      "  Say(\"u from \" + x.GetVersionName());\n"
      "  x = p.ShowLastVersionInBranch(u);\n"
      "  Say(\"u to \" + x.GetVersionName());\n"
      "  d.Constructor(\"p\", \"r3\", \"d.txt\");\n"
      "  x = p.ShowFirstOccurenceOfDocVers(d);\n"
      "  Say(\"d.txt;2 in \" + x.GetVersionName());\n"
      "  d.Constructor(\"p\", \"r2\", \"d.txt\");\n"
      "  x = p.ShowFirstOccurenceOfDocVers(d);\n"
      "  Say(\"d.txt;1 in \" + x.GetVersionName());\n"
      "  c.Create(\"{store}/c\");\n"
      "  Say(\"created \" + Str(c.IsBaseProduct()) + \" \" + Str(c.Exists()));\n"
      "  c.Delete();\n"
      "  Say(\"deleted \" + Str(c.IsBaseProduct()) + \" \" + Str(c.Exists()));\n"
      "  KVDatabase.Command(\"create product c {store}/c\");\n"
      "  copy.Constructor(\"c\");\n"
      "  Say(\"made again \" + Str(c.Exists()) + \" \" + Str(copy.Exists()));\n"
      "  try { versions = none.ShowVersions(); Say(\"versions ran\"); } catch Say(\"no versions\");\n");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out,
            "exists 1 as p\n"
            "copy p\n"
            "alias a of r1\n"
            "alias b of r1\n"
            "alias c of r1\n"
            "b from b1\n"
            "b to b3\n"
            "u from u1\n"
            "u to u2\n"
            "d.txt;2 in r3\n"
            "d.txt;1 in r2\n"
            "created 1 1\n"
            "deleted 0 0\n"
            "made again 0 1\n"
            "no versions\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

}  // namespace
}  // namespace consoletest
