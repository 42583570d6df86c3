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

  // Splits a copy of the line; always 0.
  int Parse(std::string_view line);
  // The record as a line by the writing rules (without line end).
  std::string Format() const;

  // Each builds a line, checks it and parses it; 0, or -1 after a report at
  // level 8 (the record is then unchanged). SetEntry's kind is '%' or '`',
  // its flag '#' or '\0'.
  int SetEntry(char kind, std::string_view f1, std::string_view f2, std::string_view f3, char flag);
  int SetVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                 std::string_view f5);
  int SetDocVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                    std::string_view f5);
  int SetValue(std::string_view name, std::string_view value);

  char Kind() const { return kind_; }
  int IsVersion() const { return kind_ == '+'; }
  int IsDocVersion() const { return kind_ == '$'; }
  int IsProductEntry() const { return kind_ == '%'; }
  int IsProductRef() const { return kind_ == '`'; }
  int IsValue() const { return kind_ == '/'; }
  // A product entry or a product reference.
  int IsEntry() const { return kind_ == '%' || kind_ == '`'; }

  // Fields 1 to 5; an empty view for a field the line does not hold.
  std::string_view Field(int n) const;
  std::string_view Field1() const { return Field(1); }
  std::string_view Field2() const { return Field(2); }
  std::string_view Field3() const { return Field(3); }
  std::string_view Field4() const { return Field(4); }
  std::string_view Field5() const { return Field(5); }

  // Field 1 without its last '.' and what follows; what follows that '.'.
  std::string BaseName() const;
  std::string Extension() const;
  // Field 5 read as an integer, AND 1 (prerelease) and AND 2 (archive).
  int FlagBit1() const;
  int FlagBit2() const;

  // Version records: the name (field 3, else field 1); a work version has an
  // empty field 3 and a non-empty field 1; MatchesVersion: the name equals
  // the given one ignoring case, or the alias list (field 4) holds it.
  std::string_view VersionName() const;
  bool IsWorkVersion() const;
  bool MatchesVersion(std::string_view name) const;
  // The entry carries the override flag (field 4 starts with '#').
  bool IsFlagged() const;

 private:
  struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
  };
  int Commit(std::string line);
  void Split(char separator, int first, int count);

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

// Names equal ignoring case (Latin-1), as every name look-up compares them.
int cil_SameName(std::string_view a, std::string_view b);
// The name equals one of the items of a list separated by ',' or '-'.
int cil_NameInList(std::string_view name, std::string_view list);
// Head followed by tail.
std::string util_Concat(std::string_view tail, std::string_view head);
// Whether a line read from a database file holds what every record of its
// kind holds ("+line-ancestor", "$name;number", "%name location") and no
// NUL. A line that fails is damage to be refused, not a record whose
// missing fields may be taken as empty.
bool cil_LineParses(std::string_view line);
// Reports that a line would exceed the 300 characters that every reader of
// the database takes; for the writers of database lines.
void cil_ReportTooLong(std::string_view line);
