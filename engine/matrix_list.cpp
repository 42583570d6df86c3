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
  for (size_t i = 0; i < records_.size(); ++i) {
    if (cstr_CompareNoCase(records_[i].name, name) == 0) {
      current_ = i;
      return 0;
    }
  }
  return -1;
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
