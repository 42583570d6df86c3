#include "script/values/member_table.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kCacheSlots = 64;

struct CachedRow {
  const MemberEntry* table = nullptr;
  std::size_t size = 0;
  const MemberEntry* row = nullptr;
  std::size_t name_size = 0;  // the length of the row's name
};

// Whether the row's name is exactly the size bytes of name; the row's
// terminating zero ends the walk, so no row is read past its end.
bool SameRowName(const char* row, const char* name, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (row[i] != name[i] || row[i] == '\0') return false;
  }
  return row[size] == '\0';
}

}  // namespace

const MemberEntry* FindMember(std::string_view name, MemberTable table) {
  // A linear scan: tables hold a few dozen rows at most.
  // The first character is tested before the whole name: most rows differ
  // there, and the rows' names need not be measured first.
  if (name.empty()) {
    for (const MemberEntry& entry : table) {
      if (entry.name[0] == '\0') return &entry;
    }
    return nullptr;
  }
  const char first = name.front();
  const std::size_t size = name.size();
  // The answers of recent lookups, by table and name: a member call asks
  // for the same row of the same table again and again. A slot is only
  // trusted for the very table it was found in and when its row has exactly
  // this name, so a slot another lookup overwrote can only miss.
  thread_local std::array<CachedRow, kCacheSlots> cache{};
  const std::size_t key = (reinterpret_cast<std::uintptr_t>(table.data()) >> 4) ^ (size * 31U) ^
                          (static_cast<unsigned char>(first) * 7U) ^
                          static_cast<unsigned char>(name.back());
  CachedRow& slot = cache[key % kCacheSlots];
  // The row's name length is kept with it, so a hit is one length test and
  // one block compare instead of a walk over both names.
  if (slot.row != nullptr && slot.table == table.data() && slot.size == table.size() &&
      slot.name_size == size && std::memcmp(slot.row->name, name.data(), size) == 0) {
    return slot.row;
  }
  for (const MemberEntry& entry : table) {
    if (entry.name[0] != first) continue;
    if (SameRowName(entry.name, name.data(), size)) {
      slot = {table.data(), table.size(), &entry, size};
      return &entry;
    }
  }
  return nullptr;
}

int MemberExists(std::string_view name, MemberTable table) {
  return FindMember(name, table) != nullptr ? 1 : 0;
}

int MemberArgCountIs(std::string_view name, int n, MemberTable table) {
  const MemberEntry* entry = FindMember(name, table);
  return entry != nullptr && entry->arg_count == n ? 1 : 0;
}

int MemberArgTypeIs(std::string_view name, int position, TypeCode type, MemberTable table) {
  const MemberEntry* entry = FindMember(name, table);
  if (entry == nullptr || position < 1 || position > 4) return 0;
  return entry->args[position - 1] == type ? 1 : 0;
}

TypeCode MemberResultType(std::string_view name, MemberTable table) {
  const MemberEntry* entry = FindMember(name, table);
  return entry != nullptr ? entry->result : 0;
}

int SplitFirstName(std::string_view name, std::string& head, std::string& rest) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    head.clear();
    rest.assign(name);
    return 0;
  }
  head.assign(name.substr(0, dot));
  rest.assign(name.substr(dot + 1));
  return 1;
}

int LastNamePart(std::string_view name, std::string& out) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    out.assign(name);
    return 0;
  }
  out.assign(name.substr(dot + 1));
  return 1;
}
