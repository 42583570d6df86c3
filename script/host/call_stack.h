// The call stack of active script functions, printed once when a call fails
// and the stack dump is on: the failing function first, then its callers.
// The outer calls that fail because of it find the stack already empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CallStack {
 public:
  void Push(std::string_view name) { names_.emplace_back(name); }
  // Forgets the newest name; nothing when the stack is empty.
  void Pop() {
    if (!names_.empty()) names_.pop_back();
  }
  int Clear() {
    names_.clear();
    return 0;
  }
  bool Empty() const { return names_.empty(); }
  // Newest first.
  std::vector<std::string> Names() const { return {names_.rbegin(), names_.rend()}; }

 private:
  std::vector<std::string> names_;  // oldest first
};

// Reports the header, every name newest first and a dash line, each at
// level 8, then empties the stack.
void CallStackDump(CallStack& stack);
