/*
 * Reads a file of product lines and answers look-ups in them. The trie turns a name, whatever its
 * case, into a number, and by_number_ turns that number into a place in entries_; AddLine fills
 * both and Find follows them.
 */
#include "client/paint/folder_cache.h"

#include <memory>

#include "base/doc/doc_handle.h"
#include "base/text/strlist.h"
#include "base/text/wstring.h"

namespace {

// Product names fold to lower case in the trie (case mode 3).
constexpr int kLowerCase = 3;

}  // namespace

FolderCache::FolderCache() : trie_(kLowerCase) {}

int FolderCache::Read(std::string_view file_name) {
  std::unique_ptr<DocHandle> document = doc_Open(file_name);
  if (document == nullptr) return -1;
  std::unique_ptr<UncDocReader> reader = document->OpenRead(4);
  if (reader == nullptr || reader->Open() != 0) return -1;
  std::string line;
  while (reader->ReadLine8(line) == 0) AddLine(line);
  return 0;
}

void FolderCache::AddLine(std::string_view line) {
  SepList fields;
  fields.Set(line, '|');
  if (fields.Count() == 0) return;
  std::string product = fields.Get(1);
  // The empty name is the trie's root and no product is called that.
  if (product.empty()) return;
  const int number = trie_.Add(WString(product));
  if (number <= 1) return;
  // The size before the push is the new entry's place. A name held already keeps its entry and
  // first spelling, but a later line without an icon empties the old one.
  auto [at, added] = by_number_.try_emplace(number, entries_.size());
  if (added) entries_.push_back(FolderEntry{std::move(product), {}, {}});
  FolderEntry& entry = entries_[at->second];
  entry.label = fields.Count() >= 2 ? fields.Get(2) : std::string();
  entry.icon = fields.Count() >= 3 ? fields.Get(3) : std::string();
}

const FolderEntry* FolderCache::Find(std::string_view product) {
  if (product.empty()) return nullptr;
  const int number = trie_.Lookup(WString(product));
  // A trie number counts only when a line gave it an entry.
  auto at = by_number_.find(number);
  return at == by_number_.end() ? nullptr : &entries_[at->second];
}
