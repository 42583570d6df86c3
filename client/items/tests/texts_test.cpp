// An item's texts in one pool block, and the pool under them: what each
// change leaves in every slot, and blocks that are neither shared nor lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "base/text/sanitizer.h"
#include "client/items/item_pool.h"
#include "client/items/item_texts.h"

namespace {

using Slots = std::array<std::string, ItemTexts::kSlots>;

Slots Read(const ItemTexts& texts) {
  Slots out;
  for (int slot = 0; slot < ItemTexts::kSlots; ++slot) out[slot] = std::string(texts.Get(slot));
  return out;
}

TEST(ItemTextsTest, EachChangeLeavesEverySlotAsExpected) {
  ItemTexts texts;
  Slots want;
  EXPECT_EQ(Read(texts), want) << "no texts yet";
  EXPECT_EQ(texts.Bytes(), 0u);

  texts.Assign({{0, "product"}, {1, "1.0"}, {2, "chapter1.txt"}, {3, "1"}, {4, "/srv/p/chapter1.txt"}, {6, ""}});
  want[0] = "product";
  want[1] = "1.0";
  want[2] = "chapter1.txt";
  want[3] = "1";
  want[4] = "/srv/p/chapter1.txt";
  EXPECT_EQ(Read(texts), want) << "a document's texts at once, an empty icon left unset";

  texts.Set(9, "label");
  want[9] = "label";
  EXPECT_EQ(Read(texts), want) << "a later slot added";

  texts.Set(2, "");
  want[2] = "";
  EXPECT_EQ(Read(texts), want) << "a slot cleared";

  // The new texts are views into the block being replaced.
  texts.Assign({{5, texts.Get(4)}, {4, texts.Get(0)}});
  want[5] = "/srv/p/chapter1.txt";
  want[4] = "product";
  EXPECT_EQ(Read(texts), want) << "texts copied from the item's own block";

  texts.Assign({{3, "2"}, {3, "3"}, {-1, "x"}, {ItemTexts::kSlots, "y"}});
  want[3] = "3";
  EXPECT_EQ(Read(texts), want) << "the last text given for a slot wins; slots out of range are ignored";

  ItemTexts moved(std::move(texts));
  EXPECT_EQ(Read(moved), want) << "moved";
  EXPECT_EQ(texts.Bytes(), 0u);

  for (int slot = 0; slot < ItemTexts::kSlots; ++slot) moved.Set(slot, "");
  EXPECT_EQ(Read(moved), Slots{}) << "every slot cleared";
  EXPECT_EQ(moved.Bytes(), 0u);
}

// An item's first texts take a shorter road when given in slot order; in
// any other order the slots must come out the same.
TEST(ItemTextsTest, FirstTextsInAnyOrderFillTheSameSlots) {
  struct Case {
    const char* what;
    std::vector<ItemTexts::Text> texts;
    Slots want;
  };
  const Case cases[] = {
      {"in slot order", {{0, "p"}, {2, "d.txt"}, {4, "/x/d.txt"}, {6, ""}}, {"p", "", "d.txt", "", "/x/d.txt"}},
      {"reversed", {{4, "/x/d.txt"}, {2, "d.txt"}, {0, "p"}}, {"p", "", "d.txt", "", "/x/d.txt"}},
      {"a slot twice", {{1, "1.0"}, {1, "2.0"}, {3, "7"}}, {"", "2.0", "", "7"}},
      {"slots out of range", {{-1, "x"}, {0, "p"}, {ItemTexts::kSlots, "y"}}, {"p"}},
      {"the last slot", {{0, "p"}, {ItemTexts::kSlots - 1, "label"}}, {"p", "", "", "", "", "", "", "", "", "label"}},
      {"all empty", {{0, ""}, {5, ""}}, {}},
  };
  for (const Case& c : cases) {
    ItemTexts texts;
    // An initializer list of the case's texts, as the makers hand them.
    switch (c.texts.size()) {
      case 2: texts.Assign({c.texts[0], c.texts[1]}); break;
      case 3: texts.Assign({c.texts[0], c.texts[1], c.texts[2]}); break;
      case 4: texts.Assign({c.texts[0], c.texts[1], c.texts[2], c.texts[3]}); break;
      default: FAIL() << c.what;
    }
    EXPECT_EQ(Read(texts), c.want) << c.what;
    if (c.want == Slots{}) {
      EXPECT_EQ(texts.Bytes(), 0u) << c.what;
    }
  }
}

// Documents hold their product's name and version in one shared block: it
// lives as long as any of them, and a change of one item's texts reaches
// neither the others nor the block.
TEST(ItemTextsTest, SharedTextsOutliveTheirMakerAndNoChangeReachesAnotherItem) {
  const std::size_t before = itempool_InUse();
  {
    ItemTexts first;
    ItemTexts second;
    {
      std::string product = "product";
      const SharedTexts shared({{0, product}, {1, "1.0"}});
      product = "changed";  // the block holds copies
      first.AssignOver(shared, {{2, "a.txt"}, {3, "1"}, {4, "/srv/p/a.txt"}, {6, ""}});
      second.AssignOver(shared, {{2, "b.txt"}, {3, "2"}});
      EXPECT_EQ(shared.Holders(), 3u);
    }
    EXPECT_EQ(Read(first), (Slots{"product", "1.0", "a.txt", "1", "/srv/p/a.txt"})) << "after the maker's hold went";
    EXPECT_EQ(Read(second), (Slots{"product", "1.0", "b.txt", "2"}));
    EXPECT_EQ(first.Sharing(), 1);

    // A shared slot changed, and another slot given a shared text: the
    // item's texts become all its own.
    first.Assign({{1, "2.0"}, {5, first.Get(0)}});
    EXPECT_EQ(Read(first), (Slots{"product", "2.0", "a.txt", "1", "/srv/p/a.txt", "product"}));
    EXPECT_EQ(first.Sharing(), 0);
    second.Set(9, "label");
    EXPECT_EQ(Read(second), (Slots{"product", "1.0", "b.txt", "2", "", "", "", "", "", "label"}));
    second.Set(0, "");
    EXPECT_EQ(Read(second), (Slots{"", "1.0", "b.txt", "2", "", "", "", "", "", "label"})) << "a shared slot cleared";

    ItemTexts third;
    {
      const SharedTexts shared({{0, "p"}, {1, "1.0"}});
      third.AssignOver(shared, {{2, "c.txt"}});
      ItemTexts moved(std::move(third));
      third = std::move(moved);
      EXPECT_EQ(shared.Holders(), 2u) << "moving an item's texts moves its hold";
      // Texts given for a shared slot (an empty one too) win over the
      // shared ones, and texts there already are replaced.
      ItemTexts over;
      over.Set(5, "old");
      over.AssignOver(shared, {{1, ""}, {2, "d.txt"}});
      EXPECT_EQ(Read(over), (Slots{"p", "", "d.txt"}));
      EXPECT_EQ(over.Sharing(), 0);
      EXPECT_EQ(shared.Holders(), 2u);
    }
    EXPECT_EQ(Read(third), (Slots{"p", "1.0", "c.txt"}));
    third.AssignOver(SharedTexts(), {{3, "4"}});
    EXPECT_EQ(Read(third), (Slots{"", "", "", "4"})) << "over no shared texts";
  }
  EXPECT_EQ(itempool_InUse(), before) << "every block given back";
}

// Whether an item holds just the texts AssignOver would give it of the
// same: a view filled again takes a document again only then.
TEST(ItemTextsTest, HoldsOverAnswersWhetherAssignOverWouldMakeTheSame) {
  const SharedTexts shared({{0, "p"}, {1, "1.0"}});
  const SharedTexts alike({{0, "p"}, {1, "1.0"}});
  EXPECT_EQ(shared.Holds({{0, "p"}, {1, "1.0"}}), 1);
  EXPECT_EQ(shared.Holds({{1, "1.0"}, {0, "p"}, {5, ""}}), 1) << "in any order, an empty text as none";
  EXPECT_EQ(shared.Holds({{0, "p"}, {1, "1.1"}}), 0);
  EXPECT_EQ(shared.Holds({{0, "p"}}), 0) << "a text fewer";
  EXPECT_EQ(shared.Holds({{0, "p"}, {1, "1.0"}, {2, "x"}}), 0) << "a text more";
  EXPECT_EQ(SharedTexts().Holds({}), 0) << "no block";

  ItemTexts texts;
  texts.AssignOver(shared, {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}, {6, ""}});
  struct Case {
    const char* what;
    std::vector<ItemTexts::Text> texts;
    int holds;
  };
  const Case cases[] = {
      {"the same", {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}}, 1},
      {"the same, an empty one given",
       {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}, {7, ""}},
       1},
      {"a short text differs", {{2, "chapter12.txt"}, {3, "2"}, {4, "/srv/products/p/chapter12.txt"}}, 0},
      {"a name differs in its last byte", {{2, "chapter12.txx"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}}, 0},
      {"a long text differs", {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/q/chapter12.txt"}}, 0},
      {"texts move between slots", {{2, "chapter12.txt1"}, {3, ""}, {4, "/srv/products/p/chapter12.txt"}}, 0},
      {"one fewer", {{2, "chapter12.txt"}, {3, "1"}}, 0},
      {"one more", {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}, {6, "i"}}, 0},
      {"another slot", {{2, "chapter12.txt"}, {3, "1"}, {5, "/srv/products/p/chapter12.txt"}}, 0},
      {"out of slot order", {{3, "1"}, {2, "chapter12.txt"}, {4, "/srv/products/p/chapter12.txt"}}, 0},
      {"a shared slot given", {{1, ""}, {2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}}, 0},
  };
  for (const Case& c : cases) {
    switch (c.texts.size()) {
      case 2: EXPECT_EQ(texts.HoldsOver(shared, {c.texts[0], c.texts[1]}), c.holds) << c.what; break;
      case 3: EXPECT_EQ(texts.HoldsOver(shared, {c.texts[0], c.texts[1], c.texts[2]}), c.holds) << c.what; break;
      case 4:
        EXPECT_EQ(texts.HoldsOver(shared, {c.texts[0], c.texts[1], c.texts[2], c.texts[3]}), c.holds) << c.what;
        break;
      default: FAIL() << c.what;
    }
  }
  EXPECT_EQ(texts.HoldsOver(alike, {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}}), 0)
      << "another block";
  ItemTexts none;
  none.AssignOver(shared, {{2, ""}});
  EXPECT_EQ(none.HoldsOver(shared, {{2, ""}}), 1) << "only shared texts";
  EXPECT_EQ(none.HoldsOver(shared, {{2, "a"}}), 0);
  texts.Set(6, "icon");
  EXPECT_EQ(
      texts.HoldsOver(shared, {{2, "chapter12.txt"}, {3, "1"}, {4, "/srv/products/p/chapter12.txt"}, {6, "icon"}}), 0)
      << "a text set later: all the texts are its own";
}

// The texts of slots fixed when compiled make the block the list of them
// makes, for texts of every length a copy treats apart, and fall back to
// it where that one does not share.
TEST(ItemTextsTest, AssignOverInMakesWhatAssignOverMakes) {
  const SharedTexts shared({{0, "p"}, {1, "1.0"}});
  const std::string sample = "/srv/products/p/chapter12345.txt;extra";
  for (const std::size_t length : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 38}) {
    const std::string name = sample.substr(sample.size() - length);
    const std::string number = sample.substr(0, length % 5);
    const std::string path = sample.substr(0, length);
    ItemTexts listed;
    listed.AssignOver(shared, {{2, name}, {3, number}, {4, path}, {6, ""}});
    ItemTexts fixed;
    fixed.AssignOverIn<2, 3, 4, 6>(shared, std::string_view(name), std::string_view(number),
                                   std::string_view(path), std::string_view());
    const std::string what = "texts of " + std::to_string(length) + " characters";
    EXPECT_EQ(Read(fixed), Read(listed)) << what;
    EXPECT_EQ(fixed.Bytes(), listed.Bytes()) << what;
    EXPECT_EQ(fixed.Sharing(), 1) << what;
    EXPECT_EQ(fixed.HoldsOver(shared, {{2, name}, {3, number}, {4, path}}), 1) << what;
  }
  // A slot the shared block fills given, and texts there already: every
  // text becomes the item's own, as with the list.
  const SharedTexts naming({{0, "p"}, {2, "shared name"}});
  ItemTexts listed;
  listed.AssignOver(naming, {{2, "chapter1.txt"}, {3, "1"}});
  ItemTexts fixed;
  fixed.AssignOverIn<2, 3>(naming, std::string_view("chapter1.txt"), std::string_view("1"));
  EXPECT_EQ(Read(fixed), Read(listed)) << "a shared slot given";
  EXPECT_EQ(fixed.Sharing(), 0) << "a shared slot given";
  fixed.AssignOverIn<2, 3>(shared, std::string_view("chapter2.txt"), std::string_view("2"));
  listed.AssignOver(shared, {{2, "chapter2.txt"}, {3, "2"}});
  EXPECT_EQ(Read(fixed), Read(listed)) << "texts there already";
  EXPECT_EQ(fixed.Sharing(), 0) << "texts there already";
}

TEST(ItemPoolTest, BlocksAreDistinctAndComeBackAfterTheyAreFreed) {
  const std::size_t before = itempool_InUse();
  constexpr std::size_t kSize = 40;
  // More than the first chunks of the size hold, so that fresh chunks are
  // cut too.
  std::vector<unsigned char*> blocks;
  std::set<unsigned char*> seen;
  for (int i = 0; i < 3000; ++i) {
    auto* block = static_cast<unsigned char*>(itempool_Allocate(kSize));
    ASSERT_NE(block, nullptr);
    std::fill(block, block + kSize, static_cast<unsigned char>(i));
    blocks.push_back(block);
    seen.insert(block);
  }
  EXPECT_EQ(seen.size(), blocks.size()) << "no block handed out twice";
  for (std::size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(blocks[i][kSize - 1], static_cast<unsigned char>(i)) << "block " << i << " was written over";
#if !defined(KV_ADDRESS_SANITIZER)
  EXPECT_EQ(itempool_InUse() - before, blocks.size() * 48) << "sizes are rounded to 16 bytes";
#endif
  for (std::size_t i = 0; i < blocks.size(); i += 2) itempool_Free(blocks[i], kSize);
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    blocks[i] = static_cast<unsigned char*>(itempool_Allocate(kSize));
    ASSERT_NE(blocks[i], nullptr);
  }
#if !defined(KV_ADDRESS_SANITIZER)
  EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()), seen) << "freed blocks are used again first";
#endif
  for (unsigned char* block : blocks) itempool_Free(block, kSize);
  EXPECT_EQ(itempool_InUse(), before);
}

}  // namespace
