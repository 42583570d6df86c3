/*
 * Builds entry trees in memory, saves them, loads them back and compares the results, then tests
 * the functions that relink single nodes. A tree is filled by InitEmpty, NewSection and Add, in
 * that order, since Add puts its value in the section last made. Dump turns a whole tree into text
 * for comparison, while Values reads one section through the cursor that Select sets and Next
 * moves. Files go into a fresh TempDir, so modes, bytes and leftovers can be checked without
 * outside influence.
 */
#include "base/doc/attr_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/doc/tests/doc_test_util.h"
#include "base/sys/env/client_env.h"
#include "base/text/message.h"

namespace {

using doctest::ReadBytes;
using doctest::TempDir;
using doctest::WriteBytes;

// The tree as text: each node's text, its children in brackets.
std::string Dump(const EntryNode* chain) {
  std::string out;
  for (const EntryNode* n = chain; n; n = n->next()) {
    if (!out.empty()) out += ",";
    out += n->text();
    if (n->child()) out += "[" + Dump(n->child()) + "]";
  }
  return out;
}

// Reading moves the file's own cursor, which is why the file is not const. A missing section gives
// one marker value, while a section without values gives an empty list, so the two cannot be
// confused.
std::vector<std::string> Values(AttrFile& file, const std::string& key) {
  std::vector<std::string> values;
  if (file.Select(key) != 0) return {"<absent>"};
  std::string text;
  while (file.Next(text) == 0) values.push_back(text);
  return values;
}

// Counts names holding an underscore, this process's id and a dot: under process id 412 that is
// any name with "_412." in it. The checks for zero mean something only while a save names its
// temporary files this way.
int TempFilesIn(const std::filesystem::path& dir) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().find("_" + std::to_string(::getpid()) + ".") != std::string::npos) ++count;
  return count;
}

TEST(AttrFile, SavedTreeReadsBackTheSameAtEveryDepth) {
  TempDir dir;
  AttrFile file;
  file.InitEmpty();
  file.NewSection("documents/a.txt/ignored");
  file.Add("1");
  file.NewSection("documents/b.txt/conflict");
  file.Add("x");
  file.Add("y");
  // The path runs through x, which was added above as a plain value. Values and sections are the
  // same kind of node, so x stays a value of conflict and also gets a child.
  file.NewSection("documents/b.txt/conflict/x/deeper");
  file.Add("z");
  file.NewSection("versions");
  const std::string path = dir.File("a.oaf");
  ASSERT_EQ(file.SaveFile(path), 0);

  std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), std::string(lfmt_R6Signature()));
  // Adding 2 steps over the CR LF, so the search below looks at the second line alone.
  size_t second = bytes.find("\r\n") + 2;
  EXPECT_NE(bytes.substr(second, bytes.find("\r\n", second) - second).find("ORVA ATTRIBUTE FILE"),
            std::string::npos);
  EXPECT_EQ(TempFilesIn(dir.path()), 0);

  AttrFile again;
  ASSERT_EQ(again.LoadFile(path, false), 0);
  EXPECT_EQ(again.IsValid(), 1);
  // Equality with the source tree would also hold if both were wrong in the same way, so the
  // literal below pins the shape itself.
  EXPECT_EQ(Dump(again.root()), Dump(file.root()));
  EXPECT_EQ(Dump(again.root()),
            "ORVA ATTRIBUTE FILE[documents[a.txt[ignored[1]],b.txt[conflict[x[deeper[z]],y]]],versions]");
  // The key is spelled in another case on purpose. The answer is x and y without z, because Next
  // goes along the section's direct children and does not descend into them.
  EXPECT_EQ(Values(again, "DOCUMENTS/B.TXT/Conflict"), (std::vector<std::string>{"x", "y"}));
}

TEST(AttrFile, NewFileGetsTheModeOfANewFileAndAnOldOneKeepsItsMode) {
  TempDir dir;
  // The mode of a new file depends on the process's mask. Fixing it at 022 makes the expected mode
  // certain: 0666 without the bits of 022 is 0644.
  const int old_mask = sys_SetUmask(022);
  AttrFile file;
  file.InitEmpty();
  file.NewSection("versions");
  const std::string path = dir.File("new.oaf");
  ASSERT_EQ(file.SaveFile(path), 0);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644))
      << "a new attribute file must be readable by the store's other users, not 0600";

  // A save renames a finished temporary file into place, which needs write access to the directory
  // and not to the old file. So saving over a 0444 file succeeds, and its mode has to be carried
  // over to the replacement.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  ASSERT_EQ(file.SaveFile(path), 0);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0444));
  sys_SetUmask(old_mask);
}

TEST(AttrFile, SectionsCursorAndRemoval) {
  TempDir dir;
  const std::string path = dir.File("h.oaf");
  {
    AttrFile empty;
    empty.InitEmpty();
    ASSERT_EQ(empty.SaveFile(path), 0);
  }
  AttrFile file;
  ASSERT_EQ(file.LoadFile(path, false), 0);
  EXPECT_EQ(file.IsValid(), 1);
  EXPECT_EQ(file.root()->child(), nullptr) << "a header-only file has no sections";

  file.NewSection("a/b");
  file.Add("old");
  // The section is replaced, not extended: the value added before is gone, while the nodes keep
  // the spelling they were first made with.
  file.NewSection("A/B");
  EXPECT_EQ(Dump(file.root()), "ORVA ATTRIBUTE FILE[a[b]]") << "same entries found ignoring case, emptied";

  file.Add("one");
  file.Add("two");
  ASSERT_EQ(file.Select("a/b"), 0);
  std::string text;
  EXPECT_EQ(file.Next(text), 0);
  EXPECT_EQ(text, "one");
  EXPECT_EQ(file.Next(text), 0);
  EXPECT_EQ(text, "two");
  // The end of the values has its own code, -2, distinct from the -1 that Select answers for a
  // missing section.
  EXPECT_EQ(file.Next(text), -2);

  // Removing a section takes everything below it along, so a/b is gone too, and a second removal
  // finds nothing.
  EXPECT_EQ(file.Remove("a"), 0);
  EXPECT_EQ(file.Select("a/b"), -1);
  EXPECT_EQ(file.Select("a"), -1);
  EXPECT_EQ(file.Remove("a"), -1);
  EXPECT_EQ(file.Remove(""), -1) << "the root is not removable";
  EXPECT_EQ(file.Add("x"), -1) << "no section after a removal";
  EXPECT_EQ(file.IsValid(), 1);
}

TEST(AttrFile, LocateAnswersTheParentAndStopsAtATrailingSlash) {
  AttrFile file;
  file.InitEmpty();
  // Locate answers the parent of the entry and leaves the entry itself in section(). The root has
  // no parent, so a null answer here is not a failure.
  EXPECT_EQ(file.Locate("", false), nullptr);
  EXPECT_EQ(file.section(), file.root());
  // The trailing slash adds no empty third component: x and y are created, y becomes the section
  // and x is the answer.
  EntryNode* parent = file.Locate("x/y/", true);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->text(), "x");
  EXPECT_EQ(file.section()->text(), "y");
  EXPECT_EQ(Dump(file.root()), "ORVA ATTRIBUTE FILE[x[y]]");
  file.Locate("/lead", true);
  EXPECT_EQ(Dump(file.root()), "ORVA ATTRIBUTE FILE[x[y],[lead]]") << "a leading / is an empty component";
  // Without creation the search stops at the first missing component and answers the last node it
  // found, here x. Only a null section() tells that the key is absent; the returned node does not.
  EXPECT_EQ(file.Locate("x/none/y", false)->text(), "x");
  EXPECT_EQ(file.section(), nullptr);
}

TEST(AttrFile, OtherFirstEntryIsNotAnAttributeFile) {
  TempDir dir;
  const std::string path = dir.File("plain.oaf");
  WriteBytes(path, "just text\r\nmore\r\n");
  AttrFile file;
  // A readable file with other content still loads with 0, so a caller has to ask IsValid before
  // using the tree.
  EXPECT_EQ(file.LoadFile(path, false), 0);
  EXPECT_EQ(file.IsValid(), 0);
  AttrFile absent;
  EXPECT_NE(absent.LoadFile(dir.File("none.oaf"), false), 0);
  // The flag decides what a missing file means: with false the load fails, with true it gives a
  // valid tree as if the file had been there.
  EXPECT_EQ(absent.LoadFile(dir.File("none.oaf"), true), 0);
  EXPECT_EQ(absent.IsValid(), 1);
}

TEST(AttrFile, FailedSaveLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  // A directory in the target's place: the complete temporary file cannot
  // be renamed over it.
  const std::string target = dir.File("busy.oaf");
  std::filesystem::create_directory(target);
  WriteBytes(target + "/inside", "kept");
  AttrFile file;
  file.InitEmpty();
  file.NewSection("k");
  file.Add("v");
  msg_ResetForTests();
  LevelMaskScope quiet(0);
  EXPECT_NE(file.SaveFile(target), 0);
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(ReadBytes(target + "/inside"), "kept");
  EXPECT_EQ(TempFilesIn(dir.path()), 0);
  EXPECT_EQ(Dump(file.root()), "ORVA ATTRIBUTE FILE[k[v]]") << "the tree is intact after the failure";
}

// The limit is enforced on loading, not on saving: both trees are written, and only the deeper one
// is refused when read. With the root and the leaf counted, the first key makes limit - 2 + 2
// levels, exactly the limit, and the second lies 22 above it.
TEST(AttrFile, NestingBeyondTheLimitIsRefused) {
  TempDir dir;
  for (int depth : {kMaxEntryDepth - 2, kMaxEntryDepth + 20}) {
    std::string key = "k";
    // The key already holds one component, so counting from 1 gives exactly depth of them.
    for (int i = 1; i < depth; ++i) key += "/k";
    AttrFile deep;
    deep.InitEmpty();
    deep.NewSection(key);
    deep.Add("leaf");
    const std::string path = dir.File("deep" + std::to_string(depth) + ".oaf");
    ASSERT_EQ(deep.SaveFile(path), 0);
    // Keeps the text of the latest report, so that the refusal can be checked for its reason as
    // well as its code.
    struct Catcher : ReportCatcher {
      std::string text;
      void Catch(std::string_view t, int) override { text = t; }
    } catcher;
    CatcherScope scope(&catcher);
    AttrFile read;
    if (depth < kMaxEntryDepth) {
      EXPECT_EQ(read.LoadFile(path, false), 0);
      EXPECT_EQ(Values(read, key), std::vector<std::string>{"leaf"});
    } else {
      EXPECT_EQ(read.LoadFile(path, false), -1);
      EXPECT_EQ(catcher.text, "Entries nested deeper than 256 levels");
    }
  }
}

// A node owns its next sibling through a unique pointer, so plain destruction would nest one call
// per sibling, and 100000 of them could exhaust the stack. Both ways of dropping a long chain are
// covered: clearing a section and destroying the file.
TEST(AttrFile, LongSectionsGoAwayWithoutRecursion) {
  AttrFile file;
  file.InitEmpty();
  file.NewSection("many");
  for (int i = 0; i < 100000; ++i) file.Add("v");
  file.NewSection("many");  // clearing walks the whole chain
  // This second chain is left in place for the file's destructor at the end of the test.
  for (int i = 0; i < 100000; ++i) file.Add("w");
  EXPECT_EQ(file.Select("many"), 0);
}

// Records the order of the callbacks. DeleteNode owns the node it is handed, so its text is copied
// before the node is freed on return; its answer is the running count of deletions.
struct RecordingVisitor : EntryVisitor {
  std::vector<std::string> deleted;
  std::vector<std::string> linked, unlinked;
  int DeleteNode(std::unique_ptr<EntryNode> node) override {
    deleted.push_back(node->text());
    return static_cast<int>(deleted.size());
  }
  void Linked(EntryNode& node, int kind, EntryNode&) override {
    linked.push_back(node.text() + std::to_string(kind));
  }
  void Unlinked(EntryNode& node, int kind, EntryNode&) override {
    unlinked.push_back(node.text() + std::to_string(kind));
  }
};

TEST(EntryTree, LinkDetachUnlinkAndWalkOrder) {
  RecordingVisitor v;
  EntryNode parent("p");
  EntryTree_AppendChild(v, parent)->SetText("a");
  EntryTree_AppendChild(v, parent)->SetText("c");
  auto chain = std::make_unique<EntryNode>("x");
  chain->Link(ENTRY_LINK_NEXT) = std::make_unique<EntryNode>("y");
  EntryTree_LinkChain(v, std::move(chain), ENTRY_LINK_CHILD, parent);
  EXPECT_EQ(Dump(parent.child()), "x,y,a,c") << "what the word held follows the chain";
  // The new node goes between x and the y that followed it, so inserting at a next link keeps the
  // rest of the chain.
  EntryTree_NewAt(v, ENTRY_LINK_NEXT, *parent.child())->SetText("n");
  EXPECT_EQ(Dump(parent.child()), "x,n,y,a,c");
  EntryTree_AppendChild(v, *parent.child()->next()->next())->SetText("y1");

  // The same name is looked up with both visitors: the plain one matches "a" for "A", the exact
  // one runs to the end of the chain and gives null.
  v.SetName("A");
  EXPECT_EQ(EntryTree_SkipWhile(v, parent.child())->text(), "a");
  ExactEntryVisitor exact;
  exact.SetName("A");
  EXPECT_EQ(EntryTree_SkipWhile(exact, parent.child()), nullptr);
  // Since nothing matches exactly, a blank node is appended. It stays in the chain and causes the
  // trailing comma in the dump below.
  EXPECT_EQ(EntryTree_FindOrAppend(exact, parent)->text(), "") << "a new node after the last child";

  EntryNode* a = EntryTree_SkipWhile(v, parent.child());
  auto taken = EntryTree_Unlink(v, *a, parent);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->next(), nullptr);
  EXPECT_EQ(Dump(parent.child()), "x,n,y[y1],c,");
  // Detaching takes just the first child: n moves up to the parent's child link and the others
  // stay behind it.
  auto first = EntryTree_Detach(v, parent, ENTRY_LINK_CHILD);
  EXPECT_EQ(first->text(), "x");
  // The digit is the kind of link that was cut: a hung on the next link of y (1), x on the
  // parent's child link (0).
  EXPECT_EQ(v.unlinked, (std::vector<std::string>{"a1", "x0"}));
  EntryNode stranger("s");
  EXPECT_FALSE(EntryTree_Unlink(v, stranger, parent));

  // Moving the link out empties the parent's pointer and gives the walk ownership of the chain.
  // Five nodes are left: n, y, its child y1, c and the blank one.
  EXPECT_EQ(EntryTree_Walk(v, std::move(parent.Link(ENTRY_LINK_CHILD))), 5);
  EXPECT_EQ(v.deleted, (std::vector<std::string>{"n", "y1", "y", "c", ""})) << "children before their node";
  EXPECT_EQ(parent.child(), nullptr);
}

}  // namespace
