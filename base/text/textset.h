// TextSet: texts kept in insertion order, unique ignoring case (A-Z and the
// Latin-1 capitals folded, nothing else), with union, intersection and
// difference. The comparison commands collect document names in it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TextSet {
 public:
  TextSet() = default;
  TextSet(const TextSet& other) = default;
  TextSet& operator=(const TextSet& other) = default;

  // 1 when added, 0 when an equal text is present.
  int Add(std::string_view text);
  int Contains(std::string_view text) const;
  // Replaces the contents by copies of the other's texts.
  void Assign(const TextSet& other) {
    if (&other != this) *this = other;
  }
  int Count() const { return static_cast<int>(texts_.size()); }
  void Clear();
  const std::vector<std::string>& Texts() const { return texts_; }
  auto begin() const { return texts_.begin(); }
  auto end() const { return texts_.end(); }

  // Each text as one result line (msg_Output).
  void Print() const;
  // Each text put in place of the one "%s" of format ("%%" is a percent
  // sign), as one result line, or as a report at level 8.
  void PrintFormat(std::string_view format) const;
  void ReportEach(std::string_view format) const;

 private:
  std::vector<std::string> texts_;
  std::unordered_set<std::string> keys_;  // folded texts, for linear set operations
};

// result = a, then the texts of b not present yet.
void textset_Union(TextSet& result, const TextSet& a, const TextSet& b);
// result = the texts of a that b holds, in the order of a.
void textset_Intersect(TextSet& result, const TextSet& a, const TextSet& b);
// result = the texts of a that b does not hold, in the order of a.
void textset_Subtract(TextSet& result, const TextSet& a, const TextSet& b);
