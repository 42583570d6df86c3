// The product view on a store made by the console program, driven through
// the window layer's input at the item dump's screen boxes.
#include <sys/stat.h>

#include <set>

#include "client/views/tests/views_fixture.h"

namespace {

using viewtest::ViewsTest;

std::vector<std::string> TopNames(TreeItem* list) {
  std::vector<std::string> names;
  for (TreeItem* item = list; item != nullptr; item = item->next()) names.push_back(item->GetText(SLOT_PRODUCT));
  return names;
}

// The x of each column of the product's documents, left to right, and how
// many stand in each.
std::vector<int> ColumnSizes(TreeItem* product) {
  std::vector<int> sizes;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next()) {
    if (!item->IsKind(KIND_DOCUMENT)) continue;
    if (item->Has(ITEM_FIRST_IN_COLUMN)) sizes.push_back(0);
    if (!sizes.empty()) ++sizes.back();
  }
  return sizes;
}

TEST_F(ViewsTest, TopLevelThenADoubleClickOpensPInColumnsOfThreeAndTwo) {
  StartViews();
  EXPECT_EQ(TopNames(products().root()), (std::vector<std::string>{"c", "m", "q", "s", "p"}));
  const viewtest::DumpLine p = Find("product", "p");
  ASSERT_GT(p.right, p.left);
  DoubleClickAt(p);
  TreeItem* item = Top("p");
  ASSERT_NE(item, nullptr);
  std::vector<std::string> children;
  for (TreeItem* child = item->children(); child != nullptr; child = child->next()) children.push_back(child->GetName());
  EXPECT_EQ(children.size(), 7u) << "five documents and the products c and q";
  EXPECT_EQ(std::count(children.begin(), children.end(), "x.oaf"), 0) << "attribute files are hidden";
  // Four documents fit under p; five go into columns of three and two.
  const int row = item->children()->StepY();
  const int room = (products().window_height() - item->children()->geometry().Outer().top) / row;
  ASSERT_EQ(room, 4) << "the window is meant to hold four rows";
  EXPECT_EQ(ColumnSizes(item), (std::vector<int>{3, 2}));
  // The dump has the documents where they are drawn.
  const viewtest::DumpLine a1 = Find("product", "a1.txt");
  EXPECT_GT(a1.top, Find("product", "p").bottom);
}

TEST_F(ViewsTest, AttributeFilesShowAfterDisplayAttributeFilesAndARefill) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  auto count_oaf = [&] {
    int n = 0;
    for (TreeItem* child = p->children(); child != nullptr; child = child->next()) n += child->GetName() == "x.oaf";
    return n;
  };
  EXPECT_EQ(count_oaf(), 0);
  products().SetHiddenPattern("");
  ASSERT_EQ(products().Fill(p), 1);
  EXPECT_EQ(count_oaf(), 1);
  products().SetHiddenPattern(ProductViewController::kAttributeFiles);
  ASSERT_EQ(products().Fill(p), 1);
  EXPECT_EQ(count_oaf(), 0);
  // A plain ending is tested as an ending, any other pattern by the
  // matcher: both hide what the pattern matches and nothing else.
  struct Case {
    const char* pattern;
    int shown;
  } cases[] = {{"*.o?f", 0}, {"*.OAF", 1}, {"*oaf", 0}, {"**.oaf", 0}, {"*.oa", 1}, {"x.*", 0}, {"*", 0}};
  for (const Case& c : cases) {
    products().SetHiddenPattern(c.pattern);
    ASSERT_EQ(products().Fill(p), 1);
    EXPECT_EQ(count_oaf(), c.shown) << c.pattern;
  }
}

TEST_F(ViewsTest, TypingMatchesAndABlankClosesThePattern) {
  StartViews();
  ASSERT_EQ(products().Fill(Top("p")), 1);
  products().Relayout(nullptr);
  // A click gives the canvas the keyboard.
  ClickAt(Find("product", "s"));
  ASSERT_EQ(pw::GetFocus(), product_canvas->window());
  Type("a");
  EXPECT_EQ(script->product_foot, "Matching: a*  1 found") << ::testing::PrintToString(script->events);
  Type("1");
  EXPECT_TRUE(script->Saw("ProductView.FootMessage Matching: a1*"));
  std::vector<TreeItem*> selected;
  products().CollectSelected(0x1F, selected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected.front()->GetName(), "a1.txt");
  EXPECT_GE(script->Count("ProductView.SelectionChanged"), 1);
  // A blank drops the automatic "*": only names equal to A1 match.
  Type(" ");
  EXPECT_EQ(products().SearchText(), "a1");
  EXPECT_EQ(script->product_foot, "Matching: a1  0 found");
  EXPECT_EQ(products().CountSelected(0x1F), 0);
}

TEST_F(ViewsTest, AMatchThatMovesTheSelectionIsTold) {
  StartViews();
  ASSERT_EQ(products().Fill(Top("p")), 1);
  Top("p")->state |= ITEM_SELECTED;
  const int told = script->Count("ProductView.SelectionChanged");
  // One item selected before and after, but another one.
  products().KeyPressed('a');
  ASSERT_EQ(products().CountSelected(0x1F), 1);
  EXPECT_EQ(script->Count("ProductView.SelectionChanged"), told + 1);
  EXPECT_EQ(coordinator->CurrentDocument(), "a1.txt");
  products().KeyPressed('1');
  EXPECT_EQ(script->Count("ProductView.SelectionChanged"), told + 1) << "the same item stays selected";
}

TEST_F(ViewsTest, MatchingEditsTable) {
  StartViews();
  ASSERT_EQ(products().Fill(Top("p")), 1);
  struct Case {
    std::vector<int> keys;
    const char* text;
    int selected;
  } cases[] = {
      {{'a', 'b'}, "ab*", 0},
      {{'*', 'x'}, "*x", 0},
      {{'*', '5'}, "*5", 0},
      {{'*', '5', '*'}, "*5*", 1},
      {{'c', 8}, "", 0},      // backspace of the one letter ends the matching
      {{'c', '3', 8}, "c*", 2},  // c3.txt and the product c
      {{'s', 13}, "", 0},     // code 13 deselects what matched
      {{' '}, "", 0},         // a blank into an empty text is ignored
  };
  for (const Case& c : cases) {
    products().KeyPressed(13);
    for (int key : c.keys) products().KeyPressed(key);
    EXPECT_EQ(products().SearchText(), c.text);
    EXPECT_EQ(products().CountSelected(0x1F), c.selected) << c.text;
  }
}

TEST_F(ViewsTest, ATooLongSearchEndsTheMatching) {
  StartViews();
  for (std::size_t i = 0; i < ViewBase::kMaxSearch; ++i) products().KeyPressed('z');
  EXPECT_EQ(products().SearchText().size(), ViewBase::kMaxSearch + 1) << "the typed text and the automatic *";
  products().KeyPressed('z');
  EXPECT_EQ(products().SearchText(), "");
}

TEST_F(ViewsTest, DeepSearchMessagesHitThenNoMoreThenNotFound) {
  StartViews();
  // Typing selects q at the top; the search text stays for the deep search.
  products().KeyPressed('q');
  ASSERT_EQ(products().CountSelected(0x7), 1);
  products().DeselectAll();
  products().KeyPressed(262);
  EXPECT_TRUE(script->Saw("ProductView.FootMessage Deep search: q*"));
  EXPECT_EQ(script->product_foot, "Matching: q*  1 found");
  EXPECT_TRUE(Top("q")->Has(ITEM_SELECTED));
  // Every q is now taken (the one under p has the selected one's name).
  products().KeyPressed(262);
  EXPECT_EQ(script->product_foot, "No more Matching: q*  (1 found)");
  products().KeyPressed(13);
  products().KeyPressed('n');
  products().KeyPressed('o');
  products().KeyPressed(262);
  EXPECT_EQ(script->product_foot, "Deep search: no*  not found");
  products().KeyPressed(13);
  EXPECT_EQ(products().KeyCommand(262), 0) << "no search text: the key scrolls";
}

TEST_F(ViewsTest, DoubleClickOnAnOpenedProductCollapsesAndSelectsIt) {
  StartViews();
  DoubleClickAt(Find("product", "p"));
  ASSERT_NE(Top("p")->children(), nullptr);
  DoubleClickAt(Find("product", "p"));
  EXPECT_EQ(Top("p")->children(), nullptr);
  EXPECT_TRUE(Top("p")->Has(ITEM_SELECTED));
  EXPECT_EQ(coordinator->CurrentProduct(), "p");
}

TEST_F(ViewsTest, DoubleClickOnADocumentRunsTheDocumentAction) {
  StartViews();
  DoubleClickAt(Find("product", "p"));
  DoubleClickAt(Find("product", "c3.txt"));
  EXPECT_TRUE(script->Saw("ProductView.DocumentAction c3.txt"));
}

TEST_F(ViewsTest, ContextFollowsTheSelection) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  products().Relayout(nullptr);
  auto document = [&](const std::string& name) {
    for (TreeItem* child = p->children(); child != nullptr; child = child->next())
      if (child->GetName() == name) return child;
    return static_cast<TreeItem*>(nullptr);
  };
  struct Case {
    std::vector<TreeItem*> selected;
    const char* product;
    const char* document;
  } cases[] = {
      {{document("a1.txt")}, "p", "a1.txt"},
      {{document("a1.txt"), document("b2.txt")}, "p", ""},
      {{p}, "p", ""},
      {{p, document("a1.txt")}, "p", "a1.txt"},
      {{document("a1.txt"), Top("s")}, "", ""},
      {{Top("s")}, "s", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    products().DeselectAll();
    for (TreeItem* item : c.selected) item->state |= ITEM_SELECTED;
    coordinator->UpdateContext();
    EXPECT_EQ(coordinator->CurrentProduct(), c.product) << c.selected.size();
    EXPECT_EQ(coordinator->CurrentDocument(), c.document) << c.selected.size();
  }
  p->state |= ITEM_SELECTED;
  coordinator->UpdateContext();
  EXPECT_EQ(coordinator->CurrentVersion(), "w");
  EXPECT_EQ(coordinator->CurrentProductPath(), "/p;w");
  EXPECT_EQ(coordinator->CurrentProductDirectory(), p->GetFilePath());
}

TEST_F(ViewsTest, CommandsExpandCollapseAndTheirTests) {
  StartViews();
  EXPECT_EQ(coordinator->IsCommandOK(VIEW_CMD_EXPAND), 0) << "nothing selected";
  Top("p")->state |= ITEM_SELECTED;
  Top("s")->state |= ITEM_SELECTED;
  EXPECT_EQ(coordinator->IsCommandOK(VIEW_CMD_EXPAND), 1);
  EXPECT_EQ(coordinator->IsCommandOK(VIEW_CMD_OPEN), 0);
  int out = -1;
  coordinator->DoCommand(VIEW_CMD_EXPAND, out);
  EXPECT_EQ(out, 0);
  ASSERT_NE(Top("p")->children(), nullptr);
  products().DeselectAll();
  TreeItem* doc = Top("p")->children();
  doc->state |= ITEM_SELECTED;
  EXPECT_EQ(coordinator->IsCommandOK(VIEW_CMD_OPEN), 1);
  EXPECT_EQ(coordinator->IsCommandOK(VIEW_CMD_COLLAPSE), 1);
  coordinator->DoCommand(VIEW_CMD_COLLAPSE, out);
  EXPECT_EQ(Top("p")->children(), nullptr) << "a document collapses its product";
  EXPECT_TRUE(Top("p")->Has(ITEM_SELECTED));
  coordinator->DoCommand(VIEW_CMD_COPY_ON, out);
  EXPECT_EQ(coordinator->TestOptions(VIEW_OPTION_COPY), VIEW_OPTION_COPY);
  coordinator->DoCommand(VIEW_CMD_COPY_OFF, out);
  EXPECT_EQ(coordinator->TestOptions(VIEW_OPTION_COPY), 0);
}

TEST_F(ViewsTest, AnUnknownVersionLeavesTheProductClosedWithItsMessage) {
  StartViews();
  auto ghost = itemtree_NewProduct(&products().painter(), 0, "s", "nosuch");
  EXPECT_EQ(products().Fill(ghost.get()), 0);
  EXPECT_EQ(script->product_foot,
            "Version nosuch of folder s does not exist. Select a new version in VersionView.");
  auto unknown = itemtree_NewProduct(&products().painter(), 0, "zz", "w");
  EXPECT_EQ(products().Fill(unknown.get()), 0);
  EXPECT_EQ(script->product_foot, "Unknown product: zz");
  EXPECT_EQ(unknown->children(), nullptr);
}

// A product whose version list is damaged is not an unknown product: both
// views say which line of which list to mend and why, in the footer and in
// the log, as the console says it; the product stays closed.
TEST_F(ViewsTest, ADamagedVersionListIsNamedWithItsLineAndReason) {
  StartViews();
  std::vector<std::string> logged;
  coordinator->SetLog([&](std::string_view text) { logged.emplace_back(text); });
  // The store serves the tests after this one: the list is mended at the end.
  const std::string list = store_->StoreDir() + "rp/cil.cil";
  struct stat kept {};
  ASSERT_EQ(::stat(list.c_str(), &kept), 0);
  const std::string whole = tooltest::ReadFile(list);
  ::chmod(list.c_str(), 0644);
  tooltest::WriteFile(list, whole + "+r9-r1-r9-a-0-x\r\n");
  const std::string line = std::to_string(std::count(whole.begin(), whole.end(), '\n') + 1);
  const std::string message = "damaged version list: " + list + ": line " + line +
                              " ('+r9-r1-r9-a-0-x'): a version record holds five fields at most";
  TreeItem* p = Top("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(products().Fill(p), 0);
  EXPECT_EQ(script->product_foot, message);
  EXPECT_EQ(p->children(), nullptr);
  p->state |= ITEM_SELECTED;
  products().NotifySelection();
  EXPECT_TRUE(script->Saw("VersionView.FootMessage " + message));
  EXPECT_EQ(versions().root(), nullptr);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), message), 2) << ::testing::PrintToString(logged);
  coordinator->SetLog(nullptr);
  tooltest::WriteFile(list, whole);
  ::chmod(list.c_str(), kept.st_mode & 07777);
}

TEST_F(ViewsTest, ADocumentMadeInTheSameSecondAppearsAfterTheNextTick) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  products().Relayout(nullptr);
  store_->Console({"create", "document", "(p;w)new.txt"});
  // Put the file's time back to what it was read with, to the second: a
  // comparison of whole seconds would see nothing new.
  coordinator->OnRefreshTick();
  bool found = false;
  for (TreeItem* child = Top("p")->children(); child != nullptr; child = child->next())
    found = found || child->GetName() == "new.txt";
  EXPECT_TRUE(found);
  store_->Console({"delete", "document", "(p;w)new.txt"});
}

TEST_F(ViewsTest, AHugeFontLaysOutWithoutACrash) {
  // The fixed test font has one size; the real fonts grow.
  pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
  StartViews(200);
  ASSERT_EQ(products().Fill(Top("p")), 1);
  products().Relayout(nullptr);
  EXPECT_GT(products().content_height(), 0);
  // Every document row is taller than the fallback column: one a column.
  EXPECT_EQ(ColumnSizes(Top("p")), (std::vector<int>{1, 1, 1, 1, 1}));
}

}  // namespace
