// Reading lowest or ASCII text with its xtr file back into the document
// (see lowest_text.h).
//
// Life: made for one run, Run, then gone. Run opens the text, the xtr file
// (when it exists) and the document, and replaces the document only when the
// whole text was read back. ReadText is the reading itself over entry
// sources and a writer the caller gives (the fuzz target drives it on text
// in memory).
#pragma once

#include <string>
#include <string_view>

#include "base/names/doc_entry.h"

class EntryHandler;
class LineEntryWriter;

class LowestReader {
 public:
  // The document under a name the run made up: written only as a regular
  // file of its own (StagedOutput::OwnFileOnly).
  void SetOwnFileOnly(bool own) { own_file_only_ = own; }
  int Run(std::string_view text_name, std::string_view document_path, std::string_view xtr_path,
          std::string_view begin_marker, std::string_view end_marker);

  // Reads the text's entries into the document writer; the xtr source may
  // be null (no xtr file). 0 at the end of the text, else the failure.
  int ReadText(EntryHandler& text, EntryHandler* xtr, LineEntryWriter& document, std::string_view xtr_path,
               std::string_view begin_marker, std::string_view end_marker);

 private:
  // A control line's code ('1' for a numbered line, with its number), or 0
  // for a plain line; the line's text is left in `text`.
  char Classify(const std::string& line, std::string& text, int& number) const;
  int NextLine(std::string& line);
  int Put(DocEntry& entry);
  int Put(int kind, int entry_class, std::string_view text, int marker = 0);
  int CopyXtrBlock(int number, std::string_view xtr_path);

  bool own_file_only_ = false;
  std::string prefix_;
  std::size_t end_length_ = 0;
  std::string pending_;
  EntryHandler* text_ = nullptr;
  EntryHandler* xtr_ = nullptr;
  LineEntryWriter* document_ = nullptr;
};
