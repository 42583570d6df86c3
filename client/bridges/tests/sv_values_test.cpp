// SV values: what a script sees of them through the client's provider, the
// product paths, values made from the items of a store the console program
// made (state bits, the attribute-file rules, unupdate), values that
// outlive their tree, and the command-server address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/db/cil_location.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "bridge_fixture.h"
#include "client/bridges/command_server.h"
#include "client/items/item_rules.h"
#include "client/items/item_store.h"
#include "client/items/item_tree.h"
#include "objects/model/command_routing.h"

namespace {

using bridgetest::BridgeTest;

// The last component is replaced when its product name is the same, and the case of letters does
// not count: "/a;1/B;2" with b and 3 gives "/a;1/b;3". The whole name must match, so bb is not b
// and b;3 is appended. An escaped slash does not start a new component, and an empty product name
// matches an empty one.
TEST(ProductPathTest, ReplacesTheLastComponentOfTheSameProductAndAppendsOthers) {
  const struct {
    const char* parent;
    const char* product;
    const char* version;
    const char* want;
  } cases[] = {{"/a;1/b;2", "b", "3", "/a;1/b;3"},
               {"/a;1/b;2", "c", "1", "/a;1/b;2/c;1"},
               {"", "p", "v", "/p;v"},
               {"/a;1/B;2", "b", "3", "/a;1/b;3"},
               {"/a;1/bb;2", "b", "3", "/a;1/bb;2/b;3"},
               {"/a\\/x;1", "c", "1", "/a\\/x;1/c;1"},
               {"/;1", "", "2", "/;1/;2"}};
  for (const auto& c : cases) {
    EXPECT_EQ(sv_ProductPath(c.parent, c.product, c.version), c.want) << c.parent << " " << c.product;
  }
}

// The third part takes all the rest, further commas included. The second call reuses the filled
// strings, so it also shows that parts missing from the text are emptied and not left as they
// were.
TEST(ExternalProductTextTest, SplitsAtTheFirstTwoCommas) {
  std::string a, b, c;
  ExternalProduct_SplitText("p,v,/srv/my docs,x", a, b, c);
  EXPECT_EQ(a + "|" + b + "|" + c, "p|v|/srv/my docs,x");
  ExternalProduct_SplitText("p", a, b, c);
  EXPECT_EQ(a + "|" + b + "|" + c, "p||");
}

// Two characters plus 97 digits make 99, the longest address accepted; one more digit makes 100
// and is refused.
TEST(CommandServerTest, An100CharacterAddressIsRefusedAndReported) {
  const std::string ok = "h:" + std::string(97, '9');
  ASSERT_EQ(ok.size(), 99u);
  EXPECT_EQ(SetCommandServer(ok), 0);
  EXPECT_EQ(CommandServerAddress(), ok);
  exec_test::ReportCollector reports;
  {
    // The scope limits the catcher to the refused call, so the collected text can hold that report
    // alone.
    CatcherScope catcher(&reports);
    EXPECT_EQ(SetCommandServer(ok + "0"), -1);
  }
  // A refused address leaves the earlier one in force.
  EXPECT_EQ(CommandServerAddress(), ok);
  EXPECT_EQ(reports.texts,
            "SetCommandServer: address longer than 99 characters: " + ok + "0|8\n");
  // An empty address is accepted and clears the setting, which would otherwise stay for the tests
  // that follow.
  EXPECT_EQ(SetCommandServer(""), 0);
  EXPECT_EQ(CommandServerAddress(), "");
}

class SvScriptTest : public BridgeTest {
 protected:
  // The body becomes the function Run of a small script. A script that does not load comes back as
  // text, so the EXPECT_EQ of the caller prints the messages beside the wanted output. The stack
  // height check catches calls that leave values behind.
  std::string Run(std::string_view body) {
    std::string text = "void Run()\n{\n" + std::string(body) + "\n}\n";
    if (!Load(text)) return "compile: " + errors;
    Call("Run");
    EXPECT_EQ(app->GetValueStack().Height(), 0u);
    return Output();
  }
};

// A declared variable starts out null, and asking a name of it throws into the script's catch.
// Constructor works on a null value as well as on a filled one, where it replaces the names, and
// SetNull may be repeated.
TEST_F(SvScriptTest, NullValuesConstructorsAndSetNull) {
  EXPECT_EQ(Run(R"(
  SVVersion v;
  StdOut(Str(v.IsNull()));
  try { StdOut(v.GetVersionName()); } catch { StdOut("failed"); }
  v.Constructor("p", "1");
  StdOut(Str(v.IsNull()) + " " + v.GetVersionName() + " " + v.GetProductName());
  v.Constructor("q", "2");
  StdOut(v.GetProductName());
  v.SetNull();
  StdOut(Str(v.IsNull()));
  v.SetNull();
  StdOut(Str(v.IsNull()));
)"),
            "1\nfailed\n0 1 p\nq\n1\n1\n");
}

// After the assignment the original is set to null in one case and constructed anew in the other,
// and the copy must keep its names both times. The product's path appends p;1 to /top;2. The
// identity ends in a bare semicolon because this document has no document version.
TEST_F(SvScriptTest, CopiesAreClonesThatOutliveTheOriginal) {
  EXPECT_EQ(Run(R"(
  SVProduct a;
  a.Constructor("p", "1", "/top;2");
  SVProduct b;
  b = a;
  a.SetNull();
  StdOut(Str(a.IsNull()) + " " + b.GetProductName() + " " + b.GetProductPath());
  SVDocument d;
  d.Constructor("p", "w", "doc.txt", "/top;2");
  SVDocument e;
  e = d;
  d.Constructor("x", "y", "z", "");
  StdOut(e.GetIdentity() + " " + e.GetProductPath() + " " + d.GetDocumentName());
)"),
            "1 p /top;2/p;1\n(p;w)doc.txt; /top;2/p;w z\n");
}

// Names with spaces must come back as one word each. For the paths, b;3 takes the place of b;2
// under /a;1, c;1 is appended after b;2, and an empty parent path leaves just /p;v. The alias
// shows that an empty version stays empty and does not shift the alias name into its place.
TEST_F(SvScriptTest, IdentityWordsComeBackWholeAndProductPathsAreBuilt) {
  EXPECT_EQ(Run(R"(
  SVExternalProduct e;
  e.Constructor("my product", "v 1", "/srv/my docs");
  StdOut(e.GetProductName() + "|" + e.GetVersionName() + "|" + e.GetRootpath());
  SVProduct b;
  b.Constructor("b", "3", "/a;1/b;2");
  SVProduct c;
  c.Constructor("c", "1", "/a;1/b;2");
  SVProduct p;
  p.Constructor("p", "v", "");
  StdOut(b.GetProductPath() + " " + c.GetProductPath() + " " + p.GetProductPath());
  SVAlias a;
  a.Constructor("p", "", "rel 1");
  StdOut("[" + a.GetVersionName() + "][" + a.GetAliasName() + "]");
  SVExternalFile f;
  f.Constructor("/tmp/a b", "label");
  StdOut(f.GetFilespec() + "|" + f.GetDataLabel());
)"),
            "my product|v 1|/srv/my docs\n/a;1/b;3 /a;1/b;2/c;1 /p;v\n[][rel 1]\n/tmp/a b|label\n");
}

// These values are built from names, so there is no item to ask. The first line reads 1 for the
// null parent and then six refusals. In the last line only the first digit is 1, because being an
// attribute file follows from the name, while opening needs an item and the file does not exist.
TEST_F(SvScriptTest, ValuesWithoutItemsAnswerZeroAndATopProductHasNoParent) {
  EXPECT_EQ(Run(R"(
  SVProduct p;
  p.Constructor("p", "v", "");
  SVProduct parent;
  parent = p.GetParent();
  StdOut(Str(parent.IsNull()) + Str(p.IsSelected()) + Str(p.IsExpanded()) + Str(p.UnIntroduceOK()) +
         Str(p.DeleteOK(1)) + Str(p.AssignOK(parent)) + Str(p.BindOK(parent)));
  KVPath path;
  path = p.SuggestKVPath();
  StdOut(path.GetPathName() + " " + path.GetPathValue());
  SVVersion v;
  v.Constructor("p", "v");
  SVVersion other;
  StdOut(Str(v.MergeOK(other)) + Str(v.IsCurrent()) + Str(v.SetOK()) + v.GetBranchName());
  SVDocument d;
  d.Constructor("p", "v", "a.oaf", "");
  StdOut(Str(d.IsAttributeFile()) + Str(d.OpenOK()) + Str(d.ExistOnDisk()));
)"),
            "1000000\np p\n000\n100\n");
}

// --- Values of items over a store the console program made ---------------------------

// Product p with a working version w (current) holding plain.txt (updated
// into w after its first release), attr.oaf and fresh.txt; its release r1.
class SvStoreTest : public BridgeTest {
 protected:
  // The store is made once for the whole suite by running the real console program, and the tests
  // share it. The order of the commands matters: plain.txt is created before release r1 and
  // updated after it, fresh.txt only created after it, and the unupdate test depends on that
  // difference.
  static void SetUpTestSuite() {
    tree_ = new tooltest::TempTree();
    env_ = {"CILBASE=" + tree_->Path("cilbase.cil"), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR),
            "HOME=" + tree_->Root(), "PATH=/usr/bin:/bin"};
    const std::string store = tree_->Dir("store") + "/";
    Console({"create", "product", "p", store});
    Console({"update", "product", "p"});
    // The elements are taken as std::string because joining two character literals with + would
    // not compile.
    for (const std::string doc : {"plain.txt", "attr.oaf"}) {
      Console({"create", "document", "(p;w)" + doc});
      tooltest::WriteFile(store + "wp/" + doc, doc + "\n");
    }
    Console({"release", "product", "p", "w", "r1"});
    Console({"update", "product", "p", "w", "r1"});
    Console({"update", "document", "(p;w)plain.txt"});
    Console({"update", "document", "(p;w)attr.oaf"});
    Console({"create", "document", "(p;w)fresh.txt"});
    Console({"set", "version", "p", "w"});
  }
  // The state reset here was built from the store being deleted, so later suites must not find it
  // still in place.
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
    sys_ResetForTests();
    cil_ResetLocationsForTests();
  }
  // A failing command is reported with its output but does not stop the set-up, so the first
  // failure listed is the one to look at. The message uses the first two words, so each command
  // needs at least two.
  static void Console(const std::vector<std::string>& words) {
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env_, tree_->Root(), 60);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  }
  // The console program got its environment through env_; this process needs the same settings to
  // reach the same store. They are made after the resets, so that lookups start afresh with them.
  void SetUp() override {
    BridgeTest::SetUp();
    sys_ResetForTests();
    cil_ResetLocationsForTests();
    env_Set("CILBASE", tree_->Path("cilbase.cil"));
    env_Set("HOME", tree_->Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
    // The tree is put together by hand and not read from the store, so its names have to match
    // those created in SetUpTestSuite for rules that ask the engine.
    top_ = itemtree_NewProduct(nullptr, 0, "p", "w");
    for (const char* doc : {"plain.txt", "attr.oaf", "fresh.txt"}) {
      TreeItem* item = top_->AddChild(itemtree_NewDocument(nullptr, "p", "w", doc, "", "", ""));
      item->state |= ITEM_WORKING;
    }
  }
  // The tree owns the item, so the pointer is good only until top_ is reset or replaced.
  TreeItem* Document(const char* name) { return itemtree_FindKindByName(top_.get(), name, KIND_DOCUMENT); }

  static tooltest::TempTree* tree_;
  static std::vector<std::string> env_;
  std::unique_ptr<TreeItem> top_;
};

tooltest::TempTree* SvStoreTest::tree_ = nullptr;
std::vector<std::string> SvStoreTest::env_;

// Each item bit is tried alone and then all together, so a bit that is mapped to the wrong state
// bit shows up. The items are made by hand; nothing is asked of the store for them.
TEST_F(SvStoreTest, ItemStateBitsBecomeTheValuesStateBits) {
  auto version = itemtree_NewVersion(nullptr, "p", "w");
  const struct {
    std::uint32_t item;
    int working, current, site;
  } cases[] = {{0, 0, 0, 0},
               {ITEM_WORKING, 1, 0, 0},
               {ITEM_CURRENT, 0, 1, 0},
               {ITEM_OWN_SITE, 0, 0, 1},
               {ITEM_WORKING | ITEM_CURRENT | ITEM_OWN_SITE, 1, 1, 1}};
  for (const auto& c : cases) {
    version->state = c.item;
    auto value = SvValue_FromVersionItem(version.get());
    EXPECT_EQ(value->IsWorking(), c.working) << c.item;
    EXPECT_EQ(value->IsCurrent(), c.current) << c.item;
    EXPECT_EQ(value->IsSiteAccessOK(), c.site) << c.item;
    // In the values working is 8, current 16 and site access 32, so the last case gives 8 + 16 +
    // 32 = 56.
    EXPECT_EQ(value->Version()->state, static_cast<std::uint32_t>(c.working * 8 + c.current * 16 + c.site * 32));
    auto clone = value->Clone();
    EXPECT_EQ(clone->Version()->state, value->Version()->state);
    TreeItem* alias = version->AddAlias(itemtree_NewAlias(nullptr, "p", "w", "rel"));
    // The site bit is kept off the alias on purpose: when the check below still sees site access,
    // it can only have come from the version above it.
    alias->state = c.item & (ITEM_WORKING | ITEM_CURRENT);
    auto alias_value = SvValue_FromAliasItem(alias);
    EXPECT_EQ(alias_value->IsCurrent(), c.current);
    EXPECT_EQ(alias_value->IsSiteAccessOK(), c.site) << "an alias answers for its version's site";
    // The aliases are freed in each round, so that the version does not gather them from case to
    // case.
    TreeItem::FreeList(std::move(version->aliases_head()));
  }
  // Products: children 1, a product below 3, hash mark 4, working 8.
  TreeItem* child = top_->AddChild(itemtree_NewProduct(nullptr, 0, "c", "w"));
  // The mark is set before the value is made, because the maker copies the state and later changes
  // to the item would not reach the value.
  child->state |= ITEM_HASH_MARKED;
  auto top = SvValue_FromProductItem(top_.get());
  auto product = SvValue_FromProductItem(child);
  // 3 stands for children with the product c among them and 8 for a working product, 11 together.
  // Four is missing because only the child carries the hash mark.
  EXPECT_EQ(top->Product()->state, 3u + 8u);
  EXPECT_EQ(product->IsOverride(), 1);
  EXPECT_EQ(product->GetProductPath(), "/p;w/c;w");
  EXPECT_EQ(product->GetParent()->GetProductName(), "p");
  std::unique_ptr<KVPathBinding> path = product->SuggestKVPath();
  EXPECT_EQ(path->GetPathName(), "p");
  // The suggested path is named after the top product, and its value joins the product names on
  // the way down, without their versions.
  EXPECT_EQ(path->GetPathValue(), "p/c");
  auto document = SvValue_FromDocumentItem(Document("plain.txt"));
  EXPECT_EQ(document->IsWorking(), 1);
  EXPECT_EQ(document->GetProductPath(), "/p;w");
}

// Both documents have the same state bits and differ in name alone, so a different answer must
// come from the attribute-file rule.
TEST_F(SvStoreTest, AnAttributeFileAnswersNoToTheChangingRulesButOpenAsksItsItem) {
  auto attribute = SvValue_FromDocumentItem(Document("attr.oaf"));
  auto plain = SvValue_FromDocumentItem(Document("plain.txt"));
  ASSERT_EQ(attribute->IsAttributeFile(), 1);
  // The seven answers are added so that a single yes among them breaks the check.
  EXPECT_EQ(attribute->UpdateOK() + attribute->ReleaseOK() + attribute->DeleteOK() + attribute->CopyToMeOK() +
                attribute->LockOK() + attribute->UnLockOK() + attribute->UnUpdateOK(),
            0);
  EXPECT_EQ(attribute->DNDCopyToMeOK(plain.get()), 0);
  // Opening is compared with the item rule and not with a fixed number, as the attribute file
  // passes this question on to its item.
  EXPECT_EQ(attribute->OpenOK(), item_OpenOK(Document("attr.oaf")));
  EXPECT_EQ(plain->ReleaseOK(), item_ReleaseDocOK(Document("plain.txt")));
  // The comparison before this would also hold if both sides said no, so the yes is checked by
  // itself.
  EXPECT_EQ(plain->ReleaseOK(), 1) << "the plain document is offered what the attribute file is not";
  EXPECT_EQ(plain->LockOK(), 1);
}

// In the tree the two items look alike, both marked as working, so the different answers can only
// come from the store: plain.txt has a release in r1 behind it and fresh.txt has none.
TEST_F(SvStoreTest, UnUpdateAsksTheEngineWhichLineTheDocumentCameFrom) {
  auto plain = SvValue_FromDocumentItem(Document("plain.txt"));
  auto fresh = SvValue_FromDocumentItem(Document("fresh.txt"));
  EXPECT_EQ(plain->UnUpdateOK(), 1) << "updated after r1: it can go back";
  EXPECT_EQ(fresh->UnUpdateOK(), 0) << "created in w: nothing to go back to";
}

TEST_F(SvStoreTest, FilesAndRootPathsComeFromTheObjectModel) {
  // A document version without a stored file asks the document for it, and
  // its clone keeps what it was told.
  SvDocVersBinding doc_version("p", "w", "plain.txt", "1");
  // The value was built from four names and has neither an item nor a stored file, so this goes
  // through the lookup in GetFilespec.
  const std::string file = doc_version.GetFilespec();
  EXPECT_NE(file.find("plain.txt"), std::string::npos) << file;
  EXPECT_EQ(doc_version.ExistOnDisk(), 1);
  // Reading file_spec directly shows that the clone has stored the answer and does not merely ask
  // again.
  EXPECT_EQ(doc_version.Clone()->DocVers()->file_spec, file);
  std::string text;
  ExternalProduct_FormatText("p", "w", text);
  // The root keeps its closing slash because the store was given with one when the product was
  // created.
  EXPECT_EQ(text, "p,w," + tree_->Dir("store") + "/");
  std::string product, version, root;
  ExternalProduct_SplitText(text, product, version, root);
  EXPECT_EQ(root, tree_->Dir("store") + "/");
  // Ownership is asked through the product handle, so it works for a version made from names,
  // without a tree.
  SvVersionBinding w("p", "w");
  EXPECT_EQ(w.IsOwner(), 1) << "this account made the product";
  EXPECT_EQ(w.GetOwner().empty(), false);
}

// The script keeps its own copies in the fields of Keeper, so they live on between the calls while
// the tree under them is replaced.
TEST_F(SvStoreTest, AValueKeptOverATreeRebuildAnswersAsWithoutItem) {
  ASSERT_TRUE(Load(R"(
class Keeper
{
  SVDocument kept;
  SVProduct product;
  void Keep(SVDocument d, SVProduct p) { kept = d; product = p; }
  void Ask()
  {
    StdOut(Str(kept.IsSelected()) + Str(kept.ReleaseOK()) + Str(kept.IsWorking()) + " " + kept.GetIdentity());
    SVProduct parent;
    parent = product.GetParent();
    StdOut(Str(parent.IsNull()) + Str(product.IsSelected()));
  }
}
)")) << errors;
  TreeItem* child = top_->AddChild(itemtree_NewProduct(nullptr, 0, "c", "w"));
  child->state |= ITEM_SELECTED;
  Document("plain.txt")->state |= ITEM_SELECTED;
  ValueStack& stack = app->GetValueStack();
  // The arguments are pushed in the order in which Keep declares them, and the 2 in the call below
  // tells how many there are.
  vstack_PushSVDocument(stack, SvValue_FromDocumentItem(Document("plain.txt")));
  vstack_PushSVProduct(stack, SvValue_FromProductItem(child));
  int found = 0;
  ASSERT_EQ(app->CallFunction("Keeper.Keep", found, 2), 1);
  ASSERT_EQ(Call("Keeper.Ask"), 1);
  // The view rebuilds its tree: the old items are freed.
  top_.reset();
  // The new tree has the same top product, but the kept values must not attach themselves to it.
  top_ = itemtree_NewProduct(nullptr, 0, "p", "w");
  ASSERT_EQ(Call("Keeper.Ask"), 1);
  // Before the rebuild the document is selected, can be released and is working, and c has a
  // parent and is selected. Afterwards the questions to the item answer 0 and the parent is null,
  // while IsWorking stays 1 and the identity stays whole, since both are stored in the value.
  EXPECT_EQ(Output(), "111 (p;w)plain.txt;\n01\n001 (p;w)plain.txt;\n10\n");
}

}  // namespace
