// A product filled again over the documents it shows: the documents that
// did not change are taken again rather than made anew, and the product
// then shows just what a fill of an empty product shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "client/items/item_tree.h"
#include "client/model/tests/model_fixture.h"
#include "client/views/tests/one_product_fixture.h"
#include "client/views/view_script.h"

namespace {

// What an item shows and holds, less its id.
struct Shown {
  std::vector<std::string> texts;
  std::uint32_t state = 0;
  std::uint32_t cache = 0;
  std::vector<int> box;
  const TreeItem* parent = nullptr;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> ShownBelow(const TreeItem* product) {
  std::vector<Shown> out;
  for (const TreeItem* item = product->children(); item != nullptr; item = item->next()) {
    Shown shown;
    for (int slot = 0; slot < TreeItem::kSlots; ++slot) shown.texts.emplace_back(item->TextOf(slot));
    shown.state = item->state;
    shown.cache = item->cache;
    const Rect& outer = item->geometry().Outer();
    const Rect& inner = item->geometry().Inner();
    shown.box = {outer.left, outer.top, outer.right, outer.bottom, inner.left, inner.top, inner.right, inner.bottom,
                 item->geometry().advance};
    shown.parent = item->parent();
    out.push_back(std::move(shown));
  }
  return out;
}

class RefillTest : public viewtest::OneProductTest {
 protected:
  RefillTest() : OneProductTest("p", 6) {}
  void Rewrite(const std::vector<std::string>& documents) {
    const std::string crlf = "\r\n";
    std::string text = modeltest::CilHeader() + crlf + "+main--1.0" + crlf;
    for (const std::string& document : documents) text += "$" + document + "--" + crlf;
    tree_.Write("r" + product_ + "/cil.cil", text);
  }
};

TEST_F(RefillTest, AProductFilledAgainShowsWhatAFillOfTheEmptyProductShows) {
  TreeItem* product = products().root();
  ASSERT_NE(product, nullptr);
  ASSERT_EQ(products().Fill(product), 1);
  products().Layout();
  // Shown a while: selected, tested, read, one locked by someone.
  std::vector<std::uint64_t> ids;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next()) {
    item->state |= ITEM_SELECTED;
    item->cache |= ITEM_CACHE_EXISTS;
    item->GetText(SLOT_PATH);
    if (item->GetName() == "chapter3.txt") item->SetText(SLOT_LOCK_OWNER, "ann");
    ids.push_back(item->id());
  }
  ASSERT_EQ(ids.size(), 6u);
  // chapter1 went, a document came before chapter2, chapter4 has a new
  // version.
  Rewrite({"chapter0.txt;1", "new.txt;1", "chapter2.txt;1", "chapter3.txt;1", "chapter4.txt;2", "chapter5.txt;1"});
  ASSERT_EQ(products().Fill(product), 1);
  const std::vector<Shown> refilled = ShownBelow(product);
  std::vector<std::string> names;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next()) names.push_back(item->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"chapter0.txt", "new.txt", "chapter2.txt", "chapter3.txt", "chapter4.txt",
                                             "chapter5.txt"}));
  EXPECT_EQ(refilled[4].texts[SLOT_NUMBER], "2");
  for (std::uint64_t id : ids) EXPECT_EQ(TreeItem::FromId(id), nullptr) << "no id of the last fill finds an item";

  itemtree_FreeList(std::move(product->children_head()));
  ASSERT_EQ(products().Fill(product), 1);
  EXPECT_EQ(ShownBelow(product), refilled);
}

// Every document renamed: none is taken again, those of the last fill are
// let go of on the way, and the product shows the new ones in order.
TEST_F(RefillTest, AProductWhoseDocumentsAllChangedShowsTheNewOnes) {
  TreeItem* product = products().root();
  ASSERT_NE(product, nullptr);
  ASSERT_EQ(products().Fill(product), 1);
  std::vector<std::string> documents;
  std::vector<std::string> want;
  for (int d = 0; d < 40; ++d) {
    documents.push_back("part" + std::to_string(d) + ".txt;1");
    want.push_back("part" + std::to_string(d) + ".txt");
  }
  Rewrite(documents);
  ASSERT_EQ(products().Fill(product), 1);
  std::vector<std::string> names;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next()) names.push_back(item->GetName());
  EXPECT_EQ(names, want);
  const std::vector<Shown> refilled = ShownBelow(product);
  itemtree_FreeList(std::move(product->children_head()));
  ASSERT_EQ(products().Fill(product), 1);
  EXPECT_EQ(ShownBelow(product), refilled);
}

// A refresh fills over what the product shows; a product whose version
// went shows nothing, as before.
TEST_F(RefillTest, ARefreshAfterTheVersionWentEmptiesTheProduct) {
  TreeItem* product = products().root();
  ASSERT_NE(product, nullptr);
  ASSERT_EQ(products().Fill(product), 1);
  ASSERT_NE(product->children(), nullptr);
  const std::string crlf = "\r\n";
  tree_.Write("r" + product_ + "/cil.cil", modeltest::CilHeader() + crlf + "+main--2.0" + crlf);
  EXPECT_EQ(products().Refresh(), 1);
  EXPECT_EQ(product->children(), nullptr);
}

}  // namespace
