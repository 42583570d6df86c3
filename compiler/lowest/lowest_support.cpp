// The status reports of a run and the field filling of "%?" blocks.
#include <array>
#include <string>

#include "base/doc/metadata_reader.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "compiler/lowest/lowest_text.h"

// The result is LOWEST_STATUS whatever the code, so callers can report and return in one
// statement. An unknown code gives the same result without a message. The text is used only by the
// two messages that name something.
int fensil_status_message(int code, std::string_view text) {
  std::string message;
  switch (code) {
    case LOWEST_STATUS_NOT_OK: message = "Error: Status not ok."; break;
    case LOWEST_STATUS_ENTRY_NOT_FOUND: message = "Entry not found: " + std::string(text); break;
    case LOWEST_STATUS_NO_XTR: message = "xtr file " + std::string(text) + " not found."; break;
    case LOWEST_STATUS_NO_HEADER: message = "Illegal lowest format: Header after %+ is missing."; break;
    case LOWEST_STATUS_HIERARCHY_EOF: message = "Illegal hierarchy: EOF reached."; break;
    case LOWEST_STATUS_XTR_EOF: message = "Illegal xtr format: EOF reached."; break;
    case LOWEST_STATUS_LOWEST_EOF: message = "Illegal lowest format: EOF reached."; break;
    case LOWEST_STATUS_XTR_NUMBER: message = "Illegal format: Xtr number do not match."; break;
    default: return LOWEST_STATUS;
  }
  msg_Report(message, MSG_ERROR);
  return LOWEST_STATUS;
}

int fensil_write_failed(std::string_view path, int error) {
  const int status = fensil_status_message(LOWEST_STATUS_NOT_OK, "");
  // The path is a view and need not end in a zero byte, so its length is passed along. An error of
  // 0 means that the system gave no reason.
  msg_ReportF(MSG_ERROR, "Write file: %.*s: %s", static_cast<int>(path.size()), path.data(),
              error != 0 ? sys_StrError(error) : "not all was written");
  return status;
}

namespace {

bool IsFieldChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$')
    return true;
  // These are the Latin-1 letters with a partner in the other case. The signs 0xD7 and 0xF7 are
  // left out, and so are 0xDF and 0xFF, which have no such partner in Latin-1; any of them ends a
  // field name.
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE) || (c >= 0xE0 && c <= 0xF6) ||
         (c >= 0xF8 && c <= 0xFE);
}

std::string UpperLatin1(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    auto u = static_cast<unsigned char>(c);
    // Upper and lower case lie 32 apart, so 0xE9 becomes 0xC9. Without the exception the division
    // sign 0xF7 would turn into the multiplication sign 0xD7.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
  }
  return upper;
}

}  // namespace

int entry_FillFields(std::string_view templ, std::string& out, std::string_view document,
                     std::string_view keyword, std::string_view context, int keep_columns) {
  NamePairList metadata;
  // The metadata is read before out is cleared, so a failure leaves the caller's string as it was.
  if (int rc = entry_ReadMetadata(document, keyword, context, metadata)) return rc;
  out.clear();
  std::size_t i = 0;
  if (templ.starts_with("%?")) {
    i = 2;
    // Two blanks take the place of the two characters "%?", which keeps the rest of the line in
    // its column.
    if (i < templ.size() && templ[i] == ' ') out += "  ";
  }
  // Blanks still owed (positive) or to be eaten (negative) so that the text
  // after a field keeps its column.
  long shift = 0;
  while (i < templ.size()) {
    char c = templ[i];
    if (c != '%') {
      // A value longer than its field has pushed the text to the right; blanks are dropped until
      // that is made up, while other characters are still copied.
      if (keep_columns && c == ' ' && shift < 0) {
        ++shift;
      } else {
        out += c;
      }
      ++i;
      continue;
    }
    std::size_t start = i + 1;
    std::size_t end = start;
    while (end < templ.size() && IsFieldChar(static_cast<unsigned char>(templ[end]))) ++end;
    std::string_view name = templ.substr(start, end - start);
    const NamePair* found = nullptr;
    if (!name.empty()) {
      std::string key = UpperLatin1(name);
      for (const NamePair& pair : metadata.Pairs()) {
        // Case is ignored, and the first pair of that name wins.
        if (UpperLatin1(pair.name) == key) {
          found = &pair;
          break;
        }
      }
    }
    if (!found) {
      // An unknown name stays in the text as written, and so does a lone '%', whose name is empty.
      out += '%';
      out += name;
    } else {
      out += found->value;
      if (keep_columns) {
        // The field's width includes its '%'. For "%ID", 3 wide, the value "7" gives 2 and two
        // blanks are added at once; "1234567" gives -4, and the next four blanks are dropped. A
        // negative rest carries over to later fields.
        shift += static_cast<long>(name.size() + 1) - static_cast<long>(found->value.size());
        if (shift > 0) {
          out.append(static_cast<std::size_t>(shift), ' ');
          shift = 0;
        }
      }
    }
    i = end;
  }
  return 0;
}
