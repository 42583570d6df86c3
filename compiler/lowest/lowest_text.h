// The lowest and ASCII text forms of a document, and the xtr file.
//
// The ASCII direction turns a document into an editable text: its text lines
// as plain lines, its block structure as control lines (begin marker, '%',
// a code, '%', a text, end marker), and everything the text cannot show
// moved to a numbered block of the xtr file and replaced by a numbered line
// (begin marker, '%', n, '%', end marker). LowestReader reads such a text
// with its xtr file back into the document. The LOWEST direction writes the
// plain lines only and is one-way.
//
// Life of a run: a LowestWriter or LowestReader is made for one run, Run
// converts, and it goes. Every file a run writes (text, xtr, document) is
// written to a sibling temporary file that replaces the target only when the
// whole run succeeded; a failed run leaves every target as it was.
//
// Results: 0, -1 when a document cannot be opened, the failure of a node,
// or LOWEST_STATUS after one of the status reports below.
#pragma once

#include <string>
#include <string_view>

class FormatSettings;
class LogicalNames;

// Directions of the compiler.
enum : int {
  FENSIL_AUTOMATIC = 1,
  FENSIL_ASCII = 2,
  FENSIL_ORVA = 3,
  FENSIL_LOWEST = 4,
  FENSIL_NOTHING = 5,
};

// Status reports of a run.
enum : int {
  LOWEST_STATUS_NOT_OK = 1,
  LOWEST_STATUS_ENTRY_NOT_FOUND = 2,
  LOWEST_STATUS_NO_XTR = 3,
  LOWEST_STATUS_NO_HEADER = 4,
  LOWEST_STATUS_HIERARCHY_EOF = 5,
  LOWEST_STATUS_XTR_EOF = 6,
  LOWEST_STATUS_LOWEST_EOF = 7,
  LOWEST_STATUS_XTR_NUMBER = 8,
};

// What a run answers after a status report (or a refused include nesting).
inline constexpr int LOWEST_STATUS = -10;

// Includes deeper than this are refused: a document that includes itself
// would otherwise recurse until the stack runs out.
inline constexpr int LOWEST_MAX_INCLUDE_DEPTH = 32;

// Reports the status message of the code at level 8 (nothing for codes
// outside 1-8) and answers LOWEST_STATUS.
int fensil_status_message(int code, std::string_view text);

// A write to `path` that failed with the system's `error` (0: none given):
// the status report, then "Write file: " with the file and the reason;
// answers LOWEST_STATUS.
int fensil_write_failed(std::string_view path, int error);

// Fills the "%name" fields of a "%?" template from the metadata directives
// of the keyword's block of the document (resolved against the context
// name). 0, or the failure of reading the metadata.
int entry_FillFields(std::string_view templ, std::string& out, std::string_view document,
                     std::string_view keyword, std::string_view context, int keep_columns);
