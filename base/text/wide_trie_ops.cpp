// Finding and adding keys in a WideTrie.
#include <algorithm>

#include "base/text/wide_trie.h"

namespace {

size_t CommonPrefix(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

WideTrieNode* ChildStartingWith(WideTrieNode* parent, char16_t c) {
  for (WideTrieNode* child = parent->first_child(); child != nullptr; child = child->next_sibling()) {
    char16_t first = child->label().CharAt(0);
    if (first == c) return child;
    if (first > c) break;  // siblings are in ascending order
  }
  return nullptr;
}

}  // namespace

// Either branch drops the wish. last_number_ stays at or above each number handed out here, so
// counting on meets no used one: with last_number_ 5 and 9 wanted, the answer is 9 and the next
// new key gets 10.
int WideTrie::NextNumber() {
  // A wanted number that a node already has would put two nodes under one
  // index slot and lose the first from the index: take the next free one.
  if (wanted_number_ >= 1 && Node(wanted_number_) == nullptr) {
    int number = wanted_number_;
    wanted_number_ = -1;
    last_number_ = std::max(last_number_, number);
    return number;
  }
  wanted_number_ = -1;
  return ++last_number_;
}

// No child of parent may already start with the first unit of rest; FindOrAddNode makes sure of
// that before both of its calls.
WideTrieNode* WideTrie::AddUnder(WideTrieNode* parent, std::u16string_view rest) {
  auto node = std::make_unique<WideTrieNode>(parent, NextNumber(), nullptr, 0);
  node->label_.AssignWide(rest);
  node->key_length_ = key_.Length();
  WideTrieNode* added = node.get();
  IndexNode(added);
  ++node_count_;
  // After the last sibling whose first character is not greater.
  char16_t first = rest.empty() ? 0 : rest[0];
  std::unique_ptr<WideTrieNode>* link = &parent->first_child_;
  while (*link && (*link)->label().CharAt(0) <= first) link = &(*link)->next_sibling_;
  // The later siblings move into the new node first; assigning to the link before that would
  // destroy them.
  node->next_sibling_ = std::move(*link);
  *link = std::move(node);
  return added;
}

// The node keeps the front of its label, and a new child takes the rest with the number, flag,
// value and former children: "carton" cut at 3 leaves "car" above "ton", and key_length_ 6 becomes
// 3. The node still bears its old number on return, so the caller must replace it.
void WideTrie::Split(WideTrieNode* node, int at) {
  std::u16string_view label = node->label().View();
  auto lower = std::make_unique<WideTrieNode>(node, node->id_, nullptr, node->value_);
  lower->flag_ = node->flag_;
  lower->label_.AssignWide(label.substr(static_cast<size_t>(at)));
  lower->key_length_ = node->key_length_;
  lower->first_child_ = std::move(node->first_child_);
  for (WideTrieNode* child = lower->first_child(); child != nullptr; child = child->next_sibling())
    child->parent_ = lower.get();
  // The slot must follow the number to the node that now ends the old key.
  if (lower->id_ != 0) IndexNode(lower.get());
  ++node_count_;
  int removed = static_cast<int>(label.size()) - at;
  node->label_.Delete(at, removed);
  node->key_length_ -= removed;
  node->first_child_ = std::move(lower);
}

void WideTrie::FoldKey() {
  if (case_mode_ == 2) key_.ToUpperInPlace();
  if (case_mode_ == 3) key_.ToLowerInPlace();
}

WideTrieNode* WideTrie::FindOrAddNode() {
  FoldKey();
  WideTrieNode* current = root_.get();
  std::u16string_view rest = key_.View();
  while (!rest.empty()) {
    WideTrieNode* child = ChildStartingWith(current, rest[0]);
    if (child == nullptr) return AddUnder(current, rest);
    std::u16string_view label = child->label().View();
    size_t p = CommonPrefix(rest, label);
    if (p == rest.size() && p == label.size()) {
      // An inner node left by an earlier split becomes a key by getting a number; no node is
      // added.
      if (child->id_ == 0) {
        child->id_ = NextNumber();
        IndexNode(child);
      }
      return child;
    }
    if (p == rest.size()) {
      Split(child, static_cast<int>(p));
      child->id_ = NextNumber();
      child->flag_ = 0;
      IndexNode(child);
      return child;
    }
    // Key and label part inside the label: adding "cargo" beside "carton" gives p = 3, a
    // numberless "car", and below it "go" before "ton".
    if (p < label.size()) {
      Split(child, static_cast<int>(p));
      child->id_ = 0;
      child->flag_ = 0;
      return AddUnder(child, rest.substr(p));
    }
    current = child;
    rest.remove_prefix(p);
  }
  return current;
}

int WideTrie::Add(const WString& key) {
  key_.Assign(key);
  return FindOrAddNode()->id();
}

int WideTrie::AddWithNumber(const WString& key, int number) {
  wanted_number_ = number;
  int result = Add(key);
  wanted_number_ = -1;  // a key that existed leaves no wish for the next one
  return result;
}

int WideTrie::Lookup(const WString& key) {
  key_.Assign(key);
  FoldKey();
  WideTrieNode* current = root_.get();
  std::u16string_view rest = key_.View();
  while (!rest.empty()) {
    WideTrieNode* child = ChildStartingWith(current, rest[0]);
    if (child == nullptr) return 0;
    std::u16string_view label = child->label().View();
    // substr clips at the end of the key, so a key that stops inside a label differs from it and
    // counts as absent.
    if (rest.substr(0, label.size()) != label) return 0;
    current = child;
    rest.remove_prefix(label.size());
  }
  return current->id();
}
