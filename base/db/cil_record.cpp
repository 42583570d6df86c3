#include "base/db/cil_record.h"

#include "base/text/cstr.h"
#include "base/text/message.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Holds(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// Leading white space, an optional sign, decimal digits; 0 without digits.
long ReadInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > 100000000L) break;  // the state bits live in the low digits' value only
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A field of a line under construction: it must not hold a line break, nor
// any of the characters that would split it when the line is read again.
bool FieldFits(std::string_view field, char splitter) {
  // One pass over the field: a search per character of it for each of the
  // four characters costs more than the rest of building the line.
  for (const char c : field) {
    if (c == '\r' || c == '\n' || c == '\0' || c == splitter) return false;
  }
  return true;
}

void ReportIllegalField(char kind, std::string_view field) {
  msg_ReportF(MSG_ERROR, "Illegal character in database field: %c record, field '%.*s'", kind,
              static_cast<int>(field.size()), field.data());
}

}  // namespace

CilRecord::CilRecord() = default;

void CilRecord::Split(char separator, int first, int count) {
  // Each search looks for the separator inside the current field; a hit
  // ends that field and starts the next one. The search inside the last
  // field only cuts it: what follows is dropped.
  // Fields are a few characters long: a plain scan beats a library search
  // call per field.
  const char* data = text_.data();
  for (int current = first;; ++current) {
    Span& field = fields_[current];
    const std::size_t end = field.start + field.length;
    std::size_t at = field.start;
    while (at < end && data[at] != separator) ++at;
    if (at >= end) return;
    field.length = at - field.start;
    if (current + 1 == count) return;
    fields_[current + 1] = Span{at + 1, end - at - 1};
  }
}

int CilRecord::Parse(std::string_view line) {
  text_.assign(cil_LineWithoutCr(line));
  for (Span& field : fields_) field = Span{text_.size(), 0};
  fields_[0] = Span{0, text_.size()};
  kind_ = text_.empty() ? '?' : text_[0];
  switch (kind_) {
    case '%':
    case '`': {
      char separator = Holds(text_, '\t') ? '\t' : ' ';
      fields_[0] = Span{1, text_.size() - 1};
      Split(separator, 0, 4);
      break;
    }
    case '+':
      fields_[0] = Span{1, text_.size() - 1};
      Split('-', 0, 5);
      break;
    case '$': {
      fields_[0] = Span{1, text_.size() - 1};
      std::size_t at = text_.find(';', 1);
      if (at != std::string::npos) {
        fields_[0].length = at - 1;
        fields_[1] = Span{at + 1, text_.size() - at - 1};
        Split('-', 1, 5);
      }
      break;
    }
    case '/': {
      char separator = Holds(text_, '\t') ? '\t' : ' ';
      fields_[0] = Span{1, text_.size() - 1};
      std::size_t at = text_.find(separator, 1);
      if (at == std::string::npos) break;
      fields_[0].length = at - 1;
      fields_[1] = Span{at + 1, text_.size() - at - 1};
      at = text_.find(separator, at + 1);
      if (at == std::string::npos) break;
      fields_[1].length = at - fields_[1].start;
      fields_[2] = Span{at + 1, text_.size() - at - 1};
      break;
    }
    default:
      kind_ = '?';
      break;
  }
  return 0;
}

std::string CilRecord::Format() const {
  std::string out;
  auto f = [this](int n) { return Field(n); };
  switch (kind_) {
    case '$':
      out.append("$").append(f(1)).append(";").append(f(2)).append("-").append(f(3)).append("-").append(f(4));
      if (!f(5).empty()) out.append("-").append(f(5));
      break;
    case '+':
      out.append("+").append(f(1)).append("-").append(f(2)).append("-").append(f(3));
      if (!f(4).empty() || !f(5).empty()) out.append("-").append(f(4));
      if (!f(5).empty()) out.append("-").append(f(5));
      break;
    case '%':
    case '`': {
      // A blank in any of the three written fields needs TABs, or the line
      // would split inside that field when it is read again.
      const char* sep = (Holds(f(1), ' ') || Holds(f(2), ' ') || Holds(f(3), ' ')) ? "\t" : " ";
      out.push_back(kind_);
      out.append(f(1)).append(sep).append(f(2)).append(sep).append(f(3)).append(sep);
      if (!f(4).empty() && f(4)[0] == '#') out.push_back('#');
      break;
    }
    case '/': {
      // Field 3 (the rest after the value) is written back, so that a value
      // line read from another site keeps all of its text.
      const char* sep = (Holds(f(1), ' ') || Holds(f(2), ' ') || Holds(f(3), '\t')) ? "\t" : " ";
      out.append("/").append(f(1)).append(sep).append(f(2));
      if (!f(3).empty()) out.append(sep).append(f(3));
      break;
    }
    default:
      out = text_;
      break;
  }
  return out;
}

int CilRecord::Commit(std::string line) {
  if (line.size() > kMaxLine) {
    cil_ReportTooLong(line);
    return -1;
  }
  return Parse(line);
}

int CilRecord::SetEntry(char kind, std::string_view f1, std::string_view f2, std::string_view f3, char flag) {
  if (kind != '%' && kind != '`') kind = '%';
  for (std::string_view field : {f1, f2, f3}) {
    if (!FieldFits(field, '\t')) {
      ReportIllegalField(kind, field);
      return -1;
    }
  }
  const char* sep = (Holds(f1, ' ') || Holds(f2, ' ') || Holds(f3, ' ')) ? "\t" : " ";
  std::string line(1, kind);
  line.append(f1).append(sep).append(f2).append(sep).append(f3).append(sep);
  if (flag == '#') line.push_back('#');
  return Commit(std::move(line));
}

int CilRecord::SetVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                          std::string_view f5) {
  for (std::string_view field : {f1, f2, f3, f4, f5}) {
    if (!FieldFits(field, '-')) {
      ReportIllegalField('+', field);
      return -1;
    }
  }
  std::string line = "+";
  line.append(f1).append("-").append(f2).append("-");
  if (!cil_SameName(f3, f1)) line.append(f3);
  if (!f4.empty() || !f5.empty()) line.append("-").append(f4);
  if (!f5.empty()) line.append("-").append(f5);
  return Commit(std::move(line));
}

int CilRecord::SetDocVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                             std::string_view f5) {
  if (!FieldFits(f1, ';')) {
    ReportIllegalField('$', f1);
    return -1;
  }
  for (std::string_view field : {f2, f3, f4, f5}) {
    if (!FieldFits(field, '-')) {
      ReportIllegalField('$', field);
      return -1;
    }
  }
  std::string line = "$";
  line.append(f1).append(";").append(f2).append("-").append(f3).append("-").append(f4);
  if (!f5.empty()) line.append("-").append(f5);
  return Commit(std::move(line));
}

int CilRecord::SetValue(std::string_view name, std::string_view value) {
  for (std::string_view field : {name, value}) {
    if (!FieldFits(field, '\t')) {
      ReportIllegalField('/', field);
      return -1;
    }
  }
  const char* sep = (Holds(name, ' ') || Holds(value, ' ')) ? "\t" : " ";
  std::string line = "/";
  line.append(name).append(sep).append(value);
  return Commit(std::move(line));
}

std::string CilRecord::BaseName() const {
  std::string_view name = DocName();
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string CilRecord::Extension() const {
  std::string_view name = DocName();
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

int CilRecord::FlagBit1() const { return static_cast<int>(ReadInteger(VersionState()) & 1); }
int CilRecord::FlagBit2() const { return static_cast<int>(ReadInteger(VersionState()) & 2); }

std::string_view CilRecord::VersionName() const { return VersionOwnName().empty() ? VersionLine() : VersionOwnName(); }

bool CilRecord::IsWorkVersion() const { return VersionOwnName().empty() && !VersionLine().empty(); }

bool CilRecord::MatchesVersion(std::string_view name) const {
  return cil_SameName(VersionName(), name) || cil_NameInList(name, VersionAliases());
}

bool CilRecord::IsFlagged() const { return !ProductFlag().empty() && ProductFlag()[0] == '#'; }

int cil_NameInList(std::string_view name, std::string_view list) {
  if (name.empty()) return 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(",-", start);
    if (end == std::string_view::npos) end = list.size();
    if (cil_SameName(list.substr(start, end - start), name)) return 1;
    start = end + 1;
  }
  return 0;
}

std::string util_Concat(std::string_view tail, std::string_view head) {
  std::string out(head);
  out.append(tail);
  return out;
}

void cil_ReportTooLong(std::string_view line) {
  msg_ReportF(MSG_ERROR, "Database line longer than %zu characters: %.*s", CilRecord::kMaxLine,
              static_cast<int>(line.size()), line.data());
}

int cil_SameName(std::string_view a, std::string_view b) {
  // Folding keeps a name's length, so names of two lengths differ; and the
  // bytes two names share as they stand need no folding. A look-up walks
  // thousands of names that differ from the one asked for.
  if (a.size() != b.size()) return 0;
  std::size_t same = 0;
  while (same + 8 <= a.size() && std::memcmp(a.data() + same, b.data() + same, 8) == 0) same += 8;
  return cstr_CompareNoCase(a.substr(same), b.substr(same)) == 0 ? 1 : 0;
}
