// Reading the fields of a cil entry line in place, for the model's scans and
// its index: no split into a record, no copy of the line.
#pragma once

#include <string>
#include <string_view>

#include "base/db/cil_grammar.h"
#include "base/db/cil_record.h"
#include "base/text/cstr.h"
#include "base/text/latin1.h"

namespace cil_lines {

// Splits a name at its last '.' into stem and extension ("" without a '.').
inline void SplitExtension(std::string_view name, std::string_view& stem, std::string_view& ext) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    stem = name;
    ext = {};
  } else {
    stem = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

// atoi semantics: leading blanks, an optional sign, then digits.
inline int ToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return static_cast<int>(negative ? -value : value);
}

// Field 1 of an entry line: a document version's name, else the text up to
// an entry's separator (a line of no kind among the entries is split as
// an entry).
inline std::string_view EntryField1(std::string_view line) {
  if (line.empty()) return line;
  return cil_SplitRecord(line[0] == '$' ? '$' : '%', line.substr(1), 1).field[0];
}

// The stem an entry is compared by: for document versions the name without
// its last extension, for other entries the whole name.
inline std::string_view EntryStemOf(std::string_view line) {
  std::string_view f1 = EntryField1(line);
  if (line.empty() || line[0] != '$') return f1;
  const size_t dot = f1.rfind('.');
  return dot == std::string_view::npos ? f1 : f1.substr(0, dot);
}

// The same stem from a split record.
inline std::string_view RecordStem(const CilRecord& record) {
  std::string_view f1 = record.EntryName();
  if (!record.IsDocVersion()) return f1;
  const size_t dot = f1.rfind('.');
  return dot == std::string_view::npos ? f1 : f1.substr(0, dot);
}

// Names equal ignoring case have the same length (the fold maps byte to
// byte); the length test spares the fold for almost every entry of a scan.
inline bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && cil_SameName(a, b);
}

// A document version line whose name is `name` ignoring case, told from the
// bytes where the name would end without searching the line for it.
inline bool IsDocumentLineOf(std::string_view line, std::string_view name) {
  const size_t n = name.size();
  if (line.size() < n + 2 || line[0] != '$' || line[n + 1] != ';') return false;
  // A name never holds ';' (it ends at the first one), so the bytes up to
  // the one above are the whole name when they match.
  return name.find(';') == std::string_view::npos && cil_SameName(line.substr(1, n), name);
}

// Whether the first field of an entry line, or a document's stem, can be
// `text` ignoring case: the line's bytes after its kind are the text's, and
// the byte after them ends the field (or the stem) or the line ends there.
// Tells a scan which lines it need not split.
inline bool MayHaveFieldOf(std::string_view line, std::string_view text) {
  const size_t size = text.size();
  if (line.size() <= size + 1) {
    if (line.size() < size + 1) return line.empty() && size == 0;
  } else {
    const char after = line[size + 1];
    if (after != ';' && after != '.' && after != ' ' && after != '\t') return false;
  }
  for (size_t i = 0; i < size; ++i) {
    const unsigned char a = static_cast<unsigned char>(line[i + 1]);
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (a != b && latin1_Lower(a) != latin1_Lower(b)) return false;
  }
  return true;
}

// The key under which names equal ignoring case meet.
inline std::string Folded(std::string_view text) {
  std::string key(text);
  return cstr_ToLower(key);
}

}  // namespace cil_lines
