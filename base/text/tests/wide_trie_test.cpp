// The wide-string trie: its root, its index pages and the deletion of its
// nodes.
#include <gtest/gtest.h>

#include <memory>

#include "base/text/wide_trie.h"

namespace {

// A node that counts its deletions.
class CountedNode : public WideTrieNode {
 public:
  // The counter is held by reference, so it has to outlive the node. The parent is null here
  // because AddChild sets it.
  CountedNode(int id, int& deleted) : WideTrieNode(nullptr, id, u"k", 0), deleted_(deleted) {}
  ~CountedNode() override { ++deleted_; }

 private:
  int& deleted_;
};

TEST(WideTrieTest, NewTrieHasOnePageWithTheRootInSlotOne) {
  WideTrie trie(2);
  EXPECT_EQ(trie.page_count(), 1);
  EXPECT_EQ(trie.Page(1).slots[1], trie.root());
  EXPECT_EQ(trie.Node(1), trie.root());
  EXPECT_EQ(trie.node_count(), 1);
  EXPECT_EQ(trie.case_mode(), 2);
  EXPECT_EQ(trie.last_result(), -1);
  EXPECT_EQ(trie.root()->id(), 1);
  EXPECT_EQ(trie.root()->parent(), nullptr);
  EXPECT_EQ(trie.root()->label().Length(), 0);
  EXPECT_EQ(trie.root()->value(), 0u);
  // Id 2 falls in an empty slot of the existing page, while 5000 / 256 is 19, past the only page.
  // Both must give null.
  EXPECT_EQ(trie.Node(2), nullptr);
  EXPECT_EQ(trie.Node(5000), nullptr);
}

// 700 is 2 * 256 + 188, and pages are counted from 1, hence page 3.
TEST(WideTrieTest, IndexingId700FillsSlot188OfPage3) {
  WideTrie trie(2);
  WideTrieNode* node = trie.root()->AddChild(std::make_unique<WideTrieNode>(nullptr, 700, u"abc", 7));
  trie.IndexNode(node);
  ASSERT_EQ(trie.page_count(), 3);
  // Page 2, for ids 256 to 511, exists only because pages are made without gaps.
  for (WideTrieNode* slot : trie.Page(2).slots) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(trie.Page(3).slots[188], node);
  EXPECT_EQ(trie.Node(700), node);
  EXPECT_EQ(node->parent(), trie.root());
  EXPECT_EQ(node->flag(), 0);
  EXPECT_EQ(node->label().View(), u"abc");
}

TEST(WideTrieTest, DestroyingTheTrieDeletesEveryNodeOnce) {
  // Declared outside the block, since the nodes still add to it while the trie is destroyed at the
  // block's end.
  int deleted = 0;
  {
    WideTrie trie(2);
    WideTrieNode* a = trie.root()->AddChild(std::make_unique<CountedNode>(2, deleted));
    trie.root()->AddChild(std::make_unique<CountedNode>(3, deleted));  // a sibling of a
    a->AddChild(std::make_unique<CountedNode>(4, deleted));
    WideTrieNode* deep = a->AddChild(std::make_unique<CountedNode>(5, deleted));
    // A long chain, deeper than a recursive deletion could go.
    for (int i = 0; i < 200000; ++i) deep = deep->AddChild(std::make_unique<CountedNode>(6 + i, deleted));
  }
  // Four nodes are added singly and 200000 in the chain; the root is a plain WideTrieNode and is
  // not counted.
  EXPECT_EQ(deleted, 4 + 200000);
}

}  // namespace
