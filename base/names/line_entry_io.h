// Reading and writing documents of the line formats entry by entry.
//
// A `LineEntryReader` takes the lines of a reader node and delivers entries:
// it recognises the format by the first line (a signature line is consumed),
// converts release-5 text to the internal text and reads the binary
// information that follows a class-26 entry of a release-6 document into a
// new temporary file ("bin"), registered with the installed file collector.
// A `LineEntryWriter` writes the signature before the first entry, then one
// line per entry, and the binary information after a class-26 entry.
//
// Both live for one pass over a document on the caller's stack and do not
// own their node. Results: 0, or the node's result (-2 at the end), or a
// conversion or file failure.
#pragma once

#include <string>

#include "base/names/doc_entry.h"
#include "base/names/line_format.h"
#include "base/names/r5_converter.h"
#include "base/names/stream_node.h"
#include "base/text/wstring.h"

// The 8-bit form of a line as a line format sees it: characters below U+0100
// as their byte, the euro sign as 0x80, others in the escaped form.
void lfmt_LineBytes(const WString& line, std::string& out);

// 4 or 5 for a file whose first line is a release-5 or release-6 signature;
// 3 otherwise, also when the file cannot be read.
int lfmt_DetectKind(std::string_view file_name);

// Writes the binary information of a class-26 entry whose binary-follows
// flag is set, and clears the flag. 0 or a failure.
int lfmt_WriteBinary(DocEntry& entry, WRITER* node);

class LineEntryReader {
 public:
  LineEntryReader(READER* node, int tab_mode) : node_(node), tab_mode_(tab_mode) {}
  int Next(DocEntry& entry);

  // 100 for no conversion; 0 (the default) takes it from the format name.
  void SetConversion(int encoding) { conversion_ = encoding; }
  void SetFormatName(const WString& name) { format_name_.Assign(name); }
  // Release-5 conversion also for flat documents.
  void SetFlatConversion(int flag) { flat_conversion_ = flag; }
  int format() const { return format_; }
  int line_count() const { return line_count_; }

 private:
  int ReadLine();
  int ReadBinary(DocEntry& entry);
  void SetupConverter();

  READER* node_;
  int line_count_ = 0;
  int first_line_ = 1;
  int tab_mode_;
  int conversion_ = 0;
  R5Converter converter_;
  int format_ = LFMT_FLAT;
  WString format_name_;
  int table_line_ = 0;
  int flat_conversion_ = 0;
  int postscript_ = 0;
  std::string line_;
};

class LineEntryWriter {
 public:
  LineEntryWriter(WRITER* node, int tab_mode, int format) : node_(node), tab_mode_(tab_mode), format_(format) {}
  int Put(DocEntry& entry);

  void SetConversion(int encoding) { conversion_ = encoding; }
  void SetFormatName(const WString& name) { format_name_.Assign(name); }
  int format() const { return format_; }

 private:
  int WriteLine(std::string_view line);

  WRITER* node_;
  int tab_mode_;
  int format_;
  int first_entry_ = 1;
  int conversion_ = 0;
  R5Converter converter_;
  WString format_name_;
  int table_line_ = 0;
  int postscript_ = 0;
  std::string line_;
};
