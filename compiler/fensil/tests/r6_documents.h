// Release-6 documents for the fensil tests: written from, and read back
// into, a list of entries that compare as values.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/names/doc_entry.h"
#include "base/names/line_entry_io.h"
#include "base/names/uncdoc_nodes.h"

namespace fensiltest {

struct Entry {
  int kind;
  int entry_class;
  std::string text;
  bool operator==(const Entry&) const = default;
};
using Entries = std::vector<Entry>;

inline std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << entry.kind << "," << entry.entry_class << ",\"" << entry.text << "\"}";
}

inline Entry Text(const std::string& text) { return {ENTRY_CONTENT, ENTRY_CLASS_TEXT, text}; }
inline Entry Begin(int entry_class, const std::string& text) { return {ENTRY_BEGIN, entry_class, text}; }
inline Entry End() { return {ENTRY_END, ENTRY_CLASS_TEXT, ""}; }

inline WString Wide(const std::string& text) {
  WString wide;
  wide.AssignBytes(text);
  return wide;
}

// A release-6 document of the entries.
inline void WriteR6(const std::string& path, const Entries& entries) {
  auto node = doc_NewFileWriter(nullptr, Wide(path), 1, 0, 0, 4, 0);
  ASSERT_EQ(node->Open(), 0);
  LineEntryWriter writer(node.get(), 0, LFMT_R6);
  for (const Entry& e : entries) {
    DocEntry entry;
    entry.kind = e.kind;
    entry.entry_class = e.entry_class;
    entry.text = e.text;
    ASSERT_EQ(writer.Put(entry), 0);
  }
  ASSERT_EQ(node->Close(), 0);
}

inline Entries ReadR6(const std::string& path) {
  Entries out;
  auto node = doc_NewFileReader(nullptr, Wide(path), 0);
  if (node->Open() != 0) return out;
  LineEntryReader reader(node.get(), 1);
  DocEntry entry;
  for (;;) {
    entry.Reset();
    if (reader.Next(entry) != 0) break;
    // End entries carry no text that matters here.
    out.push_back({entry.kind, entry.entry_class, entry.kind == ENTRY_END ? "" : entry.text});
  }
  node->Close();
  return out;
}

}  // namespace fensiltest
