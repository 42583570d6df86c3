#include "base/db/cil_grammar.h"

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
