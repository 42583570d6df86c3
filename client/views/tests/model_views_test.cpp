// The views over a model of rows with no store behind it: they show what
// the model gives, and the refresh tick fills again what its stamps say
// changed, and only that.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/items/item_tree.h"
#include "client/model/view_model.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"
#include "platform/base/font_provider.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace {

// A row whose texts the model owns.
struct Entry {
  EntryRow::Kind kind;
  // Tests fill an entry by position, as in {kind, name, version, path, working, hash_marked}, so
  // the order of these fields matters.
  std::string name;
  std::string version;
  std::string path;
  // The two flags have defaults, so a list may stop at the path: {Kind::kDocument, "one.txt", "3",
  // "/work/one.txt"} is neither working nor marked.
  bool working = false;
  bool hash_marked = false;
};

// One version of a product. based_on holds the name of another version in the same list, or is
// empty for a root; aliases is one text with commas between the names, so "stable,old" gives two.
struct Version {
  std::string name;
  std::string line;
  std::string based_on;
  std::string aliases;
};

// The rows and stamps a test sets; every question is counted.
class RowsModel final : public ViewModel {
 public:
  std::string BaseStamp() override { return base_stamp; }
  std::string VersionStamp(std::string_view product, std::string_view version) override {
    // A version with no stamp set answers an empty text, not a failure. Erasing the stamp together
    // with the entries is how a test makes a version go away.
    return Get(version_stamps, Key(product, version));
  }
  std::string VersionFailure(std::string_view, std::string_view) override { return {}; }
  // The second argument is ignored: stamps are kept by product name alone, without a version in
  // the key.
  std::string ProductStamp(std::string_view product, std::string_view) override {
    return Get(product_stamps, std::string(product));
  }
  int TopProducts(RowSink<EntryRow> sink, std::string& failure) override {
    failure.clear();
    for (const Entry& entry : top) sink(Row(entry));
    return 0;
  }
  // Walks the rows kept under "product;version" and hands them to the sink in the order they were
  // added. The second argument plays no part in the lookup.
  int Entries(std::string_view product, std::string_view, std::string_view version, RowSink<EntryRow> sink,
              std::string& failure) override {
    failure.clear();
    // Counted before the lookup, so a question about an unknown version counts as well. Tests
    // compare this number before and after a tick to see whether the rows were asked for.
    ++entry_walks;
    auto it = entries.find(Key(product, version));
    // An unknown version fails before the sink is called, so the caller gets no partial list. An
    // entry list that is present but empty succeeds and gives just the version's own row.
    if (it == entries.end()) return -2;
    EntryRow found;
    // The version itself comes first, ahead of its contents: "p;w" gives five rows, this one and
    // then its four entries.
    found.kind = EntryRow::Kind::kVersion;
    found.name = version;
    sink(found);
    for (const Entry& entry : it->second) sink(Row(entry));
    return 0;
  }
  int ProductFile(std::string_view, std::string_view, std::string& file) override {
    // Success with a path that has no file of the test's behind it; the rows a test sees come from
    // Entries.
    file = "/nonexistent/cil.cil";
    return 0;
  }
  void AllProducts(RowSink<ProductPlace, bool>) override {}
  int Versions(std::string_view product, std::string_view, RowSink<VersionRow> sink, std::string& failure) override {
    failure.clear();
    auto it = versions.find(std::string(product));
    // An unknown product is a failure, unlike a known one with an empty list, which returns 0 with
    // no rows.
    if (it == versions.end()) return -1;
    for (const Version& version : it->second) {
      VersionRow row;
      row.name = version.name;
      row.line = version.line;
      row.based_on = version.based_on;
      row.aliases = version.aliases;
      sink(row);
    }
    return 0;
  }
  void DocumentVersions(std::string_view, std::string_view, std::string_view, RowSink<DocVersRow>) override {}
  int Bindings(std::string_view, std::string_view, RowSink<TagRow>) override { return 0; }
  std::string ParentProduct(std::string_view, std::string_view) override { return {}; }
  std::string BoundVersion(std::string_view, std::string_view, std::string_view) override { return {}; }
  std::unique_ptr<SiteRecords> Sites(std::string_view) override { return nullptr; }
  int DocumentFile(std::string_view, std::string&, std::string&) override { return -1; }

  // Joins the two names with a semicolon, "p" and "w" to "p;w". Entries and version stamps share
  // this form, so a test must build its keys here to be found.
  static std::string Key(std::string_view product, std::string_view version) {
    return std::string(product) + ";" + std::string(version);
  }

  std::vector<Entry> top;
  std::map<std::string, std::vector<Entry>> entries;
  std::map<std::string, std::vector<Version>> versions;
  std::string base_stamp = "base 1";
  std::map<std::string, std::string> version_stamps;
  std::map<std::string, std::string> product_stamps;
  int entry_walks = 0;

 private:
  static EntryRow Row(const Entry& entry) {
    EntryRow row;
    row.kind = entry.kind;
    row.name = entry.name;
    row.version = entry.version;
    row.path = entry.path;
    row.working = entry.working;
    row.hash_marked = entry.hash_marked;
    return row;
  }
  // Looks up with find, so asking for a missing stamp adds nothing to the map and gives an empty
  // text.
  static std::string Get(const std::map<std::string, std::string>& stamps, const std::string& key) {
    auto it = stamps.find(key);
    return it != stamps.end() ? it->second : std::string();
  }
};

// Each test gets its own window, coordinator and RowsModel, with the two canvases bound to the
// product view and the version view. A test changes the rows or stamps through model, makes the
// coordinator or a view act, then reads the item trees.
class ModelViewsTest : public tktest::ToolkitTest {
 protected:
  void SetUp() override {
    // The font provider is replaced before the toolkit starts and put back after it has ended, so
    // the toolkit runs with one provider throughout.
    pw::SetFontProvider(pw::MakeFixedFontProvider());
    ToolkitTest::SetUp();
    // No product database: whatever the views show comes from the model.
    sys_ResetForTests();
    env_Set("CILBASE", tree_.Path("nosuch/cilbase.cil"));
    env_Set("HOME", tree_.Root());
    auto rows = std::make_unique<RowsModel>();
    // The plain pointer is taken before the coordinator is given ownership below. It stays good
    // for changing rows during a test, and must not be used once the coordinator is reset in
    // TearDown.
    model = rows.get();
    using Kind = EntryRow::Kind;
    // c stands at the top as a reference, not working but hash marked, and again among p's entries
    // below. That pair sets up the case of a product overridden at the top.
    model->top = {{Kind::kProduct, "p", "w", "/store/a"}, {Kind::kProductRef, "c", "w", "/store/b", false, true}};
    model->entries[RowsModel::Key("p", "w")] = {
        {Kind::kDocument, "one.txt", "3", "/work/one.txt"},
        {Kind::kDocument, "two.txt", "", "/work/two.txt", true},
        {Kind::kDocument, "x.oaf", "1", "/work/x.oaf"},
        {Kind::kProduct, "c", "w", "/store/b"},
    };
    model->version_stamps[RowsModel::Key("p", "w")] = "p w 1";
    model->versions["p"] = {{"r1", "w", "", "stable,old"}, {"w", "w", "r1", ""}, {"a1", "a", "r1", ""}};
    model->product_stamps["p"] = "p 1";
    window_ = tk_CreateMainFrame(Rect{0, 0, 799, 599}, WString("Product window label"), 1, 0);
    ASSERT_NE(window_, nullptr);
    window_->Show(1);
    CanvasView* products = tk_CreateCanvas(window_, 45, 0, -1);
    CanvasView* versions = tk_CreateCanvas(window_, 45, 1, -1);
    coordinator = std::make_unique<ViewCoordinator>();
    // The model goes in before Build and Start, because the tests expect p and c at the top as
    // soon as SetUp ends.
    coordinator->SetModel(std::move(rows));
    ASSERT_EQ(coordinator->Build(nullptr, window_, products, window_, versions, 8), 0);
    ASSERT_EQ(coordinator->Start(), 0);
  }
  void TearDown() override {
    // The coordinator goes before the window, since its views draw on canvases made in that
    // window. The model goes with it.
    coordinator.reset();
    tk_DestroyFrame(window_);
    sys_ResetForTests();
    ToolkitTest::TearDown();
    pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
  }
  ProductViewController& products() { return *coordinator->product_view(); }
  VersionViewController& versions() { return *coordinator->version_view(); }
  TreeItem* Top(const std::string& name) {
    // Walks the top level alone, so the c listed below p is not mistaken for the one at the top.
    // Tests call this again after a tick, since the items may have been made anew.
    for (TreeItem* item = products().root(); item != nullptr; item = item->next())
      if (item->GetText(SLOT_PRODUCT) == name) return item;
    return nullptr;
  }
  static std::vector<std::string> Names(TreeItem* list) {
    std::vector<std::string> names;
    // GetName may carry the version: the product c below p reads "c;w" here, while its
    // SLOT_PRODUCT text is "c". A null list gives an empty vector.
    for (TreeItem* item = list; item != nullptr; item = item->next()) names.push_back(item->GetName());
    return names;
  }

  tooltest::TempTree tree_;
  FrameWindow* window_ = nullptr;
  std::unique_ptr<ViewCoordinator> coordinator;
  RowsModel* model = nullptr;
};

TEST_F(ModelViewsTest, TheProductViewShowsTheProductsAndEntriesOfTheModel) {
  TreeItem* p = Top("p");
  TreeItem* c = Top("c");
  ASSERT_TRUE(p != nullptr && c != nullptr) << "the top is the model's two products";
  EXPECT_TRUE(p->IsKind(KIND_PRODUCT));
  EXPECT_EQ(p->GetText(SLOT_PATH), "/store/a");
  EXPECT_TRUE(c->IsKind(KIND_PRODUCT_REF));
  EXPECT_TRUE(c->Has(ITEM_HASH_MARKED));

  ASSERT_EQ(products().Fill(p), 1);
  // The attribute file is hidden; the product overridden at the top cannot
  // be chosen below it.
  EXPECT_EQ(Names(p->children()), (std::vector<std::string>{"one.txt", "two.txt", "c;w"}));
  TreeItem* one = p->children();
  EXPECT_EQ(one->GetText(SLOT_PATH), "/work/one.txt");
  EXPECT_FALSE(one->Has(ITEM_WORKING));
  EXPECT_TRUE(one->next()->Has(ITEM_WORKING));
  EXPECT_TRUE(one->next()->next()->Has(ITEM_NOT_SELECTABLE));

  // A version the model does not know leaves what was shown.
  p->SetText(SLOT_VERSION, "gone");
  // RowsModel has no "p;gone", so Entries returns -2 and Fill answers 0 with the three old
  // children still in place.
  EXPECT_EQ(products().Fill(p), 0);
  EXPECT_EQ(Names(p->children()).size(), 3u);
}

TEST_F(ModelViewsTest, TheRefreshTickFillsAgainWhatAStampSaysChanged) {
  TreeItem* p = Top("p");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(products().Fill(p), 1);
  // Taken after the first Fill, so the checks below count just the walks the ticks cause.
  const int walks = model->entry_walks;
  auto& rows = model->entries[RowsModel::Key("p", "w")];
  rows.push_back({EntryRow::Kind::kDocument, "three.txt", "1", "/work/three.txt"});

  // Same stamp: the rows are not asked again, however they changed.
  coordinator->OnRefreshTick();
  EXPECT_EQ(model->entry_walks, walks);
  EXPECT_EQ(Names(Top("p")->children()).size(), 3u);

  // A new stamp of the version: the product is filled again.
  model->version_stamps[RowsModel::Key("p", "w")] = "p w 2";
  coordinator->OnRefreshTick();
  EXPECT_EQ(model->entry_walks, walks + 1);
  // three.txt was added last in the model and comes last here, after c;w: the view keeps the
  // model's order.
  EXPECT_EQ(Names(Top("p")->children()), (std::vector<std::string>{"one.txt", "two.txt", "c;w", "three.txt"}));

  // A new stamp of the list: the top is made again, the opened product
  // opened again.
  model->top.push_back({EntryRow::Kind::kProduct, "n", "w", "/store/n"});
  model->base_stamp = "base 2";
  coordinator->OnRefreshTick();
  EXPECT_NE(Top("n"), nullptr);
  // Looked up again because the top was made anew; the p fetched at the start may no longer exist.
  ASSERT_NE(Top("p"), nullptr);
  // Four children, three.txt among them, show that p was filled again and not merely listed.
  EXPECT_EQ(Names(Top("p")->children()).size(), 4u);
}

// The version chosen for p is p's, whatever version its item showed when
// it was chosen: a1, then r1, stays r1 through a reload, a change of the
// list and the tick, and goes back to the list's version once r1 is gone.
TEST_F(ModelViewsTest, AChosenVersionBelongsToTheProductThroughReloadsUntilItGoes) {
  using Kind = EntryRow::Kind;
  for (const char* version : {"a1", "r1"}) {
    // Each version holds one document named after it, a1.txt or r1.txt, so the children tell which
    // version was really read.
    model->entries[RowsModel::Key("p", version)] = {{Kind::kDocument, std::string(version) + ".txt", "1", "/work/x"}};
    model->version_stamps[RowsModel::Key("p", version)] = std::string("p ") + version;
  }
  // Finds p anew at each call, and gives a readable text instead of following a null pointer when
  // p is missing.
  auto shows = [&] { return Top("p") != nullptr ? Top("p")->GetText(SLOT_VERSION) : std::string("(no p)"); };
  ASSERT_EQ(products().ShowVersion(Top("p"), "a1"), 1);
  // The second choice is made while the item shows a1, not the w of the list; r1 must still be
  // kept as the choice for p.
  ASSERT_EQ(products().ShowVersion(Top("p"), "r1"), 1);
  EXPECT_EQ(shows(), "r1");
  coordinator->RefreshAll();
  EXPECT_EQ(shows(), "r1");
  EXPECT_EQ(Names(Top("p")->children()), (std::vector<std::string>{"r1.txt"}));
  // The list names a1 now.
  model->top[0].version = "a1";
  model->base_stamp = "base 2";
  coordinator->OnRefreshTick();
  EXPECT_EQ(shows(), "r1");
  // r1 went away: the tick shows the list's version.
  model->version_stamps.erase(RowsModel::Key("p", "r1"));
  // Stamp and entries go together: the stamp now reads empty and a walk of "p;r1" fails.
  model->entries.erase(RowsModel::Key("p", "r1"));
  coordinator->OnRefreshTick();
  EXPECT_EQ(shows(), "a1");
  EXPECT_EQ(Names(Top("p")->children()), (std::vector<std::string>{"a1.txt"}));
  // And stays there: the choice went with its version.
  model->version_stamps[RowsModel::Key("p", "r1")] = "p r1 again";
  // The new list stamp has the top made again while r1 has a stamp once more, yet a1 must stay.
  model->base_stamp = "base 3";
  coordinator->OnRefreshTick();
  EXPECT_EQ(shows(), "a1");
}

TEST_F(ModelViewsTest, AnAskedRefreshReadsAChangedVersionWhileACommandRuns) {
  TreeItem* p = Top("p");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(products().Fill(p), 1);
  model->entries[RowsModel::Key("p", "w")].push_back({EntryRow::Kind::kDocument, "three.txt", "1", "/work/three.txt"});
  model->version_stamps[RowsModel::Key("p", "w")] = "p w 2";
  // A command's callback runs busy: the tick waits, the asked refresh not.
  coordinator->BeginBusy();
  coordinator->OnRefreshTick();
  EXPECT_EQ(Names(Top("p")->children()).size(), 3u);
  EXPECT_EQ(coordinator->RefreshChanged(), 1);
  EXPECT_EQ(Names(Top("p")->children()).size(), 4u);
  EXPECT_EQ(coordinator->RefreshChanged(), 0) << "nothing changed since";
  // Ends the busy state begun above before TearDown takes the coordinator down.
  coordinator->ResetBusy();
}

TEST_F(ModelViewsTest, TheVersionViewLinksTheVersionsOfTheModel) {
  // The last argument names the version to be marked current, checked on w below.
  versions().Fill("p", "/store/a", "w");
  // The search goes below the first level, since w and a1 hang under r1. Asking by kind keeps an
  // item of another kind with the same name from matching.
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  TreeItem* w = itemtree_FindKindByName(versions().root(), "w", KIND_VERSION);
  TreeItem* a1 = itemtree_FindKindByName(versions().root(), "a1", KIND_VERSION);
  ASSERT_TRUE(r1 != nullptr && w != nullptr && a1 != nullptr);
  EXPECT_EQ(Names(r1->aliases()), (std::vector<std::string>{"stable", "old"}));
  EXPECT_TRUE(w->Has(ITEM_CURRENT));
  EXPECT_EQ(w->parent(), r1) << "w is based on r1";
  // r1 and w share the line "w" while a1 is on line "a"; both hang under r1, as based_on decides
  // the parent here.
  EXPECT_EQ(a1->parent(), r1) << "a1 branches off r1";
}

}  // namespace
