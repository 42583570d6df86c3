// Entry handlers that let line readers and writers (settings, attribute
// files) work on a document node. Neither owns its node.
#pragma once

#include "base/names/entry_handler.h"
#include "base/names/stream_node.h"
#include "base/text/wstring.h"

class NodeLineReader : public EntryHandler {
 public:
  explicit NodeLineReader(READER* node) : node_(node) {}
  // The next entry as Latin-1 text (empty when the read failed).
  int ReadLine(std::string& line) override;
  int ReadLineW(WString& line) override;

 private:
  READER* node_;
  WString entry_;
};

class NodeLineWriter : public EntryHandler {
 public:
  explicit NodeLineWriter(WRITER* node) : node_(node) {}
  // One entry of Latin-1 text.
  int WriteLine(std::string_view line) override;
  // The entry's text as one entry of the node.
  int WriteEntry(const DocEntry& entry) override;

 private:
  WRITER* node_;
  WString entry_;
};
