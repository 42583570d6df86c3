// Items over a store that the console program made (store_fixture.h): new
// document names, item paths, the working test, lock queries and the rules
// that read the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/doc/doc_handle.h"
#include "base/sys/sys_time.h"
#include "client/items/item_paths.h"
#include "client/items/item_rules.h"
#include "client/items/item_store.h"
#include "client/items/item_tree.h"
#include "store_fixture.h"

namespace {

using itemtest::StoreTest;

// Numbering starts at 1 and stops at the first number with no document. For base "dnd", dnd1 and
// dnd2 exist, so dnd3 comes out; for "mine", mine.txt has no number and does not stand in the way
// of mine1. An empty version gives the same answer as the current version w, and an empty base
// gives "noname1.doc". An unknown product or version leaves an empty name.
TEST_F(StoreTest, NewDocumentNameTakesTheFirstFreeNumber) {
  const struct {
    const char* product;
    const char* version;
    const char* base;
    const char* expected;
  } cases[] = {{"p", "w", "dnd", "(p)dnd3."},
               {"p", "", "dnd", "(p)dnd3."},
               {"p", "w", "", "(p)noname1.doc"},
               {"p", "w", "mine", "(p)mine1."},
               {"nosuch", "w", "dnd", ""},
               {"p", "nosuch", "dnd", ""}};
  for (const auto& c : cases) {
    // Preset so that the two failing cases prove the text is cleared and not just left alone.
    std::string out = "stale";
    itemtree_NewDocumentName(c.product, c.version, c.base, out);
    EXPECT_EQ(out, c.expected) << c.product << ";" << c.version << " " << c.base;
  }
}

// The versions of a product as the version view makes them from the
// records: working, prerelease (record flag 1), archived (record flag 2).
std::unique_ptr<TreeItem> VersionsOf(RowPainter* painter, const std::string& product) {
  std::unique_ptr<TreeItem> list;
  CilCursor cursor;
  EXPECT_EQ(cursor.FindProduct(product, false), 0);
  // The cursor stands on the product after FindProduct; each NextVersion that returns 0 has moved
  // it to one more version record, and any other result ends the walk.
  while (cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    auto item = itemtree_NewVersion(painter, product, record.VersionName());
    item->SetText(SLOT_LINE, record.VersionLine());
    // The three tests are independent, so a record can put more than one bit on its item. The
    // rules under test read these bits, so a bit not copied here would change their answers.
    if (record.IsWorkVersion()) item->state |= ITEM_WORKING;
    if (record.FlagBit1()) item->state |= ITEM_RECORD_FLAG1;
    if (record.FlagBit2()) item->state |= ITEM_RECORD_FLAG2;
    // The list takes ownership here; item is empty afterwards. Callers find the versions through
    // raw pointers, which last only as long as the returned head.
    TreeItem::Append(list, std::move(item));
  }
  return list;
}

// Runs the version rules over one version of each sort: the working version w of p, and the
// archived r1 and prerelease pre1 of r. The items come from real records, so the fixture's
// release, prerelease and delete2 steps are what set their flags.
TEST_F(StoreTest, VersionRulesOnRecordFlags) {
  std::unique_ptr<TreeItem> versions = VersionsOf(&painter, "r");
  std::unique_ptr<TreeItem> work = VersionsOf(&painter, "p");
  TreeItem* w = itemtree_FindKindByName(work.get(), "w", KIND_VERSION);
  TreeItem* r1 = itemtree_FindKindByName(versions.get(), "r1", KIND_VERSION);
  TreeItem* pre1 = itemtree_FindKindByName(versions.get(), "pre1", KIND_VERSION);
  // Stops the test here when a version was not found, as every check below dereferences these
  // pointers.
  ASSERT_TRUE(w && r1 && pre1);
  ASSERT_TRUE(r1->Has(ITEM_RECORD_FLAG2));
  ASSERT_TRUE(pre1->Has(ITEM_RECORD_FLAG1));
  struct Case {
    TreeItem* item;
    // Expected answers in the order of the checks below. The archived r1 may only be deleted; pre1
    // differs from w in a single column, the update, which is allowed for pre1 and refused for w.
    int update, release, branch, diff, copy, remove;
  } cases[] = {{w, 0, 1, 0, 1, 0, 1}, {r1, 0, 0, 0, 0, 0, 1}, {pre1, 1, 1, 0, 1, 0, 1}};
  for (const Case& c : cases) {
    const std::string name = c.item->GetName();
    EXPECT_EQ(item_UpdateVersionOK(c.item), c.update) << name;
    EXPECT_EQ(item_ReleaseVersionOK(c.item), c.release) << name;
    EXPECT_EQ(item_BranchOK(c.item), c.branch) << name;
    EXPECT_EQ(item_DiffOK(c.item), c.diff) << name;
    EXPECT_EQ(item_CopyVersionOK(c.item), c.copy) << name;
    EXPECT_EQ(item_DeleteVersionOK(c.item), c.remove) << name;
  }
  // A version based on a prerelease is not released on its own.
  w->SetParent(pre1);
  EXPECT_EQ(item_ReleaseVersionOK(w), 0);
  // Takes the link away again, so that the bringover and merge checks see w without a parent, as
  // in the table above.
  w->SetParent(nullptr);
  EXPECT_EQ(item_BringoverOK(pre1, w), 0) << "a prerelease is no source";
  EXPECT_EQ(item_BringoverOK(r1, w), 0) << "nor an archived version";
  EXPECT_EQ(item_MergeOK(w, w), 0) << "a version onto itself";
}

TEST_F(StoreTest, DocumentRulesWithLocksOfThisAndAnotherAccount) {
  auto p = itemtree_NewProduct(&painter, 0, "p", "w");
  struct Case {
    const char* document;
    bool working;
    const char* owner;
    int update, release, unupdate, remove, copy, lock, unlock;
  } cases[] = {
      {"mine.txt", true, "me", 0, 1, 1, 1, 1, 0, 1},
      {"theirs.txt", true, "nobody", 0, 0, 0, 0, 0, 0, 0},
      {"free.txt", true, "", 0, 1, 1, 1, 1, 1, 0},
      // Without the working bit a document is never locked for the rules,
      // whatever the lock list says.
      {"theirs.txt", false, "", 1, 0, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    TreeItem* doc = p->AddChild(itemtree_NewDocument(&painter, "p", "w", c.document, "", "", ""));
    // The path comes from the console program itself, so the item names the same file that the
    // lock commands of the fixture worked on.
    doc->SetText(SLOT_PATH, store_->FileSpec(std::string("(p;w)") + c.document));
    if (c.working) doc->state |= ITEM_WORKING;
    const std::string what = std::string(c.document) + (c.working ? " working" : "");
    EXPECT_EQ(item_UpdateDocOK(doc), c.update) << what;
    EXPECT_EQ(item_ReleaseDocOK(doc), c.release) << what;
    EXPECT_EQ(item_UnUpdateOK(doc), c.unupdate) << what;
    EXPECT_EQ(item_DeleteDocOK(doc), c.remove) << what;
    EXPECT_EQ(item_CopyToMeOK(doc), c.copy) << what;
    EXPECT_EQ(item_LockOK(doc), c.lock) << what;
    EXPECT_EQ(item_UnLockOK(doc), c.unlock) << what;
    // "me" stands for the account running the test, whose name is known only at run time; the
    // other owners are compared as written.
    const std::string owner = std::string(c.owner) == "me" ? sys_UserId() : c.owner;
    // Checked after the rules because the test never fills this slot itself. The last row shows
    // the other side: without the working bit theirs.txt keeps an empty owner although the
    // database has it locked.
    EXPECT_EQ(doc->GetText(SLOT_LOCK_OWNER), owner) << what;
    EXPECT_EQ(item_OpenOK(doc), 1);
  }
  EXPECT_EQ(item_IsWorkingProduct(p.get()), 1);
  // Asking whether the product is working also leaves a mark in the item's cache bits.
  EXPECT_NE(p->cache & ITEM_CACHE_WORKING, 0u);
  std::string identity;
  // The first child is the document of the first table row, mine.txt; its identity has the
  // "(product;version)document" form that the console program takes.
  item_DocumentIdentity(p->children(), identity);
  EXPECT_EQ(identity, "(p;w)mine.txt");
  EXPECT_NE(item_OpenDocument(p->children()), nullptr);
  auto nowhere = itemtree_NewDocument(&painter, "p", "w", "nosuch.txt", "", "", "");
  EXPECT_EQ(item_OpenDocument(nowhere.get()), nullptr);
  EXPECT_EQ(item_OpenDocument(p.get()), nullptr) << "not a document";
  // A document version dropped on: its version works and the document is
  // not locked in the database.
  for (const auto& [document, ok] : {std::pair<const char*, int>{"free.txt", 1}, {"theirs.txt", 0}}) {
    // A fresh version for each document; it owns the document version hung on it, so dv is valid
    // only within this turn of the loop.
    auto version = itemtree_NewVersion(&painter, "p", "w");
    version->state |= ITEM_WORKING;
    TreeItem* dv = version->SetDocVers(itemtree_NewDocVers(&painter, "p", "w", document, "1"));
    EXPECT_EQ(item_DropFileOnDocVersOK(dv), ok) << document;
  }
}

// Builds p with the overridden c below it, e without a version and, outside the tree, r at its
// archived version r1. The rules are asked first with the store in place, then with the base file
// moved away, which separates answers taken from the item from those that need the database.
TEST_F(StoreTest, ProductRulesReadTheDatabaseLast) {
  std::unique_ptr<TreeItem> top;
  TreeItem* p = TreeItem::Append(top, itemtree_NewProduct(&painter, 0, "p", "w"));
  TreeItem* e = TreeItem::Append(top, itemtree_NewProduct(&painter, 0, "e", ""));
  TreeItem* c = p->AddChild(itemtree_NewProduct(&painter, ITEM_HASH_MARKED, "c", "w"));
  for (TreeItem* item : {p, e, c}) item->SetText(SLOT_PATH, store_->Root() + "/store");
  auto r1 = itemtree_NewProduct(&painter, 0, "r", "r1");
  r1->SetText(SLOT_PATH, store_->Root() + "/store");
  EXPECT_EQ(item_IsWorkingProduct(p), 1);
  EXPECT_EQ(item_IsWorkingProduct(r1.get()), 0);
  EXPECT_EQ(item_CreateDocOK(p), 1);
  EXPECT_EQ(item_CreateDocOK(r1.get()), 0);
  EXPECT_EQ(item_UnOverrideOK(c), 1);
  EXPECT_EQ(item_OverrideOK(c), 0);
  EXPECT_EQ(item_UnAssignOK(c), 1);
  EXPECT_EQ(item_UnBindOK(p, c), 0) << "the child is hash-marked";
  // The same overridden product at the top.
  auto hashed = itemtree_NewProduct(&painter, ITEM_HASH_MARKED, "c", "w");
  hashed->SetText(SLOT_PATH, store_->Root() + "/store");
  EXPECT_EQ(item_UnOverrideOK(hashed.get()), 1);
  EXPECT_EQ(item_OverrideOK(hashed.get()), 0);
  EXPECT_EQ(item_UnIntroduceOK(hashed.get()), 0);
  EXPECT_EQ(item_AssignToTopOK(hashed.get()), 0);
  EXPECT_EQ(item_AssignToTopOK(e), 0) << "no working version";
  // p already has c as a child, while e below has no children yet.
  EXPECT_EQ(item_CanExpand(p), 0) << "expanded already";
  EXPECT_EQ(item_CanExpand(e), 1);
  // Flag 0 reads the database: a product with a named version may not go.
  EXPECT_EQ(item_DeleteProductOK(p, 0), 0);
  // e was created but never given a version, so the database has nothing against deleting it. With
  // flag 1 even p passes, since its version w is not looked up.
  EXPECT_EQ(item_DeleteProductOK(e, 0), 1);
  EXPECT_EQ(item_DeleteProductOK(p, 1), 1);
  // Flag 1 answers from the item alone: it answers with the store gone.
  const std::string moved = store_->BaseFile() + ".away";
  // Without the base file no product can be found. The checks up to the rename back are EXPECTs,
  // which do not leave the test: the store is shared by the whole suite, and an early return would
  // leave it without its base file.
  ASSERT_EQ(std::rename(store_->BaseFile().c_str(), moved.c_str()), 0);
  EXPECT_EQ(item_DeleteProductOK(e, 1), 1);
  EXPECT_EQ(item_DeleteProductOK(e, 0), 0) << "the product is not found any more";
  ASSERT_EQ(std::rename(moved.c_str(), store_->BaseFile().c_str()), 0);
  // A product without its cil file is missing.
  auto ghost = itemtree_NewProduct(&painter, ITEM_SHOW_ICON, "ghost", "w");
  ghost->SetText(SLOT_PATH, store_->Root() + "/store");
  // The question changes the item too: a product that is not found gets the missing bit and loses
  // its icon bit, which the next two checks read.
  EXPECT_EQ(item_Exists(ghost.get()), 0);
  EXPECT_TRUE(ghost->Has(ITEM_MISSING));
  EXPECT_FALSE(ghost->Has(ITEM_SHOW_ICON));
  EXPECT_EQ(item_CleanOK(ghost.get()), 0);
}

// For each kind, a path object made from an item writes the path, and one made from nullptr finds
// the item again in a list. Both directions have to agree, or a remembered path would lead to
// another item.
TEST_F(StoreTest, EachKindsPathFindsTheSameItem) {
  std::unique_ptr<TreeItem> products;
  TreeItem* p = TreeItem::Append(products, itemtree_NewProduct(&painter, 0, "p", "w"));
  TreeItem::Append(products, itemtree_NewProduct(&painter, 0, "r", "r1"));
  TreeItem* c = p->AddChild(itemtree_NewProduct(&painter, 0, "c", "w"));
  TreeItem* doc = p->AddChild(itemtree_NewDocument(&painter, "p", "w", "mine.txt", "", "", ""));
  // The same document name as in p, one level deeper, so that a search by name alone could return
  // the wrong one of the two.
  TreeItem* inner = c->AddChild(itemtree_NewDocument(&painter, "c", "w", "mine.txt", "", "", ""));
  std::unique_ptr<TreeItem> versions = VersionsOf(&painter, "r");
  TreeItem* pre1 = itemtree_FindKindByName(versions.get(), "pre1", KIND_VERSION);
  ASSERT_NE(pre1, nullptr);
  TreeItem* alias = pre1->AddAlias(itemtree_NewAlias(&painter, "r", "pre1", "beta"));
  TreeItem* dv = pre1->SetDocVers(itemtree_NewDocVers(&painter, "r", "pre1", "kept.txt", "1"));
  std::string path;
  ItemPath(c).GetPath(path);
  EXPECT_EQ(path, "/p;w/c;w");
  EXPECT_EQ(ItemPath(nullptr).Find(products.get(), path), c);
  EXPECT_EQ(ItemPath(nullptr).Find(products.get(), "/q;w/c;w"), c) << "a lost component: searched by the last";
  ItemPath::GetProductPath(c, path);
  // The product path leaves out the versions and the leading slash, the form in which the base
  // file names labelled products.
  EXPECT_EQ(path, "p/c");
  DocumentItemPath(doc).GetPath(path);
  EXPECT_EQ(path, "/p;w/mine.txt");
  EXPECT_EQ(DocumentItemPath(nullptr).Find(products.get(), path), doc);
  DocumentItemPath(inner).GetPath(path);
  EXPECT_EQ(DocumentItemPath(nullptr).Find(products.get(), path), inner);
  VersionItemPath(pre1).GetPath(path);
  EXPECT_EQ(path, "/pre1");
  EXPECT_EQ(VersionItemPath(nullptr).Find(versions.get(), path), pre1);
  AliasItemPath(alias).GetPath(path);
  EXPECT_EQ(AliasItemPath(nullptr).Find(versions.get(), path), alias);
  DocVersItemPath(dv).GetPath(path);
  // The last component is the number of the document version, "1"; the document's name kept.txt
  // does not appear.
  EXPECT_EQ(path, "/pre1/1");
  EXPECT_EQ(DocVersItemPath(nullptr).Find(versions.get(), path), dv);
  ItemPathBase(p).GetPath(path);
  // The base class writes no path, and it clears the text left from the step before.
  EXPECT_EQ(path, "");
}

TEST_F(StoreTest, ProductLabelsFromTheBaseFile) {
  std::vector<std::string> labels = {"stale"};
  itemtree_ReadProductLabels(labels);
  std::sort(labels.begin(), labels.end());
  // Each entry is the label, a space and the product path. Sorting first keeps the check free of
  // the order in which they are read.
  EXPECT_EQ(labels, (std::vector<std::string>{"Docs p/c", "Other s/t"}));
  auto p = itemtree_NewProduct(&painter, 0, "p", "w");
  TreeItem* c = p->AddChild(itemtree_NewProduct(&painter, 0, "c", "w"));
  TreeItem* q = p->AddChild(itemtree_NewProduct(&painter, 0, "q", "w"));
  TreeItem* d = q->AddChild(itemtree_NewProduct(&painter, 0, "d", "w"));
  // Each product is marked with its parent given. With "Docs p/c", p gets the label because the
  // path starts there, but only c, where it ends, has DISPLAY_OWN_PATH. q and d lie on no labelled
  // path, so they have no label and become drop targets.
  itemtree_MarkProductLabel(labels, p.get(), nullptr);
  itemtree_MarkProductLabel(labels, c, p.get());
  itemtree_MarkProductLabel(labels, q, p.get());
  itemtree_MarkProductLabel(labels, d, q);
  struct Case {
    TreeItem* item;
    const char* label;
    int labelled, own_path, drop;
  } cases[] = {{p.get(), "Docs", 1, 0, 0}, {c, "Docs", 1, 1, 0}, {q, "", 0, 0, 1}, {d, "", 0, 0, 1}};
  for (const Case& k : cases) {
    EXPECT_EQ(k.item->GetLabel(), k.label) << k.item->GetName();
    EXPECT_EQ(k.item->TestDisplay(DISPLAY_LABELLED), k.labelled) << k.item->GetName();
    EXPECT_EQ(k.item->TestDisplay(DISPLAY_OWN_PATH), k.own_path) << k.item->GetName();
    EXPECT_EQ(k.item->TestDisplay(DISPLAY_DROP_TARGET), k.drop) << k.item->GetName();
  }
  std::string name;
  item_PathName(d, name);
  // d and its parent q have no label, so the search goes up to p. A product with no labelled
  // ancestor, such as lone below, gives its own name.
  EXPECT_EQ(name, "Docs") << "the nearest labelled ancestor";
  auto lone = itemtree_NewProduct(&painter, 0, "lone", "w");
  item_PathName(lone.get(), name);
  EXPECT_EQ(name, "lone");
  lone->SetLabel(std::string(400, 'x'));
  // A label is cut at 300 characters: of the 400 given, the last 100 are dropped.
  EXPECT_EQ(lone->GetLabel().size(), 300u);
}

}  // namespace
