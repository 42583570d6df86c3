// Trees of items without a store: the measures of each kind in the fixed
// test font, the version graph's successors and branches, names and
// patterns, the walks and hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/items/item_tree.h"
#include "client/paint/tests/painter_fixture.h"
#include "client/paint/view_painter.h"

namespace {

// Every test gets a fixture object of its own, so settings changed on the painter in one test
// don't reach the next. Items made in a test body are locals and go before the painter they point
// to.
class TreeTest : public painttest::PainterTest {
 protected:
  // The base sets up first; the painter then takes the font and cell sizes from the base's
  // members.
  void SetUp() override {
    PainterTest::SetUp();
    painter.Init(nullptr, font.get(), char_width, char_height, top_margin, 0);
    painter.SetMaxProductLength(20);
  }
  // The line is written after the item is made, so that name and line can be chosen apart. The
  // item comes back unmeasured: a test that needs its box measures it or sets the box by hand.
  std::unique_ptr<TreeItem> Version(const std::string& name, const std::string& line) {
    auto item = itemtree_NewVersion(&painter, "p", name);
    item->SetText(SLOT_LINE, line);
    return item;
  }
  // Follows only the next links, so children, aliases and tags of the items don't show. A spacer
  // is given a fixed word, which makes its place in the list visible in the expected vectors.
  std::vector<std::string> Names(TreeItem* list) {
    std::vector<std::string> names;
    for (TreeItem* item = list; item != nullptr; item = item->next()) {
      names.push_back(item->IsKind(KIND_SPACER) ? "<spacer>" : item->GetName());
    }
    return names;
  }
  // As a vector, a whole rectangle is compared and printed by one expectation.
  static std::vector<int> Corners(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
  // Items keep a plain pointer to it and read their cell sizes through that, so it has to outlive
  // them.
  ViewPainter painter;
};

TEST_F(TreeTest, MeasuresOfEachKind) {
  auto product = itemtree_NewProduct(&painter, 0, "prod", "w");
  auto reference = itemtree_NewProductRef(&painter, 0, "prod", "w");
  auto document = itemtree_NewDocument(&painter, "p", "w", "a.txt", "1", "", "");
  auto version = Version("r1", "w");
  auto alias = itemtree_NewAlias(&painter, "p", "r1", "beta");
  auto docvers = itemtree_NewDocVers(&painter, "p", "r1", "a.txt", "12");
  auto spacer = itemtree_NewBranchSpacer(&painter);
  auto tag = itemtree_NewTag(&painter, "q;w");
  // The inner box is relative to the outer corner, and its right and bottom edges are inclusive.
  // The document's picture, 19 wide in a box of 49, starts at (49 - 19) / 2 = 15 and ends at 15 +
  // 19 - 1 = 33. A right and bottom of -1 therefore mean an inner box of no size.
  struct Case {
    TreeItem* item;
    int kind, width, height, advance, step_x, step_y;
    Rect inner;
  } cases[] = {
      // 8 x 6 = 48 wide; 13 x 3.3 = 42.9 high; advance 49 + 6 + 13; steps 13 and 13 x 2.3 = 29.9.
      {product.get(), KIND_PRODUCT, 49, 43, 69, 13, 29, {0, 0, 46, 40}},
      {reference.get(), KIND_PRODUCT_REF, 49, 43, 69, 13, 29, {0, 0, 46, 40}},
      // "a.txt;1" 42 + 6; 13 x 2.5 + 24 - 1 = 55.5; the picture 19 x 24 centred.
      {document.get(), KIND_DOCUMENT, 49, 55, 55, 0, 57, {15, 0, 33, 23}},
      // at least 5 characters; 13 x 1.2 = 15.6; advance 18 + 31.
      {version.get(), KIND_VERSION, 31, 15, 49, 19, 39, {0, 0, 30, 14}},
      {alias.get(), KIND_ALIAS, 29, 15, 0, 19, 15, {0, 0, -1, -1}},
      // 13 x 0.78 = 10.14 + 12 + 3; the page 10 wide.
      {docvers.get(), KIND_DOCVERS, 25, 15, 0, 0, 3, {0, 0, 9, 13}},
      {spacer.get(), KIND_SPACER, 0, 15, 0, 0, 39, {0, 0, -1, -1}},
      {tag.get(), KIND_TAG, 23, 15, 0, 19, 15, {0, 0, -1, -1}},
  };
  for (const Case& c : cases) {
    c.item->Measure();
    const std::string what = std::to_string(c.kind);
    // The mask covers the nine low bits, and the answer is the kind's own bit and not just 1, so a
    // second kind bit on an item would show here too.
    EXPECT_EQ(c.item->IsKind(0x1FF), c.kind) << what;
    EXPECT_EQ(c.item->geometry().Width(), c.width) << what;
    EXPECT_EQ(c.item->geometry().Height(), c.height) << what;
    EXPECT_EQ(c.item->geometry().advance, c.advance) << what;
    EXPECT_EQ(c.item->StepX(), c.step_x) << what;
    EXPECT_EQ(c.item->StepY(), c.step_y) << what;
    const Rect& inner = c.item->geometry().Inner();
    EXPECT_EQ(inner.left, c.inner.left) << what;
    EXPECT_EQ(inner.top, c.inner.top) << what;
    EXPECT_EQ(inner.right, c.inner.right) << what;
    EXPECT_EQ(inner.bottom, c.inner.bottom) << what;
  }
  // Documents centre in their column; document versions only when narrower.
  document->MoveTo(100, 10, 80);
  // Half the column is 40 and half the box is 49 / 2 = 24 in whole numbers, so the box starts at
  // 116.
  EXPECT_EQ(document->geometry().Outer().left, 100 + 40 - 24);
  docvers->MoveTo(100, 10, 20);
  // The box is 25 wide: in a column of 20 it stays at the column's left edge instead of sticking
  // out before it. In the column of 41 below it moves in by 41 / 2 - 25 / 2 = 20 - 12 = 8.
  EXPECT_EQ(docvers->geometry().Outer().left, 100);
  docvers->MoveTo(100, 10, 41);
  EXPECT_EQ(docvers->geometry().Outer().left, 100 + 20 - 12);
  // Versions run left to right: anchors on the left and right edges.
  version->MoveTo(10, 20, 0);
  int x = 0;
  int y = 0;
  // The box of 31 x 15 put at 10, 20 has its corners at 10..40 and 20..34, so both anchors lie at
  // height (20 + 34) / 2 = 27. The base class answers the middles of the top and bottom edges
  // instead.
  version->TopAnchor(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 27);
  version->BottomAnchor(x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 27);
}

// Whether a successor is a branch is decided by its line against the root's "w". As long as no
// successor shares that line, a spacer holds the first place for it; "2" then takes that place,
// ahead of the branch added earlier.
TEST_F(TreeTest, FirstBranchPutsASpacerFirstAndTheLineSuccessorRemovesIt) {
  auto root = Version("1", "w");
  auto* v = static_cast<VersionItem*>(root.get());
  v->AddSuccessor(Version("b1", "beta"));
  EXPECT_EQ(Names(v->children()), (std::vector<std::string>{"<spacer>", "b1"}));
  EXPECT_EQ(v->HasLineSuccessor(), 0);
  v->AddSuccessor(Version("2", "W"));
  EXPECT_EQ(Names(v->children()), (std::vector<std::string>{"2", "b1"})) << "the line compares ignoring case";
  EXPECT_EQ(v->HasLineSuccessor(), 1);
  EXPECT_EQ(v->children()->parent(), v);
  // A working version with a successor on its line makes room for its
  // small box.
  v->state |= ITEM_WORKING;
  // Measured after the state is set, so that the width kept is that of the same working item and
  // the 9 more come from AdjustExtent alone.
  v->Measure();
  const int width = v->geometry().Width();
  v->AdjustExtent();
  EXPECT_EQ(v->geometry().Width(), width + 3 + 2 * 3);
}

// Adds the same four branches in all 24 orders. The sort is needed because next_permutation ends
// at the last order, and so runs through them all only when it starts from the first.
TEST_F(TreeTest, BranchesInLineOrderWhateverTheRecordOrder) {
  std::vector<std::string> lines = {"delta", "Alpha", "charlie", "bravo"};
  std::sort(lines.begin(), lines.end());
  do {
    auto root = Version("1", "w");
    auto* v = static_cast<VersionItem*>(root.get());
    // None of the lines equals the root's "w", so all four are branches and the spacer stays in
    // front of them.
    for (const std::string& line : lines) v->AddSuccessor(Version(line + "1", line));
    EXPECT_EQ(Names(v->children()),
              (std::vector<std::string>{"<spacer>", "Alpha1", "bravo1", "charlie1", "delta1"}));
  } while (std::next_permutation(lines.begin(), lines.end()));
}

// With flag 0 the search starts behind the first item whatever its line, so "m" lands between
// "zulu" and "x". With flag 1 the first item is compared too and "m" goes before "zulu", unless
// that item is on the work line: "W" keeps its place although "m" sorts before it.
TEST_F(TreeTest, InsertByLineStartsAfterAWorkLineOnlyWithFlag1) {
  struct Case {
    int flag;
    const char* first_line;
    std::vector<std::string> expected;
  } cases[] = {{0, "zulu", {"zulu", "m", "x"}}, {1, "zulu", {"m", "zulu", "x"}}, {1, "W", {"W", "m", "x"}}};
  for (const Case& c : cases) {
    std::unique_ptr<TreeItem> head;
    TreeItem::Append(head, Version(c.first_line, c.first_line));
    TreeItem::Append(head, Version("x", "x"));
    itemtree_InsertByLine(head, c.flag, Version("m", "m"));
    EXPECT_EQ(Names(head.get()), c.expected) << c.flag << " " << c.first_line;
  }
}

TEST_F(TreeTest, NamesAndPatterns) {
  auto alpha = itemtree_NewProduct(&painter, 0, "Alpha", "w");
  auto beta = itemtree_NewProduct(&painter, 0, "beta", "r1");
  auto version = Version("r1", "w");
  // Patterns are in upper case because only the name is raised before matching. "ALPHA;W" answers
  // to "A*" and to "A*;", where the empty version part takes any version, but not to "A*;R*";
  // "BETA;R1" answers to "B*;R?". A version is matched by its name, not its line: "R1" fails "W*"
  // although its line is "w".
  struct Case {
    TreeItem* item;
    const char* pattern;
    int matches;
  } cases[] = {{alpha.get(), "A*;", 1},    {beta.get(), "A*;", 0},   {alpha.get(), "A*", 1},
               {alpha.get(), "A*;R*", 0},  {beta.get(), "B*;R?", 1}, {alpha.get(), "*;W", 1},
               {version.get(), "R*", 1},   {version.get(), "W*", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.item->MatchesPattern(c.pattern), c.matches) << c.item->GetName() << " " << c.pattern;
  EXPECT_EQ(alpha->GetName(), "Alpha;w");
  EXPECT_EQ(alpha->HasName("ALPHA"), 1) << "an empty version part matches any version";
  EXPECT_EQ(alpha->HasName("alpha;W"), 1);
  EXPECT_EQ(alpha->HasName("alpha;r1"), 0);
  EXPECT_EQ(version->HasName("R1"), 1);
  std::string product;
  std::string v;
  // The cut is at the first semicolon. A text without one is all product with an empty version,
  // and further semicolons stay in the version part: "alpha;w;x" gives "alpha" and "w;x".
  identity_SplitProductVersion("alpha", product, v);
  EXPECT_EQ(product, "alpha");
  EXPECT_EQ(v, "");
  identity_SplitProductVersion("alpha;w;x", product, v);
  EXPECT_EQ(product, "alpha");
  EXPECT_EQ(v, "w;x");
}

TEST_F(TreeTest, FindItemAtAnswersTheLaterSiblingAndLooksBelow) {
  std::unique_ptr<TreeItem> list;
  TreeItem* first = TreeItem::Append(list, Version("a", "w"));
  TreeItem* second = TreeItem::Append(list, Version("b", "w"));
  // The boxes cover 0..49 by 0..19 and, below, 40..89 by 10..29. The point 45, 15 lies in both and
  // goes to the later sibling; 5, 5 lies only in the first.
  first->geometry().SetOuter(0, 0, 50, 20);
  second->geometry().SetOuter(40, 10, 50, 20);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 45, 15), second);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 5, 5), first);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 200, 5), nullptr);
  // Below an item: its children, then its document version (not its
  // aliases when it has one).
  TreeItem* alias = first->AddAlias(itemtree_NewAlias(&painter, "p", "a", "al"));
  // This box lies well outside its parent's, which ends at 19, and must still be hit: the search
  // can't skip what hangs below an item because the item itself was missed.
  alias->geometry().SetOuter(0, 100, 30, 10);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 5, 105), alias);
  TreeItem* docvers = first->SetDocVers(itemtree_NewDocVers(&painter, "p", "a", "x", "1"));
  docvers->geometry().SetOuter(0, 200, 30, 10);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 5, 205), docvers);
  EXPECT_EQ(itemtree_FindItemAt(list.get(), 5, 105), nullptr);
  // The offsets round to 10 and 100. The view point -5, 106 is then 5, 206 in the tree, inside the
  // document version's rows 200..209. TreeToView goes the other way: 5 - 10 = -5 and 205 - 100 =
  // 105.
  ScrollRecord scroll{10.4f, 99.6f};
  EXPECT_EQ(itemtree_ItemAtViewPoint(-5, 106, list.get(), scroll), docvers) << "view + the rounded offset";
  int x = 0;
  int y = 0;
  itemtree_TreeToView(scroll, 5, 205, x, y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, 105);
  // Scrolled by 10, the box starts at -10, left of the view, which is enough to fail although its
  // rows 100..109 fit. With the scroll reset, the first item's 50 x 20 just fills a view of that
  // size, and a view one narrower cuts it.
  EXPECT_EQ(itemtree_IsFullyVisible(docvers, scroll, 100, 200), 0);
  itemtree_ScrollReset(scroll);
  EXPECT_EQ(itemtree_IsFullyVisible(first, scroll, 50, 20), 1);
  EXPECT_EQ(itemtree_IsFullyVisible(first, scroll, 49, 20), 0);
}

TEST_F(TreeTest, WalksAndWholeTreeOperations) {
  std::unique_ptr<TreeItem> list;
  TreeItem* v1 = TreeItem::Append(list, Version("1", "w"));
  TreeItem* v2 = TreeItem::Append(list, Version("2", "w"));
  TreeItem* child = v1->AddChild(Version("1.1", "w"));
  TreeItem* alias = v2->AddAlias(itemtree_NewAlias(&painter, "p", "2", "stable"));
  TreeItem* tag = v2->AddTag(itemtree_NewTag(&painter, "q;w"));
  child->state |= ITEM_CURRENT;
  // Five are the two versions, the child, the alias and the tag: the full walk also enters the
  // alias list that the search by name below passes over.
  int count = 0;
  itemtree_FullWalk(list.get(), [&count](TreeItem&) { ++count; });
  EXPECT_EQ(count, 5);
  EXPECT_EQ(itemtree_FindByName(list.get(), "1.1"), child);
  EXPECT_EQ(itemtree_FindByName(list.get(), "stable"), nullptr) << "a version with tags hides its aliases";
  EXPECT_EQ(itemtree_FindKindByName(list.get(), "stable", KIND_ALIAS), alias);
  EXPECT_EQ(itemtree_FindKind(list.get(), KIND_ALIAS), alias);
  // The name belongs to a child of the first version, and this search stays on the level of the
  // list it is given.
  EXPECT_EQ(itemtree_FindSiblingByName(list.get(), "1.1"), nullptr);
  EXPECT_EQ(itemtree_FindCurrent(list.get()), child);
  // Answers the item itself when it is found. Children are searched, but a tag is not found even
  // though it hangs on an item of the list.
  EXPECT_EQ(itemtree_Contains(list.get(), child), child);
  EXPECT_EQ(itemtree_Contains(list.get(), tag), nullptr);
  itemtree_SetStateAll(list.get(), ITEM_SELECTED, 1);
  EXPECT_TRUE(tag->Has(ITEM_SELECTED) && alias->Has(ITEM_SELECTED) && child->Has(ITEM_SELECTED));
  itemtree_MeasureAll(list.get());
  itemtree_OffsetAll(list.get(), 5, 7);
  // The alias was never moved, so its box still stood at the origin and the offset of 5, 7 is all
  // that shows.
  EXPECT_EQ(alias->geometry().Outer().left, 5);
  EXPECT_EQ(alias->geometry().Outer().top, 7);
  EXPECT_EQ(itemtree_MaxAdvance(list.get(), 1), v1->geometry().advance);
  // Answers 1 when it freed something and 0 when nothing was left, as the second call shows. The
  // alias is gone after this, so its pointer must not be used again, while the tags stay because
  // the last argument is 0.
  EXPECT_EQ(itemtree_FreeSubLists(list.get(), 1, 1, 0), 1);
  EXPECT_EQ(v2->aliases(), nullptr);
  EXPECT_EQ(v2->tags(), tag);
  EXPECT_EQ(itemtree_FreeSubLists(list.get(), 1, 1, 0), 0);
  // A long list goes without recursion along its siblings.
  std::unique_ptr<TreeItem> lots;
  // Each sibling owns the next, so plain destruction would nest a call per item and could use up
  // the stack at this length. The items are pushed to the front because Append walks to the last
  // item each time, which would make building the list quadratic.
  for (int i = 0; i < 100000; ++i) TreeItem::PushFront(lots, Version("v", "w"));
  itemtree_FreeList(std::move(lots));
}

// A list built in order through its last item, and items put in after
// one in the middle and first: both links of every item agree.
TEST_F(TreeTest, InsertAfterKeepsBothLinks) {
  std::unique_ptr<TreeItem> list;
  TreeItem* last = nullptr;
  // With nothing to go after, the first item becomes the head. Each call answers the item it put
  // in, which is where the next one goes, so the list grows without a walk to its end.
  for (const char* name : {"b", "d", "e"}) last = TreeItem::InsertAfter(list, last, Version(name, "w"));
  EXPECT_EQ(last->GetName(), "e");
  // The list is b, d, e here: "c" goes behind the head, then "a", after nothing, becomes the new
  // head. "e" is still the last item, so "f" can go behind the pointer kept from the loop.
  TreeItem::InsertAfter(list, list.get(), Version("c", "w"));
  TreeItem::InsertAfter(list, nullptr, Version("a", "w"));
  TreeItem::InsertAfter(list, last, Version("f", "w"));
  EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  TreeItem* previous = nullptr;
  for (TreeItem* item = list.get(); item != nullptr; item = item->next()) {
    EXPECT_EQ(item->previous(), previous) << item->GetName();
    previous = item;
  }
  // Taken just before a call with no item, which must leave the count alone; the real insertion
  // after it must change the count.
  const std::uint64_t changes = TreeItem::ListChanges();
  EXPECT_EQ(TreeItem::InsertAfter(list, last, nullptr), nullptr);
  EXPECT_EQ(TreeItem::ListChanges(), changes) << "nothing put in, nothing changed";
  TreeItem::InsertAfter(list, last, Version("g", "w"));
  EXPECT_NE(TreeItem::ListChanges(), changes);
}

TEST_F(TreeTest, AMissingFileIsTestedOnlyWithIconsShown) {
  const std::string present = WriteIcon("present.ico");
  // A null path stands for the icon file written above. The disk decides only in the first row:
  // without icons the missing path isn't looked up, and an empty path names no file that could be
  // missing, so both count as existing.
  struct Case {
    const char* path;
    bool icons;
    int exists;
  } cases[] = {{"/no/such/file", true, 0}, {"/no/such/file", false, 1}, {"", true, 1}, {nullptr, true, 1}};
  for (const Case& c : cases) {
    auto doc = itemtree_NewDocument(&painter, "p", "w", "a.txt", "1", c.path ? c.path : present, "");
    if (c.icons) doc->state |= ITEM_SHOW_ICON;
    EXPECT_EQ(item_Exists(doc.get()), c.exists) << (c.path ? c.path : "present") << " " << c.icons;
    EXPECT_EQ(doc->Has(ITEM_MISSING), 1 - c.exists);
    EXPECT_EQ(doc->Has(ITEM_SHOW_ICON), c.icons && c.exists ? 1 : 0) << "a missing file loses its icon";
    // The bit is set in every case, also where the disk wasn't asked, so the answer is remembered
    // either way.
    EXPECT_NE(doc->cache & ITEM_CACHE_EXISTS, 0u);
  }
  EXPECT_EQ(item_Exists(nullptr), 0);
}

// The advance is ten times the length of the kind's word, 30 for "doc" and 70 for "product", so
// the widest value tells which run was counted.
TEST_F(TreeTest, DocumentColumnsCountRuns) {
  std::unique_ptr<TreeItem> list;
  for (const char* kind : {"doc", "doc", "product", "doc"}) {
    TreeItem* item = TreeItem::Append(list, std::string(kind) == "doc" ? itemtree_NewDocument(&painter, "p", "w", kind, "1", "", "")
                                                                       : itemtree_NewProduct(&painter, 0, "q", "w"));
    item->geometry().advance = static_cast<int>(std::string(kind).size()) * 10;
  }
  int count = 0;
  int widest = 0;
  // Counts the first item and those after it that belong to the same column, and answers the item
  // where the next column begins: two documents, then the product alone, then the last document.
  // The end of the list gives null, and an empty list a count of 0.
  TreeItem* rest = itemtree_DocumentColumn(list.get(), count, widest);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(widest, 30);
  rest = itemtree_DocumentColumn(rest, count, widest);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(widest, 70);
  rest = itemtree_DocumentColumn(rest, count, widest);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(itemtree_DocumentColumn(nullptr, count, widest), nullptr);
  EXPECT_EQ(count, 0);
}

// A view filled again takes a document of its last fill for the one it
// would make of the same texts: it then stands as a new one, as made and
// measured (a new id, nothing selected, cached, labelled or below it, its
// box at the origin). Any other text, or a painter that may measure
// otherwise since, makes it refuse, unchanged.
TEST_F(TreeTest, ADocumentTakenAgainStandsAsANewOneAndOnlyWhenItsTextsAndMeasuresAreThose) {
  const SharedTexts shared({{SLOT_PRODUCT, "p"}, {SLOT_VERSION, "1.0"}});
  // Measures as well, since a document that was never measured is refused, and the refusals below
  // would then prove nothing about the texts.
  auto make = [&](const SharedTexts& texts) {
    auto item = itemtree_NewDocument(&painter, texts, "chapter1.txt", "1", "/p/chapter1.txt", "");
    item->Measure();
    return item;
  };
  const auto fresh = make(shared);
  const SharedTexts alike({{SLOT_PRODUCT, "p"}, {SLOT_VERSION, "1.0"}});
  // The change is what happened to the document since its last fill; name, number and path are
  // what the row now asks for.
  struct Case {
    const char* what;
    std::function<void(TreeItem&)> change;
    const char* name;
    const char* number;
    const char* path;
    bool taken;
  };
  // The one case that is taken stands first: it is compared with the document measured before the
  // loop, and the last two cases alter the shared painter for good. Each case makes and measures
  // its own item, so the cases after them still start from a document that fits the painter as it
  // is.
  const Case cases[] = {
      {"used as shown", [](TreeItem& item) {
         item.state |= ITEM_SELECTED | ITEM_WORKING | ITEM_SHOW_ICON;
         item.cache |= ITEM_CACHE_EXISTS | ITEM_CACHE_LOCK;
         // An item as its own parent makes no tree; it only gives the renewal a parent that isn't
         // null to clear.
         item.SetParent(&item);
         item.SetNumber(7);
         item.SetDisplay(DISPLAY_DROP_TARGET);
         item.SetLabel("label");
         item.geometry().MoveTo(300, 40);
         // Called for its effect: the first GetText makes string copies of all slots, which the
         // renewal has to let go of too.
         item.GetText(SLOT_DOCUMENT);
         item.SetDocVers(itemtree_NewDocVers(item.painter(), "p", "1.0", "chapter1.txt", "1"));
       }, "chapter1.txt", "1", "/p/chapter1.txt", true},
      {"another name", nullptr, "chapter1.tx", "1", "/p/chapter1.txt", false},
      {"another version", nullptr, "chapter1.txt", "2", "/p/chapter1.txt", false},
      {"another path", nullptr, "chapter1.txt", "1", "/q/chapter1.txt", false},
      {"no path", nullptr, "chapter1.txt", "1", "", false},
      {"its icon found", [](TreeItem& item) { item.SetText(SLOT_ICON, "doc.ico"); }, "chapter1.txt", "1",
       "/p/chapter1.txt", false},
      {"its lock owner read", [](TreeItem& item) { item.SetText(SLOT_LOCK_OWNER, "ann"); }, "chapter1.txt", "1",
       "/p/chapter1.txt", false},
      {"the painter set up again", [this](TreeItem&) {
         // The arguments are the same as in the fixture's set-up, yet setting up again is enough
         // for a refusal.
         painter.Init(nullptr, font.get(), char_width, char_height, top_margin, 0);
       }, "chapter1.txt", "1", "/p/chapter1.txt", false},
      {"the painter's settings changed", [this](TreeItem&) { painter.SetShowIcons(0); }, "chapter1.txt", "1",
       "/p/chapter1.txt", false},
  };
  for (const Case& c : cases) {
    auto item = make(shared);
    if (c.change) c.change(*item);
    // Kept from before the call: a refused document must still have both, and a taken one must no
    // longer answer to the old id.
    const std::uint64_t id = item->id();
    const std::uint32_t state = item->state;
    auto* document = static_cast<DocumentItem*>(item.get());
    EXPECT_EQ(document->Renew(&painter, shared, c.name, c.number, c.path), c.taken ? 1 : 0) << c.what;
    if (!c.taken) {
      EXPECT_EQ(item->id(), id) << c.what;
      EXPECT_EQ(item->state, state) << c.what;
      continue;
    }
    EXPECT_NE(item->id(), id) << c.what;
    // Whoever kept the id from the last fill finds nothing, instead of a document that now stands
    // for a new row.
    EXPECT_EQ(TreeItem::FromId(id), nullptr) << c.what;
    EXPECT_EQ(TreeItem::FromId(item->id()), item.get()) << c.what;
    EXPECT_EQ(item->state, fresh->state) << c.what;
    EXPECT_EQ(item->cache, fresh->cache) << c.what;
    EXPECT_EQ(item->parent(), nullptr) << c.what;
    EXPECT_EQ(item->docvers(), nullptr) << c.what;
    EXPECT_EQ(item->Number(), 0) << c.what;
    EXPECT_EQ(item->TestDisplay(DISPLAY_LABELLED | DISPLAY_OWN_PATH | DISPLAY_DROP_TARGET), 0) << c.what;
    EXPECT_EQ(item->GetLabel(), "") << c.what;
    EXPECT_EQ(Corners(item->geometry().Outer()), Corners(fresh->geometry().Outer())) << c.what;
    EXPECT_EQ(Corners(item->geometry().Inner()), Corners(fresh->geometry().Inner())) << c.what;
    EXPECT_EQ(item->geometry().advance, fresh->geometry().advance) << c.what;
    for (int slot = 0; slot < TreeItem::kSlots; ++slot)
      EXPECT_EQ(item->GetText(slot), fresh->GetText(slot)) << c.what << " slot " << slot;
  }
  // Texts alike in another block: the fill hands the block its documents
  // hold.
  auto item = make(shared);
  EXPECT_EQ(static_cast<DocumentItem*>(item.get())->Renew(&painter, alike, "chapter1.txt", "1", "/p/chapter1.txt"),
            0);
  ViewPainter other;
  // Set up just like the first painter, so the refusal comes from its being another object and not
  // from other measures.
  other.Init(nullptr, font.get(), char_width, char_height, top_margin, 0);
  EXPECT_EQ(static_cast<DocumentItem*>(item.get())->Renew(&other, shared, "chapter1.txt", "1", "/p/chapter1.txt"),
            0)
      << "another painter";
  auto unmeasured = itemtree_NewDocument(&painter, shared, "chapter1.txt", "1", "/p/chapter1.txt", "");
  EXPECT_EQ(
      static_cast<DocumentItem*>(unmeasured.get())->Renew(&painter, shared, "chapter1.txt", "1", "/p/chapter1.txt"), 0)
      << "never measured";
}

// A fill's maker measures the document as it makes it: the same texts,
// box and advance as one made and then measured, and it is taken again
// alike; a name measured before comes from the widths known.
TEST_F(TreeTest, ADocumentMadeMeasuredIsTheOneMadeThenMeasured) {
  const SharedTexts shared({{SLOT_PRODUCT, "p"}, {SLOT_VERSION, "1.0"}});
  // From one character to a long name, and the empty one, which must still give a document with a
  // box.
  for (const char* name : {"a", "chapter1.txt", "a rather longer name of a chapter.txt", ""}) {
    auto made = itemtree_NewDocument(&painter, shared, name, "12", "/p/x", "");
    made->Measure();
    auto measured = itemtree_NewMeasuredDocument(&painter, shared, name, "12", "/p/x");
    // An assertion, because everything after it reads through the pointer.
    ASSERT_NE(measured, nullptr);
    for (int slot = 0; slot < TreeItem::kSlots; ++slot)
      EXPECT_EQ(measured->TextOf(slot), made->TextOf(slot)) << name << " slot " << slot;
    EXPECT_EQ(Corners(measured->geometry().Outer()), Corners(made->geometry().Outer())) << name;
    EXPECT_EQ(Corners(measured->geometry().Inner()), Corners(made->geometry().Inner())) << name;
    EXPECT_EQ(measured->geometry().advance, made->geometry().advance) << name;
    // The renewal takes only measured documents, so a 1 shows that measuring in the maker counts
    // as much as a call of Measure.
    EXPECT_EQ(static_cast<DocumentItem*>(measured.get())->Renew(&painter, shared, name, "12", "/p/x"), 1) << name;
  }
}

// The rest of the last fill's list, read in step with the rows: the first
// document is taken again, or the second when the first went; one standing
// for the row's document as it was is freed, not kept to block the rest.
TEST_F(TreeTest, RenewingFromTheLastFillKeepsInStepWithTheRows) {
  const SharedTexts shared({{SLOT_PRODUCT, "p"}, {SLOT_VERSION, "1.0"}});
  struct Row {
    const char* name;
    const char* number;
  };
  // The old list is given by names, all of version "1" with a path made from the name; a row with
  // number "2" is thus the same document changed. The last field is what the list must still hold
  // after the call.
  struct Case {
    const char* what;
    std::vector<std::string> old;  // "*" a product
    Row row;
    const char* taken;  // none: ""
    std::vector<std::string> left;
  };
  // Only the first two documents are looked at: for row "c" in a, b, c nothing is taken and all
  // three stay. For row "a" with number "2" in x, a, b the second is found changed, so "x" and "a"
  // go and only "b" is left. Leading products are dropped on the way.
  const Case cases[] = {
      {"the first", {"a", "b"}, {"a", "1"}, "a", {"b"}},
      {"the second, the first gone", {"a", "b", "c"}, {"b", "1"}, "b", {"c"}},
      {"after a product", {"*", "a"}, {"a", "1"}, "a", {}},
      {"a new document", {"b", "c"}, {"a", "1"}, "", {"b", "c"}},
      {"the first changed", {"a", "b"}, {"a", "2"}, "", {"b"}},
      {"the second changed", {"x", "a", "b"}, {"a", "2"}, "", {"b"}},
      {"the third", {"a", "b", "c"}, {"c", "1"}, "", {"a", "b", "c"}},
      {"none left", {}, {"a", "1"}, "", {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TreeItem> old;
    std::vector<std::uint64_t> ids;
    for (const std::string& name : c.old) {
      auto item = name == "*" ? itemtree_NewProduct(&painter, 0, "q", "w")
                              : itemtree_NewDocument(&painter, shared, name, "1", "/p/" + name, "");
      item->Measure();
      ids.push_back(item->id());
      TreeItem::Append(old, std::move(item));
    }
    auto taken = itemtree_RenewDocument(old, &painter, shared, c.row.name, c.row.number,
                                        std::string("/p/") + c.row.name);
    EXPECT_EQ(taken != nullptr ? taken->GetName() : "", c.taken) << c.what;
    if (taken != nullptr) {
      // A taken document comes out of the list with both links cleared, ready to be put in
      // another, and what stays behind must begin with an item that has no previous one.
      EXPECT_EQ(taken->next(), nullptr) << c.what;
      EXPECT_EQ(taken->previous(), nullptr) << c.what;
    }
    EXPECT_EQ(Names(old.get()), c.left) << c.what;
    if (old != nullptr) {
      EXPECT_EQ(old->previous(), nullptr) << c.what;
    }
    int alive = 0;
    // A taken document has a new id, so its old one is as dead as those of the freed. For row "b"
    // in a, b, c, "a" is freed and "b" renumbered, which leaves one id alive, that of "c".
    for (std::uint64_t id : ids) alive += TreeItem::FromId(id) != nullptr ? 1 : 0;
    EXPECT_EQ(alive, static_cast<int>(c.left.size())) << c.what << ": the others freed or renumbered";
  }
}

}  // namespace
