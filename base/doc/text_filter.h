// The entry filter behind the script class KVFilter.
//
// It passes the entries of the handler it wraps (not owned) and keeps fields
// of the form %name:value% in their text up to date from its name-value
// pairs; it also tells whether a text matches one of its words. An entry's
// text holds at most 300 characters: a new value that would make it longer
// leaves the field unchanged, with a warning.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/names/entry_handler.h"

class TextFilter : public EntryHandler {
 public:
  explicit TextFilter(std::string_view words = {}) : words_(words) {}

  void SetWrapped(EntryHandler* wrapped) { wrapped_ = wrapped; }
  // Replaces the value of the pair of that name (case-sensitive) or appends.
  void SetValue(std::string_view name, std::string_view value);
  void SetWords(std::string_view words) { words_.assign(words); }
  // Gives the other filter these words and sets each pair in it, in order.
  void CopyTo(TextFilter& other) const;
  int NextEntry(DocEntry& entry) override;
  // 1 when the text matches one of the words as a wildcard pattern.
  int Matches(std::string_view text);
  int LastMatch() const { return last_match_; }

  // Room of an entry's text.
  static constexpr size_t kEntryRoom = 300;

 private:
  EntryHandler* wrapped_ = nullptr;
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::string words_;
  int last_match_ = 0;
};
