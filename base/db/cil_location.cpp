/*
 * Keeps the entries in a linked list and, beside it, an index from folded name to that name's
 * iterators into the list; each change updates both. List iterators stay valid while other entries
 * come and go, so the index is never rebuilt. A name's queue stands in list order, and its front
 * is the entry that Find returns and that Set and Remove act on. The free functions work on one
 * shared static list.
 */
#include "base/db/cil_location.h"

#include "base/text/cstr.h"

void CilLocationList::Set(std::string_view name, std::optional<std::string_view> path,
                          std::string_view directory, std::string_view entry) {
  std::string kept_path(path.value_or(std::string_view()));
  std::string key = cil_FoldName(name);
  auto found = index_.find(key);
  if (found != index_.end()) {
    Entries::iterator old = found->second.front();
    // The name's only entry, already last and already these: a session
    // that looks its product up again and again changes nothing.
    if (found->second.size() == 1 && std::next(old) == entries_.end() && old->name == name &&
        (!path || old->path == *path) && old->directory == directory && old->entry == entry) {
      return;
    }
    // Must come before the erase, which destroys the old entry and its path.
    if (!path) kept_path = old->path;
    entries_.erase(old);
    // If the name has further entries, the next one is now what Find returns, and the new entry
    // queues behind it.
    found->second.pop_front();
  }
  entries_.push_back(
      CilLocation{std::string(name), std::move(kept_path), std::string(directory), std::string(entry)});
  index_[key].push_back(std::prev(entries_.end()));
}

void CilLocationList::Remove(std::string_view name) {
  auto found = index_.find(cil_FoldName(name));
  if (found == index_.end()) return;
  entries_.erase(found->second.front());
  found->second.pop_front();
  // No empty queue stays behind, because Set calls front() on a found queue without checking it.
  if (found->second.empty()) index_.erase(found);
}

const CilLocation* CilLocationList::Find(std::string_view name) const {
  auto found = index_.find(cil_FoldName(name));
  if (found == index_.end() || found->second.empty()) return nullptr;
  return &*found->second.front();
}

int CilLocationList::LookupName(std::string_view name, std::string* stored_name, std::string* path,
                                std::string* directory) const {
  const CilLocation* found = Find(name);
  if (found == nullptr) return -1;
  const CilLocation& entry = *found;
  // A null pointer skips that text; on -1 none of the three is touched.
  if (stored_name) *stored_name = entry.name;
  if (path) *path = entry.path;
  if (directory) *directory = entry.directory;
  return 0;
}

int CilLocationList::Lookup(std::string_view name, std::string* path, std::string* directory) const {
  return LookupName(name, nullptr, path, directory);
}

void CilLocationList::Prepend(std::string_view name, std::string_view path, std::string_view directory) {
  entries_.push_front(CilLocation{std::string(name), std::string(path), std::string(directory), {}});
  index_[cil_FoldName(name)].push_front(entries_.begin());
}

void CilLocationList::Clear() {
  entries_.clear();
  index_.clear();
}

CilLocationList& cil_Locations() {
  static CilLocationList locations;
  return locations;
}

void cil_ResetLocationsForTests() { cil_Locations().Clear(); }

void cil_ForgetProduct(std::string_view name) { cil_Locations().Remove(name); }

std::string cil_FoldName(std::string_view name) {
  std::string key(name);
  return cstr_ToLower(key);
}
