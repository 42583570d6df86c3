/*
 * Decides byte by byte which names are allowed and turns a refusal into an error report. The two
 * validators are silent and answer 1 for a good name, while cmd_CheckName picks the validator for
 * the kind, reports, and answers 0 for a good name, so zero means opposite things. No state is
 * kept between calls.
 */
#include "engine/name_rules.h"

#include "base/text/message.h"

namespace {

// Taking unsigned char puts bytes from 128 up above these ranges, whatever the sign of plain char.
bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

int cmd_IsValidVersionName(std::string_view name, bool extended) {
  if (name.empty()) {
    return extended ? 0 : 1;
  }
  // With extended the loop below would pass both names, since it allows '.'; "1.2" still gets
  // through.
  if (IsDotName(name)) {
    return 0;
  }
  for (unsigned char c : name) {
    if (IsAsciiLetter(c)) {
      continue;
    }
    if (extended && (IsDigit(c) || c == '.' || c == '_')) {
      continue;
    }
    return 0;
  }
  return 1;
}

int cmd_IsValidProductName(std::string_view name, bool extended) {
  if (name.empty() || IsDotName(name)) {
    return 0;
  }
  for (unsigned char c : name) {
    if (IsAsciiLetter(c) || IsDigit(c) || c == '_') {
      continue;
    }
    if (extended && (c == '.' || c == '-')) {
      continue;
    }
    return 0;
  }
  return 1;
}

// Substitutes without checking: "a/b" comes back unchanged and still needs cmd_CheckName.
std::string cmd_LineOrDefault(std::string_view line) {
  return line.empty() ? std::string("w") : std::string(line);
}

int cmd_CheckName(const char* context, NameKind kind, std::string_view name, bool extended) {
  const std::string text(name);
  switch (kind) {
    case NameKind::kProduct:
      if (cmd_IsValidProductName(name, extended)) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal product name: %s", context, text);
      return -1;
    case NameKind::kDocument:
      if (cmd_IsValidProductName(name, extended)) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal document name: %s", context, text);
      return -1;
    case NameKind::kVersion:
      // The validator accepts an empty name when extended is false, so emptiness is refused
      // separately here.
      if (cmd_IsValidVersionName(name, extended) && !name.empty()) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal version name: %s", context, text);
      return -1;
    case NameKind::kAlias:
      // The caller's extended is ignored for aliases and releases: "r1.0" passes either way.
      if (cmd_IsValidVersionName(name, true)) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal alias name: %s", context, text);
      return -1;
    case NameKind::kRelease:
      if (cmd_IsValidVersionName(name, true)) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal release version: %s", context, text);
      return -1;
    case NameKind::kLine:
      // A work version's folder is its line's name and the product's; the
      // product's own store folder is "r" and the product's name, so a line
      // named r would keep its work list in the product's version list
      // file, and the first write to either would overwrite the other.
      if (name.size() == 1 && (name[0] == 'r' || name[0] == 'R')) {
        msg_ReportF(MSG_ERROR,
                    "%s: illegal name for line of development: %s (its work version's folder would be the "
                    "product's store folder)",
                    context, text);
        return -1;
      }
      // The narrow set whatever the caller passed: "dev2" fails on its digit, while an empty name
      // passes.
      if (cmd_IsValidVersionName(name, false)) return 0;
      msg_ReportF(MSG_ERROR, "%s: illegal name for line of development: %s", context,
                  text);
      return -1;
  }
  return -1;
}
