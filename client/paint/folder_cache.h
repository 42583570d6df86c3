// FolderCache: labels and icon names of products read from the folder
// cache file, so that the views need not ask the script for them.
//
// Life of a cache: a view painter holds one, empty; Read() fills it from a
// file (a file that does not open leaves it empty) and it stays until the
// painter goes. Each line of the file is "product|label|icon", the label
// and the icon name optional; names are looked up ignoring case (the keys
// live in a wide-string trie folding to lower case). A later line for a
// name already held replaces that entry's label and icon name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text/wide_trie.h"

struct FolderEntry {
  std::string product;
  std::string label;
  std::string icon;
};

class FolderCache {
 public:
  FolderCache();
  // Reads the file as 8-bit text line by line; 0, or -1 when it does not
  // open (the cache is then as before).
  int Read(std::string_view file_name);
  // Takes one line of the file; lines without a product name are skipped.
  void AddLine(std::string_view line);
  // The entry of the product, or null.
  const FolderEntry* Find(std::string_view product);
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  WideTrie trie_;
  std::vector<FolderEntry> entries_;
  std::unordered_map<int, std::size_t> by_number_;
};
