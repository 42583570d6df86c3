// The callback table: the script functions that user-interface objects call
// back. An entry's 1-based position is its callback id, which the host keeps;
// entries are only appended, so an id never changes meaning during a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Symbol;  // a script function's symbol; owned by its scope

class CallbackTable {
 public:
  struct Entry {
    std::string name;
    Symbol* function = nullptr;  // not owned; none when the name did not resolve
  };

  // Appends an entry; answers its id.
  int Add(std::string_view name, Symbol* function);
  // Both forget every entry, so the next id is 1 again; 0.
  int Reset() { return Clear(); }
  int Clear() {
    entries_.clear();
    return 0;
  }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry of an id; null below 1 or above the count.
  const Entry* GetEntry(int id) const;
  // The target of an id with its name in name; an empty name and null when
  // there is no such entry.
  Symbol* Lookup(int id, std::string& name) const;

 private:
  std::vector<Entry> entries_;
};
