/*
 * Maps ids to entries by vector index, with Lookup relying on GetEntry for the range check.
 */
#include "script/host/callback_table.h"

int CallbackTable::Add(std::string_view name, Symbol* function) {
  entries_.push_back({std::string(name), function});
  return Count();
}

const CallbackTable::Entry* CallbackTable::GetEntry(int id) const {
  if (id < 1 || id > Count()) return nullptr;
  // Id 1 reads index 0; a later Add may move the entries and leave this pointer dangling.
  return &entries_[static_cast<std::size_t>(id - 1)];
}

Symbol* CallbackTable::Lookup(int id, std::string& name) const {
  const Entry* entry = GetEntry(id);
  if (entry == nullptr) {
    name.clear();
    return nullptr;
  }
  name = entry->name;
  return entry->function;
}
