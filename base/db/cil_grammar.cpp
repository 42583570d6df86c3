#include "base/db/cil_grammar.h"

namespace {

// Fields from `first` on, each ended by `separator`, the last of `last`
// cut at its own separator (what follows it is dropped); no more than
// `limit` of them are looked for.
void SplitAt(std::string_view text, char separator, int first, int last, int limit, CilSplit& out) {
  // Fields are a few characters long: a plain scan beats a library search
  // call per field, and every command splits thousands of records.
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t start = 0;
  for (int n = first;; ++n) {
    std::size_t at = start;
    while (at < size && data[at] != separator) ++at;
    out.field[n] = text.substr(start, at - start);
    out.count = n + 1;
    if (at >= size) return;
    if (n + 1 == last) {
      out.more = true;
      out.dropped = text.substr(at + 1);
      return;
    }
    if (n + 1 == limit) return;
    start = at + 1;
  }
}

}  // namespace

CilSplit cil_SplitRecord(char kind, std::string_view rest, int fields) {
  CilSplit out;
  for (std::string_view& field : out.field) field = rest.substr(rest.size());
  switch (kind) {
    case '%':
    case '`':
      SplitAt(rest, cil_TextSeparator(rest), 0, 4, fields, out);
      break;
    case '+':
      SplitAt(rest, kCilFieldMark, 0, kCilMaxFields, fields, out);
      break;
    case '$': {
      const std::size_t end = rest.find(kCilNameEnd);
      out.field[0] = rest.substr(0, end);
      out.count = 1;
      if (end != std::string_view::npos && fields > 1)
        SplitAt(rest.substr(end + 1), kCilFieldMark, 1, kCilMaxFields, fields, out);
      break;
    }
    case '/': {
      const char separator = cil_TextSeparator(rest);
      SplitAt(rest, separator, 0, 2, fields, out);
      // A value's rest is one field, separators and all.
      if (out.more && fields > 2) {
        out.field[2] = out.dropped;
        out.count = 3;
      }
      out.more = false;
      out.dropped = {};
      break;
    }
    default:
      out.field[0] = rest;
      out.count = 1;
      break;
  }
  return out;
}

std::string cil_JoinRecord(char kind, std::string_view f1, std::string_view f2, std::string_view f3,
                           std::string_view f4, std::string_view f5) {
  std::string out;
  out.reserve(f1.size() + f2.size() + f3.size() + f4.size() + f5.size() + 6);
  switch (kind) {
    case '$':
      out.append(1, kind).append(f1).append(1, kCilNameEnd).append(f2).append(1, kCilFieldMark).append(f3);
      out.append(1, kCilFieldMark).append(f4);
      if (!f5.empty()) out.append(1, kCilFieldMark).append(f5);
      break;
    case '+':
      out.append(1, kind).append(f1).append(1, kCilFieldMark).append(f2).append(1, kCilFieldMark).append(f3);
      if (!f4.empty() || !f5.empty()) out.append(1, kCilFieldMark).append(f4);
      if (!f5.empty()) out.append(1, kCilFieldMark).append(f5);
      break;
    case '%':
    case '`': {
      // A blank in any of the three texts needs TABs, or the line would
      // split inside that text when it is read again.
      const char separator = cil_WrittenSeparator({f1, f2, f3});
      out.append(1, kind).append(f1).append(1, separator).append(f2).append(1, separator).append(f3);
      out.append(1, separator);
      if (!f4.empty() && f4[0] == '#') out.push_back('#');
      break;
    }
    case '/': {
      // The rest after the value is written back, so that a value line read
      // from another site keeps all of its text; a TAB in it needs TABs.
      const char separator = cil_WrittenSeparator({f1, f2}) == '\t' || f3.find('\t') != std::string_view::npos
                                 ? '\t'
                                 : ' ';
      out.append(1, kind).append(f1).append(1, separator).append(f2);
      if (!f3.empty()) out.append(1, separator).append(f3);
      break;
    }
    default:
      out.append(f1);
      break;
  }
  return out;
}
