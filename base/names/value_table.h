// The table of settings values: every assignment of every settings level,
// in load order, each {name, value, level}. Lookups take the first node of a
// name, so earlier (more personal) levels win; values set during the run are
// linked at the front and win over all loaded ones.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "base/expr/expr_eval.h"
#include "base/expr/expr_node.h"

struct ValueNode {
  std::string name;
  ExprPtr value;  // none when the assignment failed to evaluate
  int level = 0;
};

class ValueTable : public ExprCallbacks {
 public:
  // Links a new node at the end, or at the front with `front`.
  void Add(std::string_view name, ExprPtr value, int level, bool front = false);
  // The first node of the name (ignoring case), or none.
  const ValueNode* FindFirst(std::string_view name);
  // With `next` the node of the name after the previous answer; else the
  // first. The cursor moves to the node found.
  const ValueNode* FindNext(std::string_view name, bool next);
  // A copy of the first value of the name, or an empty string value.
  ExprPtr Get(std::string_view name);
  // 1 with the value as text and its level when FindNext found a node with a
  // non-empty value; else 0.
  int GetNext(std::string_view name, std::string& text, int& level, bool next);
  // Replaces the value of the first node of that name and level by a string
  // value and answers 1; without one, links a new node at the front and
  // answers 0.
  int Set(std::string_view name, std::string_view text, int level);
  // Steps the cursor to the next node of the level: 1 with its name and
  // value text, 0 at the end (the cursor then starts over).
  int NextAtLevel(std::string& name, std::string& text, int level);
  void Clear();

  // Names in settings expressions are earlier settings values.
  ExprPtr Lookup(std::string_view name, int kind, void*& cacheA, void*& cacheB, ExprArguments arguments) override;

 private:
  using Iterator = std::list<ValueNode>::iterator;
  std::list<ValueNode> nodes_;
  Iterator cursor_ = nodes_.end();
  bool cursor_valid_ = false;
};
