// One line of a product-database file, split into its fields.
//
// Life of a record: a new record is empty with the kind '?'. Parse() takes a
// line as read from a file and splits it by the kind its first character
// names; the Set*() calls build a new line from fields by the writing rules,
// check it and parse it. Format() writes the record back as a line. A record
// never changes except through these calls.
//
// Kinds: '+' version, '$' document version, '%' product entry, '`' product
// reference, '/' value, '?' anything else (kept verbatim).
//
// Lines travel between sites whose readers take at most 300 characters a
// line, so no setter builds a longer line: it reports and answers -1 instead
// of cutting. The setters also refuse field texts that the line grammar
// could not give back (a separator of the kind inside a field, a line
// break), so a written record always reads back to the same fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/names/identity_text.h"

class CilRecord {
 public:
  static constexpr std::size_t kMaxLine = kDatabaseLineMax;

  CilRecord();

  // Splits a copy of the line, CRs at its end dropped; always 0.
  int Parse(std::string_view line);
  // The record as a line by the writing rules (without line end).
  std::string Format() const;

  // Each builds a line, checks it and parses it; 0, or -1 (the record is
  // then unchanged). A refusal is reported at level 8, or, given `fault`,
  // is left there for the caller to report with the list it meant to write
  // (cil_FieldFault's text). SetEntry's kind is '%' or '`', its flag '#' or
  // '\0'. SetValue refuses the empty name.
  int SetEntry(char kind, std::string_view f1, std::string_view f2, std::string_view f3, char flag,
               std::string* fault = nullptr);
  int SetVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                 std::string_view f5, std::string* fault = nullptr);
  int SetDocVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                    std::string_view f5, std::string* fault = nullptr);
  int SetValue(std::string_view name, std::string_view value, std::string* fault = nullptr);

  char Kind() const { return kind_; }
  int IsVersion() const { return kind_ == '+'; }
  int IsDocVersion() const { return kind_ == '$'; }
  int IsProductEntry() const { return kind_ == '%'; }
  int IsProductRef() const { return kind_ == '`'; }
  int IsValue() const { return kind_ == '/'; }
  // A product entry or a product reference.
  int IsEntry() const { return kind_ == '%' || kind_ == '`'; }

  // Fields 1 to 5, for code that treats every field alike (the writer, the
  // tests of the line grammar); an empty view for a field the line does not
  // hold.
  std::string_view Field(int n) const;

  // The fields by what they hold in each kind of record. They read the same
  // storage as Field(n); asked of a record of another kind they give what
  // that field holds there.
  //
  // Version ('+'): the line of development (a work version's name and the
  // name of its directory), the ancestor version, the name when it differs
  // from the line (empty for a work version), the alias list, the state
  // number (see FlagBit1, FlagBit2).
  std::string_view VersionLine() const { return Field(1); }
  std::string_view VersionAncestor() const { return Field(2); }
  std::string_view VersionOwnName() const { return Field(3); }
  std::string_view VersionAliases() const { return Field(4); }
  std::string_view VersionState() const { return Field(5); }
  // Document version ('$'): the name with its extension, the version
  // number, the branch path, the file number of the stored copy (empty
  // while the version is worked on), the release mark.
  std::string_view DocName() const { return Field(1); }
  std::string_view DocNumber() const { return Field(2); }
  std::string_view DocBranch() const { return Field(3); }
  std::string_view DocFileNumber() const { return Field(4); }
  std::string_view DocReleaseMark() const { return Field(5); }
  // Product entry or reference ('%', '`'): the product's name, its
  // location as written (cil_ConvertPath makes it a path), the version of
  // it that is used (in the base file: its default version), the flag "#"
  // or nothing.
  std::string_view ProductName() const { return Field(1); }
  std::string_view ProductLocation() const { return Field(2); }
  std::string_view ProductVersion() const { return Field(3); }
  std::string_view ProductFlag() const { return Field(4); }
  // Value ('/'): the name and the value (what follows the value is kept
  // for Format only).
  std::string_view ValueName() const { return Field(1); }
  std::string_view Value() const { return Field(2); }
  // Any entry of a version ('$', '%', '`'): the document's or the
  // product's name.
  std::string_view EntryName() const { return Field(1); }

  // A document's name without its last '.' and what follows; what follows
  // that '.'.
  std::string BaseName() const;
  std::string Extension() const;
  // A version's state number read as an integer, AND 1 (prerelease) and
  // AND 2 (archive).
  int FlagBit1() const;
  int FlagBit2() const;

  // Version records: the name (its own name, else the line); a work version
  // has no own name and a non-empty line; MatchesVersion: the name equals
  // the given one ignoring case, or the alias list holds it.
  std::string_view VersionName() const;
  bool IsWorkVersion() const;
  bool MatchesVersion(std::string_view name) const;
  // The entry carries the override flag (its flag starts with '#').
  bool IsFlagged() const;

 private:
  struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  int Commit(std::string line, std::string* fault);

  std::string text_;
  Span fields_[5];
  char kind_ = '?';
};

// Inline: a walk over thousands of records asks each for its fields.
inline std::string_view CilRecord::Field(int n) const {
  if (n < 1 || n > 5) return {};
  const Span& field = fields_[n - 1];
  return std::string_view(text_).substr(field.start, field.length);
}

// A line of a database file without the CRs before its line end. A file
// whose line ends were converted twice holds "\r\r\n"; every reader drops
// them all, so that no CR becomes part of a field for one reader and not
// for another (the list check, the record split, the lock lists).
inline std::string_view cil_LineWithoutCr(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The character that starts at `at` in a field's text, for a message:
// "0x09" for a byte, "'<c>' (U+0416)" for a character outside Latin-1 in
// its internal form (ESC and its two code bytes, a pair of them for a
// character beyond U+FFFF).
std::string cil_CharacterName(std::string_view text, std::size_t at);
// Why `text` cannot be field `n` of a line whose fields `splitter`
// separates: "field N ('text') holds the character X" for a line end, a
// NUL or the splitter, also where a character's internal form holds one
// (no reader could find the field's end again); empty when it can.
std::string cil_FieldFault(int n, std::string_view text, char splitter);

// Names equal ignoring case (Latin-1), as every name look-up compares them.
int cil_SameName(std::string_view a, std::string_view b);
// The name equals one of the items of a list separated by ',' or '-'.
int cil_NameInList(std::string_view name, std::string_view list);
// Head followed by tail.
std::string util_Concat(std::string_view tail, std::string_view head);
// Reports that a line would exceed the 300 characters that every reader of
// the database takes; for the writers of database lines.
void cil_ReportTooLong(std::string_view line);
// Why such a line is not written, for a message that names its list: "the
// line ('<its start>...') would hold N characters, more than the 300 a
// reader takes".
std::string cil_TooLongFault(std::string_view line);
