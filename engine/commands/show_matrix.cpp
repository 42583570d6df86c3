// show matrix <product>: a table of the product's records (rows, by name)
// against its versions (columns, newest first), each cell the version of
// that record in that version, "-" where the version lacks it.
#include <algorithm>

#include "base/db/cil_cursor.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/matrix_list.h"
#include "engine/cil/product_checks.h"

namespace {

constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kCellWidth = 6;
// A column is added while the header is at most this long before it.
constexpr std::size_t kLastColumnStart = 294;
constexpr std::size_t kLineLimit = 300;

// Attribute files of the documents are no rows of their own: names that
// match "*.oaf" in any case.
bool IsAttributeFile(std::string_view name) {
  return name.size() >= 4 && cstr_CompareNoCase(name.substr(name.size() - 4), ".oaf") == 0;
}

void Put(std::string& line, std::size_t at, std::string_view text) {
  if (at >= line.size()) return;
  line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
}

}  // namespace

int cmd_ShowMatrixHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  const int found = cmd_FindProduct(name, ArgumentOr(args, 0), cursor, true);
  if (found != 0) return found;

  std::string header(kNameWidth, ' ');
  MatrixList rows;
  std::size_t columns = 0;
  std::string cell;
  int more = 0;
  while (header.size() <= kLastColumnStart && (more = cursor.NextNamedVersion()) == 0) {
    const std::string_view name = cursor.Version().VersionName().substr(0, kCellWidth);
    header += name;
    header.append(kCellWidth - name.size(), ' ');
    // Columns are tagged by letters counted from "A".
    const char tag = static_cast<char>('A' + columns++);
    while ((more = cursor.NextEntry()) == 0) {
      const CilRecord& entry = cursor.Entry();
      if (entry.IsDocVersion() && IsAttributeFile(entry.EntryName())) continue;
      if (rows.Find(entry.EntryName()) != 0) rows.Add(std::string(entry.EntryName()));
      // The cell "/<tag><version text>", at most 8 characters.
      cell.assign(1, '/');
      cell += tag;
      cell += cursor.EntryVersion();
      if (cell.size() > 2 + kCellWidth) cell.resize(2 + kCellWidth);
      rows.AppendText(cell);
    }
    // A list that could not be read (reported) leaves the table short.
    if (more == -1) return -1;
  }
  if (more == -1) return -1;

  msg_Output(header);
  msg_Output("");
  const std::size_t width = std::min(header.size() + 4, kLineLimit);
  for (const MatrixList::Record& row : rows.Records()) {
    std::string line(width, ' ');
    Put(line, 0, row.name);
    for (std::size_t column = 0; column < columns; ++column) Put(line, kNameWidth + kCellWidth * column, "-");
    // Cells are written from the last to the first, so that of two cells
    // of one column the first shows.
    std::string_view cells = row.text;
    while (!cells.empty()) {
      const std::size_t slash = cells.rfind('/');
      const std::string_view cell = cells.substr(slash == std::string_view::npos ? 0 : slash + 1);
      cells = cells.substr(0, slash == std::string_view::npos ? 0 : slash);
      if (cell.empty()) continue;
      const std::size_t column = static_cast<unsigned char>(cell[0]) - static_cast<unsigned char>('A');
      if (column < columns) Put(line, kNameWidth + kCellWidth * column, cell.substr(1));
    }
    msg_Output(line);
  }
  return 0;
}
