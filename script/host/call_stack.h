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
  // The entry's storage is kept when the entry goes: the next call at that
  // depth copies its name into the same string, so after the first calls a
  // push allocates nothing.
  void Push(std::string_view name) {
    Entry& entry = Next();
    entry.kept = nullptr;
    entry.copy.assign(name);
  }
  // As Push, for a name that outlives the entry (the name of a call in
  // compiled code, which lives as long as the program): not even copied.
  void PushKept(const std::string& name) { Next().kept = &name; }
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
    std::vector<std::string> names;
    names.reserve(size_);
    for (std::size_t i = size_; i > 0; --i) names.push_back(entries_[i - 1].Name());
    return names;
  }

 private:
  struct Entry {
    const std::string* kept = nullptr;  // else the name is copy
    std::string copy;
    const std::string& Name() const { return kept != nullptr ? *kept : copy; }
  };
  // Compares with a count of its own: the vector's size is a division by
  // the entry's size, on every call.
  Entry& Next() {
    if (size_ == made_) {
      entries_.emplace_back();
      ++made_;
    }
    return entries_[size_++];
  }

  std::vector<Entry> entries_;  // oldest first; the first size_ are on the stack
  std::size_t size_ = 0;
  std::size_t made_ = 0;  // entries_.size()
};

// Reports the header, every name newest first and a dash line, each at
// level 8, then empties the stack.
void CallStackDump(CallStack& stack);
