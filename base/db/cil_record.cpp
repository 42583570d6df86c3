#include "base/db/cil_record.h"

#include "base/db/cil_grammar.h"

#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

namespace {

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
bool FieldsFit(char kind, std::initializer_list<std::string_view> fields, std::string* fault) {
  int n = 1;
  for (const std::string_view field : fields) {
    const char end = cil_FieldEnd(kind, n);
    bool fits = true;
    for (const char c : field) fits &= !Refused(c, end);
    if (!fits) {
      const std::string why = cil_FieldFault(n, field, end);
      if (fault) {
        *fault = why;
      } else {
        msg_ReportF(MSG_ERROR, "Illegal character in database field: %c record, %s", kind, why);
      }
      return false;
    }
    ++n;
  }
  return true;
}

}  // namespace

CilRecord::CilRecord() = default;

int CilRecord::Parse(std::string_view line) {
  text_.assign(cil_LineWithoutCr(line));
  for (Span& field : fields_) field = Span{text_.size(), 0};
  kind_ = text_.empty() ? '?' : text_[0];
  if (kind_ != '+' && kind_ != '$' && kind_ != '%' && kind_ != '`' && kind_ != '/') kind_ = '?';
  // The fields as places in the text, which a copy of the record keeps.
  struct Sink {
    const char* text;
    Span* fields;
    void Field(int n, const char* begin, const char* end) {
      fields[n] = Span{static_cast<std::size_t>(begin - text), static_cast<std::size_t>(end - begin)};
    }
    void Dropped(const char*, const char*) {}
  };
  const char* const text = text_.data();
  Sink sink{text, fields_};
  // A line of no kind is one field, its whole text.
  cil_ScanRecord(kind_, kind_ == '?' ? text : text + 1, text + text_.size(), kCilMaxFields, sink);
  return 0;
}

std::string CilRecord::Format() const {
  return cil_JoinRecord(kind_, Field(1), Field(2), Field(3), Field(4), Field(5));
}

int CilRecord::Commit(std::string line, std::string* fault) {
  if (line.size() > kMaxLine) {
    if (fault) {
      *fault = cil_TooLongFault(line);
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
  if (!FieldsFit(kind, {f1, f2, f3}, fault)) return -1;
  return Commit(cil_JoinRecord(kind, f1, f2, f3, flag == '#' ? "#" : "", ""), fault);
}

int CilRecord::SetVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                          std::string_view f5, std::string* fault) {
  if (!FieldsFit('+', {f1, f2, f3, f4, f5}, fault)) return -1;
  // A version's own name is written only where it is not its line's.
  return Commit(cil_JoinRecord('+', f1, f2, cil_SameName(f3, f1) ? std::string_view() : f3, f4, f5), fault);
}

int CilRecord::SetDocVersion(std::string_view f1, std::string_view f2, std::string_view f3, std::string_view f4,
                             std::string_view f5, std::string* fault) {
  if (!FieldsFit('$', {f1, f2, f3, f4, f5}, fault)) return -1;
  return Commit(cil_JoinRecord('$', f1, f2, f3, f4, f5), fault);
}

int CilRecord::SetValue(std::string_view name, std::string_view value, std::string* fault) {
  // Earlier builds stored a value under the empty name when a script typed
  // an unset variable for it; readers take such a line so that it can be
  // shown and removed, but no value is written under that name again.
  if (name.empty()) {
    const std::string why = "field 1 (the name) is empty";
    if (fault) {
      *fault = why;
    } else {
      msg_ReportF(MSG_ERROR, "Illegal database record: / record, %s", why);
    }
    return -1;
  }
  if (!FieldsFit('/', {name, value}, fault)) return -1;
  return Commit(cil_JoinRecord('/', name, value, "", "", ""), fault);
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

std::string cil_TooLongFault(std::string_view line) {
  // Its start tells which record it is; the whole would bury the reason.
  constexpr std::size_t kShown = 40;
  return "the line ('" + std::string(line.substr(0, kShown)) + "...') would hold " + std::to_string(line.size()) +
         " characters, more than the " + std::to_string(CilRecord::kMaxLine) + " a reader takes";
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
