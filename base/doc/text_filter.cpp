/*
 * Updates named fields in the text of entries pulled through a wrapped handler, and tests texts
 * against a list of wildcard words. NextEntry fetches one entry per call and edits its text in
 * place with the values given to SetValue, so pairs must be set before the entries they should
 * affect are read.
 */
#include "base/doc/text_filter.h"

#include "base/text/cstr.h"
#include "base/text/message.h"

void TextFilter::SetValue(std::string_view name, std::string_view value) {
  for (auto& pair : pairs_) {
    if (pair.first == name) {
      pair.second.assign(value);
      return;
    }
  }
  pairs_.emplace_back(std::string(name), std::string(value));
}

void TextFilter::CopyTo(TextFilter& other) const {
  // Pairs that only the other filter has stay in it, and its wrapped handler is left as it was.
  other.SetWords(words_);
  for (const auto& pair : pairs_) other.SetValue(pair.first, pair.second);
}

int TextFilter::NextEntry(DocEntry& entry) {
  if (!wrapped_) return -1;
  int result = wrapped_->NextEntry(entry);
  // Only a result of 0 brings an entry to edit; others go to the caller unchanged.
  if (result != 0) return result;
  std::string& text = entry.text;
  size_t pos = text.find('%');
  while (pos != std::string::npos) {
    const std::pair<std::string, std::string>* found = nullptr;
    for (const auto& pair : pairs_) {
      if (std::string_view(text).substr(pos + 1).starts_with(pair.first)) {
        found = &pair;
        break;
      }
    }
    if (!found) {
      pos = text.find('%', pos + 1);
      continue;
    }
    size_t after_name = pos + 1 + found->first.size();
    size_t close = after_name < text.size() && text[after_name] == ':' ? text.find('%', after_name + 1)
                                                                       : std::string::npos;
    if (close == std::string::npos) {
      pos = text.find('%', after_name + 1 > text.size() ? text.size() : after_name + 1);
      continue;
    }
    // Only the value is replaced. With Rev set to " 7", "%Rev: 1%" has old_start 5 and close 7,
    // and becomes "%Rev: 7%".
    size_t old_start = after_name + 1;
    size_t old_length = close - old_start;
    const std::string& value = found->second;
    // The length after the change decides: 295 characters with a value going from 4 to 10 would
    // make 301, so that field stays.
    if (text.size() - old_length + value.size() > kEntryRoom) {
      msg_ReportF(MSG_WARNING, "Filter value does not fit, field left unchanged: %s", found->first);
      pos = text.find('%', close + 1);
      continue;
    }
    text.replace(old_start, old_length, value);
    pos = text.find('%', old_start + value.size());
  }
  return 0;
}

// Words are split at white space and tried in order up to the first match; an empty list matches
// nothing. LastMatch repeats the result.
int TextFilter::Matches(std::string_view text) {
  static constexpr std::string_view kWhite = " \f\n\r\t\v";
  size_t pos = 0;
  while (pos < words_.size()) {
    size_t start = words_.find_first_not_of(kWhite, pos);
    if (start == std::string::npos) break;
    size_t end = words_.find_first_of(kWhite, start);
    if (end == std::string::npos) end = words_.size();
    if (cstr_Match(text, std::string_view(words_).substr(start, end - start))) {
      last_match_ = 1;
      return 1;
    }
    pos = end;
  }
  last_match_ = 0;
  return 0;
}
