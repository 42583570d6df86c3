// Writing a document as lowest or ASCII text (see lowest_text.h).
//
// Life: made on the run's condition environment and format settings (not
// owned), SetR5 for the LOWEST direction, one Run, then gone. Included
// documents are converted by ConvertDocument recursively, at most
// LOWEST_MAX_INCLUDE_DEPTH deep.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/names/doc_entry.h"
#include "base/names/line_entry_io.h"

class EntryHandler;
class FormatSettings;
class LogicalNames;

class LowestWriter {
 public:
  LowestWriter(LogicalNames& names, FormatSettings& settings) : names_(names), settings_(settings) {}
  // Cut plain lines at the first "%-" (LOWEST only).
  void SetR5(bool r5) { r5_ = r5; }
  // The text or the xtr file under a name the run made up: written only as
  // a regular file of its own (StagedOutput::OwnFileOnly).
  void SetOwnFilesOnly(bool text, bool xtr) {
    own_text_ = text;
    own_xtr_ = xtr;
  }

  int Run(int direction, std::string_view document, std::string_view text_path, std::string_view xtr_path,
          std::string_view begin_marker, std::string_view end_marker, bool optimise);

  // Mode 1 the main document, 2 an included one (its keyword's block).
  int ConvertDocument(std::string_view name, std::string_view second_name, std::string_view keyword, int mode);

 private:
  // One entry of the source; end of data gives the status `end_status`.
  int Next(EntryHandler& source, DocEntry& entry, int end_status);
  int SkipRest(EntryHandler& source, int nesting);
  int ConvertEntry(EntryHandler& source, DocEntry& entry, const std::string& url);
  int HandleLeadingDirectives(EntryHandler& source, DocEntry& entry, bool& taken);
  int HandleDirective(EntryHandler& source, DocEntry& entry, const std::string& url, bool& taken);
  int ExtractBlock(EntryHandler& source, DocEntry& entry, bool whole);
  int ExtractUntil(EntryHandler& source, DocEntry& entry);
  // Numbered line and the xtr block's head; answers whether the block goes
  // to the xtr file.
  int BeginXtrBlock(DocEntry& entry, bool& keep);
  int PutXtr(DocEntry& entry, bool keep);
  // The status report of a failed write, then the file and the reason.
  int WriteFailed(const std::string& path);
  int CloseXtrBlock(DocEntry* last, bool keep);

  int WriteTextLine(std::string_view text);
  int WriteControl(char code, std::string_view text);
  int WriteLine(const std::string& line);
  bool Ascii() const { return direction_ == 2; }

  LogicalNames& names_;
  FormatSettings& settings_;
  bool r5_ = false;
  bool own_text_ = false;
  bool own_xtr_ = false;
  int direction_ = 0;
  bool optimise_ = true;
  std::string begin_;
  std::string end_;
  // The files of the run, named when a write to them fails.
  std::string text_path_;
  std::string xtr_path_;
  int counter_ = 0;
  int depth_ = 0;
  LineEntryWriter* text_ = nullptr;
  LineEntryWriter* xtr_ = nullptr;
};
