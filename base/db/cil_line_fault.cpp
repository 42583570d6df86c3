#include "base/db/cil_line_fault.h"

#include "base/db/cil_grammar.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"

namespace {

std::string_view LineAt(std::string_view records, std::size_t at) {
  const std::string_view rest = records.substr(at);
  return cil_LineWithoutCr(rest.substr(0, rest.find('\n')));
}

// The start of the line before the one at `at` (which is not the first).
std::size_t LineBefore(std::string_view records, std::size_t at) {
  if (at < 2) return 0;
  const std::size_t end = records.rfind('\n', at - 2);
  return end == std::string_view::npos ? 0 : end + 1;
}

// Whether a version line (its text after the '+') is a work version's: a
// line of development and no own name.
bool OpensWorkVersion(std::string_view rest) {
  const CilSplit split = cil_SplitRecord('+', rest, 3);
  return split.count >= 2 && !split.field[0].empty() && split.field[2].empty();
}

// The number of the earlier line that holds the same record as the line
// at `at` (the records' first line being `first_line`), 0 when none does:
// among the version lines for a version line, among the records since the
// last version line for any other.
std::size_t EarlierCopy(std::string_view records, std::size_t at, std::string_view line, std::size_t first_line) {
  const bool version = line[0] == '+';
  std::size_t found = 0;
  for (std::size_t start = 0, number = first_line; start < at; ++number) {
    const std::size_t end = records.find('\n', start);
    const std::string_view earlier = cil_LineWithoutCr(records.substr(start, end - start));
    start = end + 1;
    const bool earlier_version = !earlier.empty() && earlier[0] == '+';
    if (earlier_version != version) {
      // Another version's records are no copies of this one's.
      if (earlier_version) found = 0;
      continue;
    }
    // Two lines the check takes alone and refuses together hold one record.
    CilListCheck pair;
    if (pair.Take(earlier) && !pair.Take(line)) found = number;
  }
  return found;
}

}  // namespace

std::string cil_RefusedLineFault(std::string_view records, std::size_t at, CilListKind list,
                                 std::size_t first_line) {
  const std::string_view line = LineAt(records, at);
  if (line.size() > CilRecord::kMaxLine)
    return "the line holds " + std::to_string(line.size()) + " characters, more than the " +
           std::to_string(CilRecord::kMaxLine) + " a reader takes";
  if (!cil_RecordTaken(line)) {
    std::string fault = cil_RecordFault(line);
    return fault.empty() ? "the line is no record a reader takes" : fault;
  }
  // A whole record alone: the list has no place for it.
  if (line[0] == '+' && list == CilListKind::kWorkList)
    return "a version line in a work version's own list, which holds that version's records alone";
  if (line[0] != '+' && list == CilListKind::kVersionList) {
    for (std::size_t start = at; start != 0;) {
      start = LineBefore(records, start);
      const std::string_view before = LineAt(records, start);
      if (before.empty() || before[0] != '+') continue;
      if (OpensWorkVersion(before.substr(1)))
        return "a record after a work version's line, whose records are in the work version's own list";
      break;
    }
  }
  if (const std::size_t copy = EarlierCopy(records, at, line, first_line); copy != 0)
    return "the list holds this record already, on line " + std::to_string(copy);
  return "the list holds this record already";
}
