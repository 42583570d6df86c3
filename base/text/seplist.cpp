/*
 * Keeps the list as one string in which each item ends with the separator, so Count counts
 * separators and Get skips n - 1 of them.
 */
#include "base/text/strlist.h"

void SepList::Set(std::string_view text, char separator) {
  separator_ = separator;
  text_.assign(text);
  // With ',' as separator, "a,b" becomes "a,b," and counts 2; an empty text stays at 0.
  if (!text_.empty() && text_.back() != separator_) text_ += separator_;
}

void SepList::Add(std::string_view item) {
  text_.append(item);
  text_ += separator_;
}

int SepList::Count() const {
  int n = 0;
  for (char c : text_) n += c == separator_;
  return n;
}

std::string SepList::Get(int n) const {
  if (n < 1) return {};
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t at = text_.find(separator_, start);
    if (at == std::string::npos) return {};
    start = at + 1;
  }
  size_t end = text_.find(separator_, start);
  return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
