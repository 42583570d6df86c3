#include "base/db/cil_record.h"

#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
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

// The bytes no field may hold: a line end or a NUL would end the line
// for a reader, the splitter would end the field.
bool Refused(char c, char splitter) { return c == '\r' || c == '\n' || c == '\0' || c == splitter; }

// ESC and the two code bytes of a character outside Latin-1.
constexpr std::size_t kEscapeLength = 3;

unsigned EscapeCode(std::string_view text, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(text[at + 1])) << 8 |
         static_cast<unsigned char>(text[at + 2]);
}

bool IsEscape(std::string_view text, std::size_t at) {
  return at < text.size() && esc_CharLength(text, at) == kEscapeLength;
}

// The size of the character at `at`: an escape is one character of three
// bytes when both its code bytes follow, and the escapes of a pair of
// surrogates are one character beyond U+FFFF.
std::size_t CharacterSize(std::string_view text, std::size_t at) {
  if (!IsEscape(text, at)) return 1;
  const unsigned code = EscapeCode(text, at);
  if (code >= 0xD800 && code < 0xDC00 && IsEscape(text, at + kEscapeLength)) {
    const unsigned low = EscapeCode(text, at + kEscapeLength);
    if (low >= 0xDC00 && low < 0xE000) return 2 * kEscapeLength;
  }
  return kEscapeLength;
}

// One pass over each field: a search per character of it for each refused
// character costs more than the rest of building the line.
bool FieldsFit(std::initializer_list<std::string_view> fields, int first, char splitter, char kind,
               std::string* fault) {
  int n = first;
  for (const std::string_view field : fields) {
    bool fits = true;
    for (const char c : field) fits &= !Refused(c, splitter);
    if (!fits) {
      const std::string why = cil_FieldFault(n, field, splitter);
      if (fault) {
        *fault = why;
      } else {
        msg_ReportF(MSG_ERROR, "Illegal character in database field: %c record, %s", kind, why.c_str());
      }
      return false;
    }
    ++n;
  }
  return true;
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

int CilRecord::Commit(std::string line, std::string* fault) {
  if (line.size() > kMaxLine) {
    if (fault) {
      *fault = "the line would hold " + std::to_string(line.size()) + " characters, more than the " +
               std::to_string(kMaxLine) + " a reader takes";
    } else {
      cil_ReportTooLong(line);
    }
    return -1;
  }
  return Parse(line);
}

int CilRecord::SetEntry(char kind, std::string_view f1, std::string_view f2, std::string_view f3, char flag,
                        std::string* fault) {
  if (kind != '%' && kind != '`') kind = '%';
  if (!FieldsFit({f1, f2, f3}, 1, '\t', kind, fault)) return -1;
  const char* sep = (Holds(f1, ' ') || Holds(f2, ' ') || Holds(f3, ' ')) ? "\t" : " ";
  std::string line(1, kind);
  line.append(f1).append(sep).append(f2).append(sep).append(f3).append(sep);
  if (flag == '#') line.push_back('#');
  return Commit(std::move(line), fault);
}

int CilRecord::SetVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                          std::string_view f5, std::string* fault) {
  if (!FieldsFit({f1, f2, f3, f4, f5}, 1, '-', '+', fault)) return -1;
  std::string line = "+";
  line.append(f1).append("-").append(f2).append("-");
  if (!cil_SameName(f3, f1)) line.append(f3);
  if (!f4.empty() || !f5.empty()) line.append("-").append(f4);
  if (!f5.empty()) line.append("-").append(f5);
  return Commit(std::move(line), fault);
}

int CilRecord::SetDocVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                             std::string_view f5, std::string* fault) {
  if (!FieldsFit({f1}, 1, ';', '$', fault) || !FieldsFit({f2, f3, f4, f5}, 2, '-', '$', fault)) return -1;
  std::string line = "$";
  line.append(f1).append(";").append(f2).append("-").append(f3).append("-").append(f4);
  if (!f5.empty()) line.append("-").append(f5);
  return Commit(std::move(line), fault);
}

int CilRecord::SetValue(std::string_view name, std::string_view value, std::string* fault) {
  if (!FieldsFit({name, value}, 1, '\t', '/', fault)) return -1;
  const char* sep = (Holds(name, ' ') || Holds(value, ' ')) ? "\t" : " ";
  std::string line = "/";
  line.append(name).append(sep).append(value);
  return Commit(std::move(line), fault);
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

namespace {

// The code point of the character outside Latin-1 at `at`, `size` bytes.
unsigned CodePoint(std::string_view text, std::size_t at, std::size_t size) {
  const unsigned code = EscapeCode(text, at);
  if (size == kEscapeLength) return code;
  return 0x10000 + ((code - 0xD800) << 10) + (EscapeCode(text, at + kEscapeLength) - 0xDC00);
}

// Whether a message can carry the character as it stands: the console
// shows a single escape as its character, but a message ends at a NUL and
// a pair of surrogates shows as two broken halves.
bool Showable(std::string_view character) {
  return character.size() != 2 * kEscapeLength && character.find('\0') == std::string_view::npos;
}

std::string CodeName(unsigned code) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", code);
  return number;
}

// A field's text for a message: a character no message carries as it
// stands shows as its code point.
std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
    size = CharacterSize(text, at);
    const std::string_view character = text.substr(at, size);
    if (size == 1 || Showable(character))
      shown.append(character);
    else
      shown.append("<").append(CodeName(CodePoint(text, at, size))).append(">");
  }
  return shown;
}

}  // namespace

std::string cil_CharacterName(std::string_view text, std::size_t at) {
  const std::size_t size = CharacterSize(text, at);
  if (size == 1) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[at]));
    return code;
  }
  const std::string name = CodeName(CodePoint(text, at, size));
  const std::string_view character = text.substr(at, size);
  return Showable(character) ? "'" + std::string(character) + "' (" + name + ")" : name;
}

std::string cil_FieldFault(int n, std::string_view text, char splitter) {
  for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
    size = CharacterSize(text, at);
    bool refused = false;
    for (std::size_t i = 0; i < size; ++i) refused |= Refused(text[at + i], splitter);
    if (!refused) continue;
    return "field " + std::to_string(n) + " ('" + Shown(text) + "') holds the character " +
           cil_CharacterName(text, at);
  }
  return {};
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
