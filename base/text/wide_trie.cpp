/*
 * Holds the trie's nodes in a tree that owns them and, beside it, pages of plain pointers that
 * find a node by its number. Each node owns its first child and its next sibling, so a whole tree
 * hangs from the root. The pages own no nodes, so a slot is valid only as long as its node lives.
 */
#include "base/text/wide_trie.h"

WideTrieNode::WideTrieNode(WideTrieNode* parent, int id, const char16_t* label, std::uint32_t value)
    : parent_(parent), id_(id), value_(value) {
  label_.SetWide(label ? std::u16string_view(label) : std::u16string_view());
}

WideTrieNode::~WideTrieNode() {
  // The chains below are taken apart one node at a time: a trie of long
  // keys must not cost one stack frame per node.
  if (first_child_ || next_sibling_) {
    std::unique_ptr<WideTrieNode> children = std::move(first_child_);
    std::unique_ptr<WideTrieNode> siblings = std::move(next_sibling_);
    WideTrieNode_DeleteTree(std::move(children));
    WideTrieNode_DeleteTree(std::move(siblings));
  }
}

// The new child goes in front of the existing ones. Any sibling chain it brought along is freed by
// the assignment.
WideTrieNode* WideTrieNode::AddChild(std::unique_ptr<WideTrieNode> child) {
  child->parent_ = this;
  child->next_sibling_ = std::move(first_child_);
  first_child_ = std::move(child);
  return first_child_.get();
}

// Both chains are moved to the heap-based stack before a node dies, so its destructor finds
// nothing to descend into. Parents die before their children, so a node's destructor must not use
// its parent.
void WideTrieNode_DeleteTree(std::unique_ptr<WideTrieNode> node) {
  std::vector<std::unique_ptr<WideTrieNode>> pending;
  if (node) pending.push_back(std::move(node));
  while (!pending.empty()) {
    std::unique_ptr<WideTrieNode> current = std::move(pending.back());
    pending.pop_back();
    if (current->next_sibling_) pending.push_back(std::move(current->next_sibling_));
    if (current->first_child_) pending.push_back(std::move(current->first_child_));
    // `current` has no chains left: deleting it deletes it alone.
  }
}

WideTrie::WideTrie(int case_mode) : case_mode_(case_mode) {
  root_ = std::make_unique<WideTrieNode>(nullptr, 1, nullptr, 0);
  IndexNode(root_.get());
  node_count_ = 1;
}

WideTrie::~WideTrie() {
  WideTrieNode_DeleteTree(std::move(root_));
  FreePages();
}

void WideTrie::SetSlot(int id, WideTrieNode* node) {
  if (id < 0) return;
  Page(id / IndexPage::kSlots + 1).slots[static_cast<size_t>(id % IndexPage::kSlots)] = node;
}

// Pages count from 1, and missing ones up to n are created. A returned reference survives later
// growth, because the vector moves only the pointers.
IndexPage& WideTrie::Page(int n) {
  if (n < 1) n = 1;
  while (static_cast<int>(pages_.size()) < n) pages_.push_back(std::make_unique<IndexPage>());
  return *pages_[static_cast<size_t>(n - 1)];
}

// Unlike Page, a look-up never creates pages; an id beyond them gives null.
WideTrieNode* WideTrie::Node(int id) const {
  if (id < 0) return nullptr;
  size_t page = static_cast<size_t>(id / IndexPage::kSlots);
  if (page >= pages_.size()) return nullptr;
  return pages_[page]->slots[static_cast<size_t>(id % IndexPage::kSlots)];
}
