// The interface of entry sources, entry filters and line adapters.
//
// Every handler answers each operation it does not implement with -1 ("not
// supported"); `Ready` answers 0. Sources answer 0 for a delivered entry or
// line and pass on their own source's code otherwise, -2 being the normal end
// of the data. A handler that wraps another does not own it unless its class
// says so.
#pragma once

#include <string>
#include <string_view>

#include "base/names/doc_entry.h"

class WString;
class EntryNode;

class EntryHandler {
 public:
  virtual ~EntryHandler() = default;

  // Answers 0 in every handler of the base library.
  virtual int Ready() { return 0; }

  // The next line as 8-bit text.
  virtual int ReadLine(std::string& line) {
    (void)line;
    return -1;
  }
  virtual int WriteLine(std::string_view line) {
    (void)line;
    return -1;
  }
  virtual int WriteEntry(const DocEntry& entry) {
    (void)entry;
    return -1;
  }
  // The next line as 16-bit text.
  virtual int ReadLineW(WString& line) {
    (void)line;
    return -1;
  }
  // Fills the caller's entry with the next entry of the source.
  virtual int NextEntry(DocEntry& entry) {
    (void)entry;
    return -1;
  }
  // Moves one node of an entry tree: a reader stores a new node in `node`
  // (the caller owns it; none for an end entry), a writer writes `node`
  // (none writes an end entry).
  virtual int ReadOrWriteNode(EntryNode*& node) {
    (void)node;
    return -1;
  }
};
