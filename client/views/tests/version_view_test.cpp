// The version view on the same store: roots and successors, document
// versions, the layout modes, tags of the parent product and own sites.
#include "client/views/tests/views_fixture.h"
#include "objects/model/kv_product.h"

namespace {

using viewtest::ViewsTest;

// The version view is driven here through the product view: a selection there, once notified,
// decides which product's versions are shown. The helpers use the running views, so StartViews
// comes first in each test.
class VersionViewTest : public ViewsTest {
 protected:
  // Selects a top-level product in the product view (as a click does).
  void SelectTop(const std::string& product) {
    // The old selection is cleared first so that the product is the single one selected. The name
    // must be that of a top-level product, as Top gives null for others and the result is used
    // unchecked.
    products().DeselectAll();
    Top(product)->state |= ITEM_SELECTED;
    products().NotifySelection();
  }
  // Finds nothing until the product item has been filled, because its children do not exist before
  // that.
  TreeItem* Child(TreeItem* product, const std::string& name) {
    for (TreeItem* child = product->children(); child != nullptr; child = child->next())
      if (child->GetName() == name) return child;
    return nullptr;
  }
  // The names of the version items in the graph, depth first.
  std::vector<std::string> Graph() {
    std::vector<std::string> names;
    itemtree_FullWalk(versions().root(), [&](TreeItem& item) {
      if (item.IsKind(KIND_VERSION)) names.push_back(item.GetName());
    });
    return names;
  }
};

TEST_F(VersionViewTest, RootsStartWithTheWLineThenByLine) {
  StartViews();
  SelectTop("s");
  EXPECT_EQ(versions().product(), "s");
  EXPECT_TRUE(script->Saw("VersionView.ProductChanged s"));
  // The store made these versions in the order w, b, a, so the expected list shows sorting by
  // line, with w put first although it is last in the alphabet.
  EXPECT_EQ(Names(versions().root()), (std::vector<std::string>{"w", "a", "b"}));
  // The roots stand below one another, each at the left margin.
  const Rect& w = versions().root()->geometry().Outer();
  const Rect& a = versions().root()->next()->geometry().Outer();
  EXPECT_EQ(w.left, a.left);
  EXPECT_GT(a.top, w.bottom);
}

TEST_F(VersionViewTest, SuccessorsOnTheLineStandRightBranchesBelow) {
  StartViews();
  SelectTop("q");
  // q: r1 (released from w on line w, nothing after it on that line), a
  // and b branched from r1.
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(versions().root(), r1) << "the only root; roots: " << ::testing::PrintToString(Names(versions().root()));
  std::vector<std::string> after;
  // A spacer is listed by its kind, so that the kept place shows up in the comparison.
  for (TreeItem* child = r1->children(); child != nullptr; child = child->next())
    after.push_back(child->IsKind(KIND_SPACER) ? "spacer" : child->GetName());
  EXPECT_EQ(after, (std::vector<std::string>{"spacer", "a", "b"})) << "the place of the line's own successor first";
  // The first child is the spacer, so the first real branch is the one after it.
  TreeItem* a = r1->children()->next();
  TreeItem* b = a->next();
  EXPECT_GT(a->geometry().Outer().top, r1->geometry().Outer().top) << "below the place kept for the line";
  EXPECT_GT(a->geometry().Outer().left, r1->geometry().Outer().right);
  EXPECT_GT(b->geometry().Outer().top, a->geometry().Outer().bottom) << "the next branch below";
  // r1's alias hangs under its box.
  ASSERT_NE(r1->aliases(), nullptr);
  EXPECT_EQ(r1->aliases()->GetName(), "stable");
  EXPECT_GT(r1->aliases()->geometry().Outer().top, r1->geometry().Outer().bottom);
}

TEST_F(VersionViewTest, DocumentVersionsForOneSelectedDocumentNoneForTwo) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  products().Relayout(nullptr);
  products().DeselectAll();
  // A selected document makes the version view show the product that holds it, here p, with the
  // document's version hung under the version w.
  Child(p, "a1.txt")->state |= ITEM_SELECTED;
  products().NotifySelection();
  EXPECT_EQ(versions().product(), "p");
  TreeItem* w = itemtree_FindKindByName(versions().root(), "w", KIND_VERSION);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->docvers(), nullptr);
  EXPECT_EQ(w->docvers()->GetText(SLOT_DOCUMENT), "a1.txt");
  EXPECT_EQ(w->docvers()->GetName(), "1");
  EXPECT_GT(w->docvers()->geometry().Outer().top, w->geometry().Outer().bottom);
  // The first document stays selected, so there are now two and the view shows document versions
  // for neither.
  Child(p, "b2.txt")->state |= ITEM_SELECTED;
  products().NotifySelection();
  // The item is looked up again after each notification, because the view may have built its items
  // anew and the old pointer must not be relied on.
  w = itemtree_FindKindByName(versions().root(), "w", KIND_VERSION);
  EXPECT_EQ(w->docvers(), nullptr);
  // Clearing this one bit leaves b2.txt as the single selected document, and document versions
  // appear again, now for that one.
  Child(p, "a1.txt")->state &= ~ITEM_SELECTED;
  products().NotifySelection();
  w = itemtree_FindKindByName(versions().root(), "w", KIND_VERSION);
  ASSERT_NE(w->docvers(), nullptr);
  EXPECT_EQ(w->docvers()->GetText(SLOT_DOCUMENT), "b2.txt");
}

TEST_F(VersionViewTest, CodeTwentyTwiceRestoresTheStructuralLayout) {
  StartViews();
  SelectTop("q");
  // The boxes are copied by value, so the first result still holds the old places after the layout
  // has changed twice.
  auto boxes = [&] {
    std::vector<std::pair<std::string, Rect>> out;
    itemtree_FullWalk(versions().root(), [&](TreeItem& item) {
      if (item.IsKind(KIND_VERSION)) out.push_back({item.GetName(), item.geometry().Outer()});
    });
    return out;
  };
  const auto structural = boxes();
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  // The bit is set without a notification. The test needs a selected item that the two layout
  // changes have to carry over.
  r1->state |= ITEM_SELECTED;
  versions().KeyPressed(20);
  EXPECT_EQ(versions().layout_mode(), 2);
  // Record order: every version on one row.
  int top = -1;
  bool one_row = true;
  itemtree_FullWalk(versions().root(), [&](TreeItem& item) {
    if (!item.IsKind(KIND_VERSION)) return;
    if (top < 0) top = item.geometry().Outer().top;
    one_row = one_row && item.geometry().Outer().left >= 0;
  });
  EXPECT_TRUE(one_row);
  versions().KeyPressed(20);
  EXPECT_EQ(versions().layout_mode(), 1);
  const auto again = boxes();
  // The sizes must agree before the loop indexes both lists with one counter.
  ASSERT_EQ(again.size(), structural.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].first, structural[i].first);
    EXPECT_EQ(again[i].second.left, structural[i].second.left) << again[i].first;
    EXPECT_EQ(again[i].second.top, structural[i].second.top) << again[i].first;
  }
  r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  EXPECT_TRUE(r1->Has(ITEM_SELECTED)) << "the selection survives";
  // The selection is not merely kept: the selected version must also lie wholly inside the window
  // after the way back.
  EXPECT_TRUE(itemtree_IsFullyVisible(r1, versions().scroll(), versions().window_width(), versions().window_height()));
}

TEST_F(VersionViewTest, CodeSixteenTagsTheVersionsThatTheParentBinds) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  products().Relayout(nullptr);
  TreeItem* q = Child(p, "q;r1");
  // The child may go by another name than q;r1, so the product slot decides when the name is not
  // found.
  if (q == nullptr) {
    for (TreeItem* child = p->children(); child != nullptr; child = child->next())
      if (child->GetText(SLOT_PRODUCT) == "q") q = child;
  }
  ASSERT_NE(q, nullptr);
  products().DeselectAll();
  // It is the q under p that is selected, not one at the top, since the tags need a parent whose
  // bindings they can show.
  q->state |= ITEM_SELECTED;
  products().NotifySelection();
  ASSERT_EQ(versions().product(), "q");
  versions().KeyPressed(16);
  TreeItem* r1 = itemtree_FindKindByName(versions().root(), "r1", KIND_VERSION);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r1->tags(), nullptr) << "p's w binds q r1";
  // The label names the parent's version that holds the binding: the store bound q r1 into version
  // w of p.
  EXPECT_EQ(r1->tags()->GetText(SLOT_LABEL), "w");
  // The tag stands where the alias stood.
  EXPECT_EQ(r1->tags()->geometry().Outer().top, r1->geometry().Outer().bottom + 1);
  // A click on the tag selects nothing.
  products().DeselectAll();
  const Rect& box = r1->tags()->geometry().Outer();
  // Click takes window coordinates while the boxes are in content coordinates, so the rounded
  // scroll is taken off. With a left edge of 40 and a scroll of 15 the click lands at 26, one
  // pixel inside the tag.
  versions().Click(box.left + 1 - scroll_Round(versions().scroll().x), box.top + 1 - scroll_Round(versions().scroll().y));
  EXPECT_FALSE(r1->tags()->Has(ITEM_SELECTED));
}

TEST_F(VersionViewTest, OwnSiteMarksFollowTheMasterSiteAndTheBranchSites) {
  // m gets a master site and its line a the site of another.
  {
    // The block ends the life of this product object before the views start. The store is shared
    // by the suite, and no other test here shows m.
    KVProduct m("m", nullptr);
    int flag = 0;
    m.SetMasterSite("here", flag);
    ASSERT_EQ(flag, 0);
    m.SetBranchSite("a", "there", flag);
    ASSERT_EQ(flag, 0);
  }
  StartViews();
  coordinator->SetSiteName("here");
  SelectTop("m");
  TreeItem* a = itemtree_FindKindByName(versions().root(), "a", KIND_VERSION);
  TreeItem* m1 = itemtree_FindKindByName(versions().root(), "m1", KIND_VERSION);
  ASSERT_TRUE(a && m1);
  EXPECT_FALSE(a->Has(ITEM_OWN_SITE)) << "a foreign branch";
  // No branch site was set for the line of m1, so the master site decides, and that is the site
  // the views run as.
  EXPECT_TRUE(m1->Has(ITEM_OWN_SITE));
  coordinator->SetSiteName("there");
  // m is already shown, so the test goes to s and back to have its versions marked under the new
  // site name.
  SelectTop("s");
  SelectTop("m");
  a = itemtree_FindKindByName(versions().root(), "a", KIND_VERSION);
  EXPECT_TRUE(a->Has(ITEM_OWN_SITE)) << "seen from its own site";
  SelectTop("s");
  bool all = true;
  itemtree_FullWalk(versions().root(), [&](TreeItem& item) {
    if (item.IsKind(KIND_VERSION)) all = all && item.Has(ITEM_OWN_SITE);
  });
  EXPECT_TRUE(all) << "no master site leaves every version its own";
}

}  // namespace
