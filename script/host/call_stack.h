// The call stack of active script functions, printed once when a call fails
// and the stack dump is on: the failing function first, then its callers.
// The outer calls that fail because of it find the stack already empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CallStack {
 public:
  // The entry's text is kept when the entry goes: the next call at that
  // depth copies its name into the same storage, so a call of a script
  // function with a short name allocates nothing here.
  void Push(std::string_view name) {
    if (size_ < names_.size()) {
      names_[size_].assign(name);
    } else {
      names_.emplace_back(name);
    }
    ++size_;
  }
  // Forgets the newest name; nothing when the stack is empty.
  void Pop() {
    if (size_ > 0) --size_;
  }
  int Clear() {
    size_ = 0;
    return 0;
  }
  bool Empty() const { return size_ == 0; }
  // Newest first.
  std::vector<std::string> Names() const {
    return {names_.rend() - static_cast<std::ptrdiff_t>(size_), names_.rend()};
  }

 private:
  std::vector<std::string> names_;  // oldest first; the first size_ are on the stack
  std::size_t size_ = 0;
};

// Reports the header, every name newest first and a dash line, each at
// level 8, then empties the stack.
void CallStackDump(CallStack& stack);
