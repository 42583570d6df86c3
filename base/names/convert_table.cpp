#include "base/names/convert_table.h"

#include <algorithm>

#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "base/text/parse_chars.h"

namespace {

// The text comes from a file anyone may have written: a line of megabytes
// gives a message of one line.
void Warn(std::string_view text, const char* message, int number) {
  std::string report = cstr_Shortened(text) + ": " + message;
  if (number > 0) report += " (line " + std::to_string(number) + ")";
  msg_Report(report, MSG_WARNING);
}

// White space between the names: that of cstr_IsSpace, tested inline (each
// byte of every table line passes here as a program starts).
bool IsTableWhite(char c) { return parse_IsBlank(c) || c == '\0'; }

size_t SkipWhite(std::string_view s, size_t pos) {
  while (pos < s.size() && IsTableWhite(s[pos])) ++pos;
  return pos;
}

// A word ends at white space, never inside a character: the code bytes of
// an escape may be any bytes, a zero, a TAB or a blank among them (U+4E00,
// U+4E09, U+3000), and a name cut there would never apply.
size_t SkipWord(std::string_view s, size_t pos) {
  while (pos < s.size()) {
    // Above the blank is neither white space nor ESC: most bytes of a name.
    if (static_cast<unsigned char>(s[pos]) > ' ') {
      ++pos;
    } else if (IsTableWhite(s[pos])) {
      break;
    } else {
      pos += esc_CharLength(s, pos);
    }
  }
  return pos;
}

}  // namespace

ConvertTable::ConvertTable(SpecKind root) : root_(filespec_NewRoot(root)) {}

int ConvertTable::ParseLine(std::string_view line, int level, int number) {
  size_t pos = SkipWhite(line, 0);
  if (pos == line.size()) return -1;
  size_t end = SkipWord(line, pos);
  std::string_view first_text = line.substr(pos, end - pos);
  if (end == line.size()) {
    Warn(line.substr(pos), "Wrong format in convert file.", number);
    return -1;
  }
  std::unique_ptr<FileSpec> first = filespec_New(first_text, true);
  if (!first) {
    Warn(first_text, "Illegal first file specification in convert file.", number);
    return -1;
  }
  pos = SkipWhite(line, end);
  if (pos == line.size()) {
    Warn(first_text, "Wrong format in convert file.", number);
    return -1;
  }
  end = SkipWord(line, pos);
  std::string_view second_text = line.substr(pos, end - pos);
  std::unique_ptr<FileSpec> second = filespec_New(second_text, true);
  if (!second) {
    Warn(second_text, "Illegal second file specification in convert file.", number);
    return -1;
  }
  pairs_.push_back({std::move(first), std::move(second), level});
  return 0;
}

std::string& ConvertTable::Convert(std::string& name, int direction) const {
  if (pairs_.empty() || name.empty()) return name;
  // Specifications already substituted in this call: meeting one again means
  // the lines refer to each other and the conversion would never end.
  std::vector<const FileSpec*> visited;
  for (;;) {
    const ConvertPair* match = nullptr;
    size_t length = 0;
    for (const ConvertPair& pair : pairs_) {
      const FileSpec& from = direction == 0 ? *pair.first : *pair.second;
      if (auto len = from.MatchStart(name)) {
        match = &pair;
        length = *len;
        break;
      }
    }
    if (match == nullptr) return name;
    const FileSpec& from = direction == 0 ? *match->first : *match->second;
    const FileSpec& to = direction == 0 ? *match->second : *match->first;
    std::string tail = name.substr(length);
    if (to.Kind() != root_->Kind()) {
      name = to.Text() + tail;
      if (std::find(visited.begin(), visited.end(), &to) != visited.end()) {
        Warn(name, "Circular references in convert file.", 0);
        return name;
      }
      visited.push_back(&to);
      continue;
    }
    std::string rest = RewriteTail(tail, from, to);
    std::string out = to.Text();
    char sep = to.SeparatorChar(false);
    // Exactly one separator between the new prefix and the rest.
    if (!rest.empty() && rest.front() != sep && !to.EndsWith(sep)) out += sep;
    out += rest;
    if (out.empty() && to.Kind() == SpecKind::Unix) out = "/";
    name = std::move(out);
    return name;
  }
}

WString ConvertTable::ConvertWString(const WString& name) const {
  std::string text = name.ToLatin1();
  Convert(text);
  return WString(std::string_view(text));
}

std::string ConvertTable::RewriteTail(std::string_view tail, const FileSpec& from, const FileSpec& to) const {
  // Separators and markers are looked for in the mask, never in the code
  // bytes of an escape (U+5C71 holds a '\\', U+042F a '/'); what is kept
  // is copied from the tail itself.
  std::string masked;
  if (esc_HasEscape(tail)) masked = esc_Masked(tail);
  const std::string_view mask = masked.empty() ? tail : std::string_view(masked);
  size_t last_sep = std::string_view::npos;
  for (size_t i = mask.size(); i-- > 0;) {
    if (from.IsSeparatorAt(mask, i)) {
      last_sep = i;
      break;
    }
  }
  std::string out;
  out.reserve(tail.size() + 8);
  size_t i = 0;
  while (i < tail.size()) {
    if (size_t used = from.StepToPlain(mask, i, out)) {
      i += used;
      continue;
    }
    if (from.IsSeparatorAt(mask, i)) {
      bool at_end = i + 1 == mask.size() || cstr_IsSpace(mask[i + 1]);
      if (!at_end) out += to.SeparatorChar(i == last_sep);
      ++i;
      continue;
    }
    out += tail[i++];
  }
  return out;
}
