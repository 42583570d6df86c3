// The entry handlers that read settings, script and file-type documents: each
// wraps an entry source (another handler) that it does not own, and is read
// with NextEntry (or ReadLine for the line adapters) until that answers
// non-zero, -2 being the normal end.
//
//   KeywordBlockReader   the block of one keyword entry (or the whole
//                        document for an empty keyword), after Find
//   ConditionalReader    carries out %IF and %DEFINE against a LogicalNames
//   CommentFilter        drops %- and %NOTE entries and %<- ... %>- runs
//   EntryLineAdapter     the texts of text entries, as lines
//   DirectiveLineFilter  lines that do not start with '%'
#pragma once

#include <string>
#include <string_view>

#include "base/names/entry_handler.h"

class LogicalNames;

// Called after a begin entry: reads entries up to the end entry that closes
// the current block, or, with a stop kind, up to a directive of that kind at
// the same depth. 0, or the source's code (-2 at the end of the document).
int entry_SkipBlock(EntryHandler& source, int stop_kind);

class LineEntryReader;

// A line-entry reader offered as an entry source.
class LineEntrySource : public EntryHandler {
 public:
  explicit LineEntrySource(LineEntryReader& reader) : reader_(&reader) {}
  int NextEntry(DocEntry& entry) override;

 private:
  LineEntryReader* reader_;
};

// entry_SkipBlock over a line-entry reader.
int entry_SkipLineBlock(LineEntryReader& reader, int stop_kind);

class KeywordBlockReader : public EntryHandler {
 public:
  // Positions on the block of the first expandable entry whose text holds
  // the keyword (upper-cased); an empty keyword selects the whole document
  // without reading. 0 when positioned; otherwise the failure, with the
  // message reported at level 8 and left in `message`.
  int Find(EntryHandler& source, std::string_view keyword, std::string& message);
  int NextEntry(DocEntry& entry) override;

 private:
  EntryHandler* source_ = nullptr;
  int depth_ = 1;
  int found_ = 0;
};

class ConditionalReader : public EntryHandler {
 public:
  ConditionalReader() = default;
  ConditionalReader(EntryHandler& source, LogicalNames& names) { Attach(source, names); }
  void Attach(EntryHandler& source, LogicalNames& names) {
    source_ = &source;
    names_ = &names;
  }
  int NextEntry(DocEntry& entry) override;

 private:
  EntryHandler* source_ = nullptr;
  LogicalNames* names_ = nullptr;
};

class CommentFilter : public EntryHandler {
 public:
  explicit CommentFilter(EntryHandler& source) : source_(&source) {}
  int NextEntry(DocEntry& entry) override;

 private:
  EntryHandler* source_;
};

class EntryLineAdapter : public EntryHandler {
 public:
  explicit EntryLineAdapter(EntryHandler& source) : source_(&source) {}
  int ReadLine(std::string& line) override;
  int NextLine(std::string& line) { return ReadLine(line); }

 private:
  EntryHandler* source_;
  DocEntry entry_;
};

class DirectiveLineFilter : public EntryHandler {
 public:
  explicit DirectiveLineFilter(EntryHandler& source) : source_(&source) {}
  int ReadLine(std::string& line) override;
  int NextLine(std::string& line) { return ReadLine(line); }

 private:
  EntryHandler* source_;
};
