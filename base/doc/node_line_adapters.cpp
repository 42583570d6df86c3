/*
 * Passes lines between Latin-1 callers and a document node, converting through a wide entry; a
 * null node gives -1.
 */
#include "base/doc/node_line_adapters.h"

int NodeLineReader::ReadLine(std::string& line) {
  line.clear();
  if (!node_) return -1;
  int result = node_->ReadEntry(entry_);
  if (result == 0) line = entry_.ToLatin1();
  return result;
}

// Unlike ReadLine, this leaves the caller's line as it was without a node.
int NodeLineReader::ReadLineW(WString& line) {
  if (!node_) return -1;
  return node_->ReadEntry(line);
}

int NodeLineWriter::WriteLine(std::string_view line) {
  if (!node_) return -1;
  entry_.AssignBytes(line);
  return node_->WriteEntry(entry_);
}

int NodeLineWriter::WriteEntry(const DocEntry& entry) { return WriteLine(entry.text); }
