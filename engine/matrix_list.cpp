#include "engine/matrix_list.h"

#include <algorithm>

#include "base/text/cstr.h"

int MatrixList::Compare(const Record& a, const Record& b) {
  return cstr_CompareNoCase(a.name, b.name);
}

void MatrixList::Add(std::string name, std::string text) {
  Record record{std::move(name), std::move(text)};
  auto at = std::upper_bound(records_.begin(), records_.end(), record,
                             [](const Record& x, const Record& y) { return Compare(x, y) < 0; });
  at = records_.insert(at, std::move(record));
  current_ = static_cast<size_t>(at - records_.begin());
}

int MatrixList::Find(std::string_view name) {
  // Callers mostly look names up in their sorted order: the current record
  // and the one after it are tried first, each taken only when it is the
  // first record of its name.
  for (size_t at = current_; at < records_.size() && at <= current_ + 1; ++at) {
    if (cstr_CompareNoCase(records_[at].name, name) != 0) continue;
    if (at > 0 && cstr_CompareNoCase(records_[at - 1].name, name) == 0) break;
    current_ = at;
    return 0;
  }
  // The records are in the order of their names, so the first of a name is
  // found by halving: a matrix of thousands of rows is filled in n log n.
  const auto at = std::lower_bound(records_.begin(), records_.end(), name,
                                   [](const Record& x, std::string_view y) {
                                     return cstr_CompareNoCase(x.name, y) < 0;
                                   });
  if (at == records_.end() || cstr_CompareNoCase(at->name, name) != 0) return -1;
  current_ = static_cast<size_t>(at - records_.begin());
  return 0;
}

int MatrixList::AppendText(std::string_view text) {
  if (current_ >= records_.size()) return -1;
  std::string& mine = records_[current_].text;
  if (mine.empty()) {
    // A first text longer than a line is refused like any other, not cut.
    if (text.size() > kMaxText) return -1;
    mine = text;
    return 0;
  }
  if (mine.size() + text.size() > kMaxText) return -1;
  mine += text;
  return 0;
}

const MatrixList::Record* MatrixList::Current() const {
  return current_ < records_.size() ? &records_[current_] : nullptr;
}
