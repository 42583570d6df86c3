// Where products were found: name, group path and directory of each.
//
// One process-wide list (cil_Locations) remembers, for every product that a
// cursor has found, the lists through which it was reached, so that a later
// look-up reopens only those files instead of walking the whole database;
// every cursor keeps a list of its own as well. Names compare ignoring case.
// Entries keep their order: Prepend puts an entry in front of older ones of
// the same name (look-ups find the first), Set replaces the first one and
// moves it to the end. Look-ups and updates take constant time, so walks
// that consult the list per product stay linear.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <deque>

struct CilLocation {
  std::string name;
  std::string path;       // group path under which it was found ("" at the top)
  std::string directory;  // its location, converted through the convert table
  std::string entry;      // its entry line as last read ("" when none was read)
};

class CilLocationList {
 public:
  // Replaces the first entry of the name (keeping its old path when no path
  // is given) or appends a new one. An entry line is kept only with the
  // directory it was read with.
  void Set(std::string_view name, std::optional<std::string_view> path, std::string_view directory,
           std::string_view entry = {});
  void Remove(std::string_view name);
  // 0 and the entry's texts, or -1 when no entry has the name.
  int LookupName(std::string_view name, std::string* stored_name, std::string* path, std::string* directory) const;
  int Lookup(std::string_view name, std::string* path, std::string* directory) const;
  // The first entry of the name, or null.
  const CilLocation* Find(std::string_view name) const;
  // Adds an entry in front, without looking for an existing one.
  void Prepend(std::string_view name, std::string_view path, std::string_view directory);
  void Clear();
  std::size_t Size() const { return entries_.size(); }

 private:
  using Entries = std::list<CilLocation>;
  Entries entries_;
  // Folded name -> that name's entries in list order.
  std::unordered_map<std::string, std::deque<Entries::iterator>> index_;
};

// The process-wide list, and its reset for tests.
CilLocationList& cil_Locations();
void cil_ResetLocationsForTests();
// Forgets where a product lies; for a product whose location changed or
// that was deleted.
void cil_ForgetProduct(std::string_view name);

// The key under which names that are equal ignoring case meet.
std::string cil_FoldName(std::string_view name);
