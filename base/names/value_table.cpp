/*
 * Keeps settings values in one ordered list where position decides precedence: name lookups
 * compare without case and take the first match. FindNext and NextAtLevel share a single cursor,
 * so a walk by name and a walk by level disturb each other when interleaved. FindFirst, Get, Set
 * and Lookup leave that cursor alone.
 */
#include "base/names/value_table.h"

#include "base/text/cstr.h"

void ValueTable::Add(std::string_view name, ExprPtr value, int level, bool front) {
  ValueNode node{std::string(name), std::move(value), level};
  if (front)
    nodes_.push_front(std::move(node));
  else
    nodes_.push_back(std::move(node));
}

const ValueNode* ValueTable::FindFirst(std::string_view name) {
  for (const ValueNode& node : nodes_)
    if (cstr_CompareNoCase(node.name, name) == 0) return &node;
  return nullptr;
}

const ValueNode* ValueTable::FindNext(std::string_view name, bool next) {
  Iterator it = nodes_.begin();
  if (next) {
    // After a search has run out, further calls with next answer none until a new search sets the
    // cursor.
    if (!cursor_valid_ || cursor_ == nodes_.end()) return nullptr;
    it = std::next(cursor_);
  }
  for (; it != nodes_.end(); ++it) {
    if (cstr_CompareNoCase(it->name, name) == 0) {
      cursor_ = it;
      cursor_valid_ = true;
      return &*it;
    }
  }
  cursor_ = nodes_.end();
  cursor_valid_ = false;
  return nullptr;
}

ExprPtr ValueTable::Get(std::string_view name) {
  const ValueNode* node = FindFirst(name);
  // A first node without a value gives the empty string; later nodes of the same name are not
  // tried.
  if (node == nullptr || !node->value) return expr_NewString("");
  return expr_Copy(node->value.get());
}

int ValueTable::GetNext(std::string_view name, std::string& text, int& level, bool next) {
  text.clear();
  const ValueNode* node = FindNext(name, next);
  if (node == nullptr) return 0;
  level = node->level;
  text = expr_ToText(node->value.get());
  // An empty value also answers 0, but level is set and the cursor rests on that node, so a
  // following call with next goes on behind it.
  return text.empty() ? 0 : 1;
}

int ValueTable::Set(std::string_view name, std::string_view text, int level) {
  for (ValueNode& node : nodes_) {
    // The level must match too. With "a" at level 1 ahead of "a" at level 3, setting level 3
    // changes the second node, and Get still returns the first.
    if (node.level == level && cstr_CompareNoCase(node.name, name) == 0) {
      node.value = expr_NewString(text);
      return 1;
    }
  }
  Add(name, expr_NewString(text), level, true);
  return 0;
}

int ValueTable::NextAtLevel(std::string& name, std::string& text, int level) {
  Iterator it = cursor_valid_ && cursor_ != nodes_.end() ? std::next(cursor_) : nodes_.begin();
  for (; it != nodes_.end(); ++it) {
    if (it->level == level) {
      cursor_ = it;
      cursor_valid_ = true;
      name = it->name;
      text = expr_ToText(it->value.get());
      return 1;
    }
  }
  // Dropping the cursor makes the following call begin at the front again.
  cursor_valid_ = false;
  name.clear();
  text.clear();
  return 0;
}

void ValueTable::Clear() {
  nodes_.clear();
  cursor_ = nodes_.end();
  cursor_valid_ = false;
}

ExprPtr ValueTable::Lookup(std::string_view name, int, void*&, void*&, ExprArguments) { return Get(name); }
