// Collecting the keyword directives ("%(keyword) = value") of a document.
#pragma once

#include <deque>
#include <string>
#include <string_view>

struct NamePair {
  std::string name;
  std::string value;
  void Get(std::string& out_name, std::string& out_value) const {
    out_name = name;
    out_value = value;
  }
};

class NamePairList {
 public:
  // Drops a leading '%' of the name, upper-cases it and links the pair at the
  // front, so the list holds the pairs in reverse order of addition.
  void Add(std::string_view name, std::string_view value);
  void FreeAll() { pairs_.clear(); }
  const std::deque<NamePair>& Pairs() const { return pairs_; }

 private:
  std::deque<NamePair> pairs_;
};

// Fills the list with the keyword directives of the keyword's block of the
// document (the whole document for an empty keyword). 0; -1 when the
// document cannot be opened; or a reader's failure. The second name is the
// base that the document name is resolved against, as for opening any
// document.
int entry_ReadMetadata(std::string_view document, std::string_view keyword, std::string_view second_name,
                       NamePairList& out);
