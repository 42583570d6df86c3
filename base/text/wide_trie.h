// WideTrie: a dictionary of WString keys held as a tree of nodes labelled
// with pieces of the keys, and an index that finds any node by its number.
//
// Every distinct key added gets a node whose number (id) is the key's
// value; inner nodes that end no key have number 0. Siblings are kept in
// ascending order of their labels' first characters, and no two share one,
// so a look-up visits one child per level. Node ids count from 1 (the
// root); node n is found on
// index page n / 256 + 1 (pages count from 1) in slot n mod 256. Pages of
// 256 slots are made zeroed, as many as the highest id needs.
//
// Ownership: a node owns its first child and its next sibling (so the trie
// owns every node through its root); the parent link and the index only
// point. Destroying a node destroys its sibling chain and every child chain
// below, each node once, without recursion however long the chains are.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/text/wstring.h"

class WideTrieNode {
 public:
  // A copy of the label; null gives an empty label.
  WideTrieNode(WideTrieNode* parent, int id, const char16_t* label, std::uint32_t value);
  virtual ~WideTrieNode();
  WideTrieNode(const WideTrieNode&) = delete;
  WideTrieNode& operator=(const WideTrieNode&) = delete;

  // Puts the node at the head of this node's children; answers it.
  WideTrieNode* AddChild(std::unique_ptr<WideTrieNode> child);

  WideTrieNode* next_sibling() const { return next_sibling_.get(); }
  WideTrieNode* first_child() const { return first_child_.get(); }
  WideTrieNode* parent() const { return parent_; }
  int id() const { return id_; }
  int flag() const { return flag_; }
  const WString& label() const { return label_; }
  std::uint32_t value() const { return value_; }
  // The length of the whole key that ends at this node.
  int key_length() const { return key_length_; }

 private:
  friend void WideTrieNode_DeleteTree(std::unique_ptr<WideTrieNode> node);
  friend class WideTrie;
  std::unique_ptr<WideTrieNode> next_sibling_;
  std::unique_ptr<WideTrieNode> first_child_;
  WideTrieNode* parent_;
  int id_;
  int flag_ = 0;
  WString label_;
  std::uint32_t value_;
  int key_length_ = 0;
};

// Deletes the node, every later sibling of its chain and every child chain
// below them.
void WideTrieNode_DeleteTree(std::unique_ptr<WideTrieNode> node);

struct IndexPage {
  static constexpr int kSlots = 256;
  std::array<WideTrieNode*, kSlots> slots{};
};

class WideTrie {
 public:
  explicit WideTrie(int case_mode);
  ~WideTrie();
  WideTrie(const WideTrie&) = delete;
  WideTrie& operator=(const WideTrie&) = delete;

  // Stores the node in the index under its id.
  void IndexNode(WideTrieNode* node) { SetSlot(node->id(), node); }
  void SetSlot(int id, WideTrieNode* node);
  // Index page n (from 1), appending zeroed pages until there are n.
  IndexPage& Page(int n);
  void FreePages() { pages_.clear(); }
  // The node indexed under the id, or null.
  WideTrieNode* Node(int id) const;

  // Keys are folded first by the case mode: 2 to upper case, 3 to lower
  // case, others kept. Add answers the key's number, adding the key when
  // it is new; AddWithNumber asks for that number for a new key (a number
  // some node already has is not taken twice: the next free one is used).
  // Lookup answers the number or 0 and never adds. The empty key is the
  // root (number 1).
  int Add(const WString& key);
  int AddWithNumber(const WString& key, int number);
  int Lookup(const WString& key);
  // Finds or adds the node of the key held in the key buffer.
  WideTrieNode* FindOrAddNode();
  int last_number() const { return last_number_; }

  WideTrieNode* root() const { return root_.get(); }
  int page_count() const { return static_cast<int>(pages_.size()); }
  int node_count() const { return node_count_; }
  int case_mode() const { return case_mode_; }
  int last_result() const { return last_result_; }

 private:
  std::vector<std::unique_ptr<IndexPage>> pages_;
  std::unique_ptr<WideTrieNode> root_;
  int node_count_ = 0;
  int NextNumber();
  WideTrieNode* AddUnder(WideTrieNode* parent, std::u16string_view rest);
  void Split(WideTrieNode* node, int at);
  void FoldKey();

  WString key_;
  int last_number_ = 1;
  int wanted_number_ = -1;
  int case_mode_;
  int last_result_ = -1;
};
