// The line formats of documents: how one entry becomes one line and back.
//
// Three forms share the entry record: flat (kind 3, plain text), release 5
// (kind 4) and release 6 (kind 5). Release-5 and release-6 documents open
// with a signature line; a class-26 entry of a release-6 document is followed
// by binary information (a size line and raw blocks). These functions are
// pure: the readers and writers that drive them over stream nodes are in
// line_entry_io.h.
#pragma once

#include <string>
#include <string_view>

#include "base/names/doc_entry.h"

class R5Converter;

// Document kinds of the line formats.
enum : int {
  LFMT_FLAT = 3,
  LFMT_R5 = 4,
  LFMT_R6 = 5,
};

// The whole first line of a release-5 / release-6 document.
std::string_view lfmt_R5Signature();
std::string_view lfmt_R6Signature();

// 4, 5 or 3 for a first line (compared exactly).
int lfmt_KindOfSignature(std::string_view line);

// 1 when, after leading control characters, the text starts with "%!PS".
int lfmt_IsPostScript(std::string_view text);

// TAB expansion: TABs become blanks up to the next column that is a multiple
// of 8; control characters take no room. The output stops at 300 characters.
void lfmt_TabsToBlanks(std::string& out, std::string_view text);
// TAB compression, the reverse of the above where it is unambiguous.
void lfmt_BlanksToTabs(std::string& out, std::string_view text);

// Flat text: literal ESC, GS and US become ESC 'x' ' ', '$', '%' and back.
void lfmt_EscapeFlat(std::string& out, std::string_view line);
void lfmt_UnescapeFlat(std::string& out, std::string_view text);

// The release-6 flags byte of an entry and the entry fields it gives back.
unsigned char lfmt_R6Flags(const DocEntry& entry);
void lfmt_FromR6Flags(DocEntry& entry, unsigned char flags);

// Encodes an entry into a line of the format. Release 5 refuses classes it
// cannot hold with "Can not save as R5, not compatible object" (level 8).
// `converter` may be null (no character conversion). 0 or -1.
int lfmt_EncodeEntry(DocEntry& entry, std::string& line, R5Converter* converter,
                     int table_line, int postscript, int format, int tab_mode);

// Decodes one line into the entry, without the binary information of a
// class-26 entry (the reader adds that). 0 or a conversion failure.
int lfmt_DecodeLine(DocEntry& entry, std::string_view line, R5Converter* converter,
                    int table_line, int postscript, int format, int tab_mode,
                    int flat_conversion);

// Parses a binary-information line: kind character and decimal size. Answers
// 0 with both set, or -1 when the line holds no size.
int lfmt_ParseBinaryInfo(std::string_view line, int& binary_kind, long long& size);
std::string lfmt_FormatBinaryInfo(int binary_kind, long long size);
