// The pairs of a KVFilter between the source and the target of a copy: the
// %key:value% fields of every line get the filter's values. Only documents
// of the system's line formats go through the lines; any other file (an
// image, an archive) is copied byte for byte, since a line copy would
// rewrite its line ends.
#pragma once

#include <string_view>

#include "base/doc/doc_handle.h"
#include "base/doc/text_filter.h"

class PairFilter final : public CopyFilter {
 public:
  explicit PairFilter(const TextFilter& pairs) { pairs.CopyTo(filter_); }
  int NeedsEntryCopy(std::string_view url) override { return doc_IsLineDocument(url); }
  void SetEntrySource(EntryHandler* source) override { filter_.SetWrapped(source); }
  int NextEntry(DocEntry& entry) override { return filter_.NextEntry(entry); }

 private:
  TextFilter filter_;
};
