// Documents, document versions and attribute objects in console scripts run
// as processes on a temporary store.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

// A store under the tree and the environment that names it.
class ScriptStore {
 public:
  // Points the program at folders inside the temporary tree instead of the account's own home and
  // product base. The file cilbase.cil is only named here, not written: the first "create product"
  // of a test starts without it.
  ScriptStore() {
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", tree_.Dir("root"));
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
    store_ = tree_.Dir("store");
  }
  const TempTree& Tree() const { return tree_; }
  const std::string& Store() const { return store_; }

  // Runs StartUp with the declarations and statements; "ROOT" stands for
  // the store directory.
  RunResult Run(const std::string& declarations, const std::string& body) const {
    // Say is defined ahead of StartUp because the text made by Try and the bodies print through
    // it. The declarations go before the statements in the one function body.
    std::string text =
        "void Say(String text)\n{\n  StdOut(text);\n}\n\nvoid StartUp()\n{\n" + declarations + body + "}\n";
    // Replaces the word wherever it stands, inside script strings too, so a script cannot hold
    // these four capitals for another purpose.
    for (std::size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at)) {
      text.replace(at, 4, store_);
    }
    // The counter gives each run its own script file, t1.svx, then t2.svx. Nothing else is reset:
    // a second Run on the same object meets the product, documents and locks that the first one
    // left.
    const std::string path = tree_.Write("t" + std::to_string(++runs_) + ".svx", text);
    return RunProgram(ProgramPath(), {"-xprogram=" + path}, env_, tree_.Root(), "", "/dev/null");
  }

 private:
  TempTree tree_;
  Environment env_;
  std::string store_;
  // Mutable because Run is const and still has to count its scripts.
  mutable int runs_ = 0;
};

// Holds the ROOT mark until Run puts the store path in its place. After the update the tests
// create documents in version w, whose files lie in the folder wp of the store.
const char kMakeProduct[] =
    "  KVDatabase.Command(\"create product p ROOT\");\n"
    "  KVDatabase.Command(\"update product p\");\n";

// The ok line stands inside the try block behind the call, so it is printed only when the call
// raised no error: Try("d.Lock()", "lock") prints "lock ok" or "lock failed", and the script goes
// on either way. Both arguments are pasted in unescaped, so the name must hold no double quote.
std::string Try(const std::string& call, const std::string& name) {
  return "  try { " + call + "; Say(\"" + name + " ok\"); } catch Say(\"" + name + " failed\");\n";
}

// Asks for the effective user, since that is the account a new file belongs to. An account without
// a passwd entry gives "uid" and its number, such as uid1000.
std::string CurrentAccount() {
  struct passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr ? entry->pw_name : "uid" + std::to_string(::geteuid());
}

// Keeps the permission bits with set-user-id, set-group-id and sticky, and drops the file type. A
// failed stat gives 0, which looks like a file without permissions, so a caller that only tests
// for missing bits must show by other means that the file is there.
unsigned Mode(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Takes one document from creation to its first released version. IsLockedByMe is asked under the
// lock and again after the unlock, so a lock that stayed behind would show as a second "mine 1".
// The object "same" is built from equal names and must count as equal although it is another
// object.
TEST(DocumentObjectsProgramTest, ADocumentIsCreatedLockedAndReleased) {
  ScriptStore store;
  store.Tree().Write("src.txt", "first line\r\n");
  RunResult result = store.Run(
      "  KVDocument d(\"p\", \"w\", \"a.txt\");\n"
      "  KVDocument same(\"p\", \"w\", \"a.txt\");\n"
      "  KVDocVersList versions;\n"
      "  KVDocVers dv;\n",
      std::string(kMakeProduct) + Try("d.Create()", "create") +
          Try("d.CopyFromFile(\"" + store.Tree().Path("src.txt") + "\")", "copy") + Try("d.Lock()", "lock") +
          "  Say(\"mine \" + Str(d.IsLockedByMe()));\n" + Try("d.UnLock()", "unlock") +
          "  Say(\"disk \" + Str(d.ExistOnDisk()) + \" owner \" + Str(d.IsOwner()) + \" equal \" +\n"
          "      Str(d.IsEqual(same)) + \" working \" + Str(d.IsWorking()) + \" time \" + Str(d.GetMTime() > 0));\n" +
          "  Say(\"mine \" + Str(d.IsLockedByMe()));\n" + Try("d.Release()", "release") +
          "  versions = d.ShowAllDocVers();\n"
          "  Say(\"versions \" + Str(versions.Len()));\n"
          "  iterate dv in versions\n  {\n    Say(dv.GetDocVersName() + \" \" + dv.ShowFilespec());\n  }\n");
  EXPECT_EQ(result.err, "");
  const std::string prefix =
      "create ok\ncopy ok\nlock ok\nmine 1\nunlock ok\ndisk 1 owner 1 equal 1 working 1 time 1\nmine 0\n"
      "release ok\nversions 1\n";
  // Compares the fixed part first and stops on a mismatch, because the next line cuts at the
  // prefix length and a shorter output would make substr throw. The last line is kept out of the
  // prefix as it holds a path the test does not know beforehand.
  ASSERT_EQ(result.out.substr(0, prefix.size()), prefix) << result.out;
  const std::string line = result.out.substr(prefix.size());
  ASSERT_FALSE(line.empty());
  // Drops the version name, the space behind it and the final line end. With "a.txt;1 /s/x\n" the
  // space is at 7 and the size is 13, so 13 - 7 - 2 = 4 characters from position 8 give "/s/x".
  const std::string spec = line.substr(line.find(' ') + 1, line.size() - line.find(' ') - 2);
  // Read takes names relative to the tree, so the root and the slash behind it are cut off. The
  // match also shows that the file exists, which the mode check below cannot tell by itself.
  EXPECT_EQ(store.Tree().Read(spec.substr(store.Tree().Root().size() + 1)), "first line\r\n");
  // A released document must have no write bit left for owner, group or others.
  EXPECT_EQ(Mode(spec) & 0222, 0u) << spec;
}

// A document that is not locked is already as an unlock leaves it: the
// script goes on, and the person running it is told once on standard error.
TEST(DocumentObjectsProgramTest, UnLockOfADocumentThatIsNotLockedSucceedsWithANotice) {
  ScriptStore store;
  // Of the three unlocks, the first meets a document never locked, the second a real lock and the
  // third the document just unlocked. All three succeed.
  RunResult result = store.Run("  KVDocument d(\"p\", \"w\", \"a.txt\");\n",
                               std::string(kMakeProduct) + Try("d.Create()", "create") + Try("d.UnLock()", "unlock") +
                                   Try("d.Lock()", "lock") + Try("d.UnLock()", "unlock") +
                                   Try("d.UnLock()", "unlock again"));
  EXPECT_EQ(result.out, "create ok\nunlock ok\nlock ok\nunlock ok\nunlock again ok\n");
  const std::string notice = "unlock document: " + store.Store() + "/wp/a.txt: File is not locked\n";
  // Two notices and nothing more: the unlock that had a lock to take away stays silent.
  EXPECT_EQ(result.err, notice + notice);
}

TEST(DocumentObjectsProgramTest, DeleteExistsGetLocksAndOwner) {
  ScriptStore store;
  store.Tree().Write("src.txt", "text\r\n");
  // The script makes b.txt anew by a command after e has deleted it. The object e goes on
  // answering 0, while "again", asked for the first time, finds the new file and answers 1. An
  // object therefore does not notice that its deleted document has come back.
  RunResult result = store.Run(
      "  KVDocument e(\"p\", \"w\", \"b.txt\");\n"
      "  KVDocument again(\"p\", \"w\", \"b.txt\");\n"
      "  KVDocument c(\"p\", \"w\", \"c.txt\");\n",
      std::string(kMakeProduct) + Try("e.Create()", "create") + "  Say(\"exists \" + Str(e.Exists()));\n" +
          Try("e.Lock()", "lock") + Try("e.Delete()", "delete") + "  KVDatabase.Command(\"create document (p;w)b.txt\");\n" +
          "  Say(\"exists \" + Str(e.Exists()));\n"
          "  Say(\"new \" + Str(again.Exists()));\n"
          "  Say(\"get \" + again.Get(\"\"));\n" +
          Try("c.Create()", "create") + Try("c.CopyFromFile(\"" + store.Tree().Path("src.txt") + "\")", "copy") +
          "  Say(\"owner \" + c.ShowOwner());\n");
  EXPECT_EQ(result.err, "");
  const std::string work = store.Store() + "/wp/";
  EXPECT_EQ(result.out, "create ok\nexists 1\nlock ok\ndelete ok\nexists 0\nnew 1\nget " + work +
                            "b.txt\ncreate ok\ncopy ok\nowner " + CurrentAccount() + "\n");
  // The user's own lock was taken away before the delete.
  EXPECT_FALSE(std::filesystem::exists(work + "b.tx_"));

  // Another user's lasting lock: the document is locked by that user and
  // stays when Delete is asked for.
  store.Tree().Write("store/wp/c.tx_", "D\"jdoe\" \"2024-05-01 13:45\" \"c.txt\" \"1\"\r\n");
  // The product and c.txt come from the first run, so this script makes neither. The object "seen"
  // is asked only after the failed delete and has no part in it, so its answer does not rest on
  // what c remembers.
  result = store.Run("  KVDocument c(\"p\", \"w\", \"c.txt\");\n  KVDocument seen(\"p\", \"w\", \"c.txt\");\n",
                     "  Say(\"locked \" + Str(c.IsLocked()));\n"
                     "  Say(\"by \" + c.ShowLockedBy());\n"
                     "  Say(\"mine \" + Str(c.IsLockedByMe()));\n" +
                         Try("c.Delete()", "delete") + "  Say(\"exists \" + Str(seen.Exists()));\n");
  EXPECT_EQ(result.out, "locked 1\nby jdoe\nmine 0\ndelete failed\nexists 1\n");
  EXPECT_NE(result.err.find("locked by jdoe"), std::string::npos) << result.err;
}

TEST(DocumentObjectsProgramTest, RestoreLinkAndFilter) {
  ScriptStore store;
  store.Tree().Write("src.txt", "name %name:old%\r\n");
  store.Tree().Write("new.txt", "new bytes\r\n");
  const std::string own = store.Store() + "/wp/a.txt";
  // The order matters: the filter has to read the text with its keyword before the last restore
  // overwrites it. Restoring the document from its own path must be refused, and so must a link
  // whose name is already taken, which the second identical LinkToFile call shows.
  RunResult result = store.Run(
      "  KVDocument d(\"p\", \"w\", \"a.txt\");\n"
      "  KVFilter filter(\"f\");\n",
      std::string(kMakeProduct) + Try("d.Create()", "create") +
          Try("d.CopyFromFile(\"" + store.Tree().Path("src.txt") + "\")", "copy") +
          "  filter.Add(\"name\", \"new\");\n" +
          Try("d.FilterToFile(\"" + store.Tree().Path("filtered.txt") + "\", filter)", "filter") +
          Try("d.Restore(\"" + own + "\")", "restore own") + Try("d.LinkToFile(\"" + store.Tree().Path("ln") + "\")", "link") +
          Try("d.LinkToFile(\"" + store.Tree().Path("ln") + "\")", "link again") +
          Try("d.Restore(\"" + store.Tree().Path("new.txt") + "\")", "restore"));
  EXPECT_EQ(result.out, "create ok\ncopy ok\nfilter ok\nrestore own failed\nlink ok\nlink again failed\nrestore ok\n");
  EXPECT_NE(result.err.find("restore document: illegal file name: " + own), std::string::npos) << result.err;
  // The filter changes only the value behind the colon; the keyword and both percent signs stay,
  // so the result can be filtered again.
  EXPECT_EQ(store.Tree().Read("filtered.txt"), "name %name:new%\r\n");
  EXPECT_EQ(store.Tree().Read("store/wp/a.txt"), "new bytes\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(store.Tree().Path("ln")));
  // The link holds the full path of the working file, so it resolves from whatever folder it lies
  // in.
  EXPECT_EQ(std::filesystem::read_symlink(store.Tree().Path("ln")).string(), own);
}

TEST(DocumentObjectsProgramTest, AttributesOfDocumentsAndDocumentVersions) {
  ScriptStore store;
  store.Tree().Write("src.txt", "text\r\n");
  const std::string src = store.Tree().Path("src.txt");
  // Runs the same round for a document and for document versions: load for writing, set, save,
  // load for reading, get, then try to save. That last save must fail each time, since a read-only
  // load takes no lock. The key k gets "wv" on the working version and "rv" on the released one,
  // and reading "wv" back shows that the two are kept apart. In the last line "working 10" is two
  // answers side by side, 1 for a.txt and 0 for the released r.txt.
  RunResult result = store.Run(
      "  KVDocument d(\"p\", \"w\", \"a.txt\");\n"
      "  KVDocument x(\"p\", \"w\", \"x.oaf\");\n"
      "  KVDocument r(\"p\", \"w\", \"r.txt\");\n"
      "  KVAttribute attr();\n"
      "  KVDocVersAttr dva();\n"
      "  KVDocVers working(\"p\", \"a.txt\", \"1\");\n"
      "  KVDocVers released(\"p\", \"r.txt\", \"1\");\n"
      "  StringList values;\n"
      "  StringList got;\n"
      "  KVDocVers ancestor;\n"
      "  KVDocument holder;\n"
      "  KVDocumentList holders;\n"
      "  String v;\n",
      std::string(kMakeProduct) + Try("d.Create()", "create") + Try("d.CopyFromFile(\"" + src + "\")", "copy") +
          Try("x.Create()", "create") + Try("x.SetSingleAttribute(\"color\", \"red\")", "set") +
          "  Say(\"color \" + x.ShowSingleAttribute(\"color\"));\n" +
          Try("attr.LoadReadWrite(x)", "load") + "  values.InsLast(\"one\");\n  values.InsLast(\"two\");\n" +
          Try("attr.SetMultiAttribute(\"list\", values)", "set multi") + Try("attr.UnLoadReadWrite()", "save") +
          Try("attr.LoadReadOnly(x)", "load") + "  got = attr.GetMultiAttribute(\"list\");\n"
          "  Say(\"values \" + Str(got.Len()));\n" +
          Try("attr.UnLoadReadWrite()", "save read-only") + Try("r.Create()", "create") +
          Try("r.CopyFromFile(\"" + src + "\")", "copy") + Try("r.Release()", "release") +
          Try("dva.LoadReadWrite(working)", "load working") + Try("dva.SetSingleAttribute(\"k\", \"wv\")", "set") +
          Try("dva.UnLoadReadWrite()", "save") + Try("dva.LoadReadWrite(released)", "load released") +
          Try("dva.SetSingleAttribute(\"k\", \"rv\")", "set") + Try("dva.UnLoadReadWrite()", "save") +
          Try("dva.LoadReadOnly(working)", "load") + "  Say(\"k \" + dva.GetSingleAttribute(\"k\"));\n" +
          Try("dva.UnLoadReadWrite()", "save read-only") +
          Try("d.SetSingleFileAttribute(\"ROOT\", \"a\", \"/x\", \"fv\")", "set file") +
          "  Say(\"file \" + d.ShowSingleFileAttribute(\"ROOT\", \"a\", \"/x\"));\n"
          "  ancestor = working.ShowAncestor();\n"
          "  holder = released.ShowOneKVDoc();\n"
          "  holders = released.ShowKVDocContainingMe();\n"
          "  Say(\"ancestor \" + Str(ancestor.IsNull()) + \" holder \" + holder.GetVersionName() + \" \" +\n"
          "      Str(holders.Len()) + \" working \" + Str(working.IsWorking()) + Str(released.IsWorking()));\n");
  EXPECT_EQ(result.out,
            "create ok\ncopy ok\ncreate ok\nset ok\ncolor red\nload ok\nset multi ok\nsave ok\nload ok\n"
            "values 2\nsave read-only failed\ncreate ok\ncopy ok\nrelease ok\nload working ok\nset ok\nsave ok\n"
            "load released ok\nset ok\nsave ok\nload ok\nk wv\nsave read-only failed\nset file ok\nfile fv\n"
            "ancestor 1 holder w 1 working 10\n");
  EXPECT_NE(result.err.find("Attribute file (p;w)x.oaf;1 is not locked. Can not save"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("DocVers attribute not locked. Can not save."), std::string::npos) << result.err;
  const std::string oaf = store.Tree().Read("store/wp/x.oaf");
  EXPECT_NE(oaf.find("one"), std::string::npos) << oaf;
  EXPECT_NE(oaf.find("two"), std::string::npos) << oaf;
  // The save must also take away the lock file, whose name is the document's with an underscore
  // for its last character.
  EXPECT_FALSE(std::filesystem::exists(store.Store() + "/wp/x.oa_"));
  // The place depends on the state of the document version: attributes of a working one go to the
  // folder of version w, those of a released one to the product's rp folder. Checking that "rv" is
  // missing from the first file catches a write that went to both.
  const std::string version_attributes = store.Tree().Read("store/wp/cil/dba.oaf");
  const std::string product_attributes = store.Tree().Read("store/rp/cil/dba.oaf");
  EXPECT_NE(version_attributes.find("wv"), std::string::npos) << version_attributes;
  EXPECT_EQ(version_attributes.find("rv"), std::string::npos) << version_attributes;
  EXPECT_NE(product_attributes.find("rv"), std::string::npos) << product_attributes;
  EXPECT_EQ(product_attributes.find("//"), std::string::npos) << product_attributes;
}

// The product's global attribute document is locked with the forced
// document lock and saved through a copy and a restore.
TEST(DocumentObjectsProgramTest, TheGlobalAttributeDocumentIsSavedThroughARestore) {
  ScriptStore store;
  const std::string global = store.Tree().Write("gba.oaf", "ORVA ATTRIBUTE FILE\r\n");
  // The path is printed before the first load, so the script's first output line is the file to
  // look into afterwards. The second load reads the value back from the store and not from the
  // object that set it.
  RunResult result = store.Run(
      "  KVDocument g(\"p\", \"w\", \"gba.oaf\");\n"
      "  KVAttribute attr();\n",
      std::string(kMakeProduct) + "  KVDatabase.Command(\"add_global_doc p gba.oaf " + global + "\");\n" +
          "  Say(g.ShowFilespec());\n" + Try("attr.LoadReadWrite(g)", "load") +
          Try("attr.SetSingleAttribute(\"owner\", \"team\")", "set") + Try("attr.UnLoadReadWrite()", "save") +
          Try("attr.LoadReadOnly(g)", "load") + "  Say(\"owner \" + attr.GetSingleAttribute(\"owner\"));\n");
  EXPECT_EQ(result.err, "");
  const std::string spec = result.out.substr(0, result.out.find('\n'));
  EXPECT_EQ(result.out.substr(spec.size() + 1), "load ok\nset ok\nsave ok\nload ok\nowner team\n");
  const std::string product_dir = store.Store() + "/rp/";
  // A search with rfind at position 0 is a test for a prefix: the global document must lie under
  // rp, not in the folder of version w that the script names.
  ASSERT_EQ(spec.rfind(product_dir, 0), 0u) << spec;
  EXPECT_NE(store.Tree().Read(spec.substr(store.Tree().Root().size() + 1)).find("team"), std::string::npos);
  // Compared in full, so a save that left the file writable, or left no file at all, fails here.
  EXPECT_EQ(Mode(spec), 0444u);
  // Walks the whole store, because a save that copies and restores could leave its temporary copy
  // or its lock in any folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(store.Store())) {
    const std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.ends_with(".tmp")) << entry.path();
    EXPECT_FALSE(name.ends_with("_")) << entry.path();
  }
}

// A filter's pairs go into documents of the system's line formats only; any
// other file keeps its bytes, line ends and all.
TEST(DocumentObjectsProgramTest, AFilterCopiesAFileThatIsNoTextByteForByte) {
  ScriptStore store;
  // The length is passed because the bytes hold zeros, at which a plain C string would end. They
  // mix CR LF, a lone LF and a lone CR, so a conversion of line ends in either direction would
  // change them.
  const std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n\n\xff", 18);
  store.Tree().Write("src.png", binary);
  store.Tree().Write("src.txt", "name %name:old%\n");
  // One filter goes over both documents, so the different outcome can only come from the documents
  // themselves.
  RunResult result = store.Run(
      "  KVDocument png(\"p\", \"w\", \"a.png\");\n"
      "  KVDocument txt(\"p\", \"w\", \"a.txt\");\n"
      "  KVFilter filter(\"f\");\n",
      std::string(kMakeProduct) + Try("png.Create()", "create") + Try("txt.Create()", "create") +
          Try("png.CopyFromFile(\"" + store.Tree().Path("src.png") + "\")", "copy") +
          Try("txt.CopyFromFile(\"" + store.Tree().Path("src.txt") + "\")", "copy") +
          "  filter.Add(\"name\", \"new\");\n" +
          Try("png.FilterToFile(\"" + store.Tree().Path("out.png") + "\", filter)", "filter") +
          Try("txt.FilterToFile(\"" + store.Tree().Path("out.txt") + "\", filter)", "filter"));
  EXPECT_EQ(result.out, "create ok\ncreate ok\ncopy ok\ncopy ok\nfilter ok\nfilter ok\n") << result.err;
  EXPECT_EQ(store.Tree().Read("out.png"), binary);
  // The source ended in a bare LF and the result ends in CR LF: a text is rewritten by lines on
  // its way, unlike the picture above.
  EXPECT_EQ(store.Tree().Read("out.txt"), "name %name:new%\r\n");
}

// A product whose entry names no current version: every object of the same
// document answers alike, whether its look-up found the product remembered
// from an earlier one or walked the product base.
TEST(DocumentObjectsProgramTest, IdenticalDocumentsAnswerAlike) {
  ScriptStore store;
  // The empty version name leaves the choice of version to the look-up. If ShowFilespec raises an
  // error, Say is not reached and only the "failed" line appears; otherwise a path comes before
  // the "ok" line.
  RunResult result = store.Run(
      "  KVDocument first(\"p\", \"\", \"a.txt\");\n"
      "  KVDocument second(\"p\", \"\", \"a.txt\");\n",
      std::string(kMakeProduct) + "  KVDatabase.Command(\"create document (p;w)a.txt\");\n" +
          Try("Say(first.ShowFilespec())", "first") + Try("Say(second.ShowFilespec())", "second"));
  const std::string out = result.out;
  // The first object's share of the output ends with the line that holds its name, and the rest
  // belongs to the second.
  const std::size_t first_end = out.find("first ");
  ASSERT_NE(first_end, std::string::npos) << out;
  const std::string first = out.substr(0, out.find('\n', first_end) + 1);
  const std::string second = out.substr(first.size());
  // Compares what was printed ahead of the names, a path or nothing. Whether the look-up succeeds
  // is left open; the two objects only have to agree.
  EXPECT_EQ(second.substr(0, second.rfind("second")), first.substr(0, first.rfind("first"))) << out;
  // Compares what follows the names, skipping 6 letters for "second" and 5 for "first": both sides
  // are then " ok\n" or both " failed\n".
  EXPECT_EQ(second.substr(second.rfind("second") + 6), first.substr(first.rfind("first") + 5)) << out;
}

}  // namespace
}  // namespace consoletest
