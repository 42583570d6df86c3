/*
 * Records the horizontal extent of each column while a layout runs and answers which columns a
 * clip can meet. The map holds positions in the run vector, not pointers, so the vector may grow
 * while runs are added.
 */
#include "client/items/item_columns.h"

#include <algorithm>

#include "client/items/tree_item.h"

namespace {

// Lines of labelled products are drawn two pixels to either side.
constexpr int kLineReach = 3;

}  // namespace

void ColumnIndex::Clear() {
  runs_.clear();
  by_first_.clear();
  built_at_ = TreeItem::ListChanges();
}

// The stamp covers the whole index, so item lists must not change between runs: a later BeginRun
// marks the earlier ones current as well.
void ColumnIndex::BeginRun(TreeItem* first, TreeItem* end, std::size_t columns) {
  built_at_ = TreeItem::ListChanges();
  by_first_[first] = runs_.size();
  runs_.push_back(Run{first, end, {}});
  runs_.back().columns.reserve(columns);
}

void ColumnIndex::AddColumn(TreeItem* first, int count, int right) {
  if (runs_.empty() || first == nullptr) return;
  std::vector<Column>& columns = runs_.back().columns;
  Column column;
  column.first = first;
  column.count = count;
  int x = 0;
  int y = 0;
  first->TopAnchor(x, y);
  column.branch = x;
  const int left = first->geometry().Outer().left;
  // With the previous branch at 50 and reach 110, a column from 60 to 90 gets left 47, right 93
  // and reach 110.
  column.left = (columns.empty() ? left : std::min(left, columns.back().branch)) - kLineReach;
  column.right = std::max(right, x) + kLineReach;
  column.reach = columns.empty() ? column.right : std::max(column.right, columns.back().reach);
  columns.push_back(column);
}

void ColumnIndex::OffsetRuns(std::size_t from, int dx) {
  for (std::size_t i = from; i < runs_.size(); ++i) {
    for (Column& column : runs_[i].columns) {
      column.left += dx;
      column.right += dx;
      column.reach += dx;
      column.branch += dx;
    }
  }
}

// The pointer leads into runs_, so it holds only until the next Clear or BeginRun.
const ColumnIndex::Run* ColumnIndex::Find(const TreeItem* first) const {
  if (runs_.empty() || built_at_ != TreeItem::ListChanges()) return nullptr;
  auto found = by_first_.find(first);
  return found != by_first_.end() ? &runs_[found->second] : nullptr;
}

void ColumnIndex::VisibleColumns(const Run& run, int left, int right, std::size_t& begin, std::size_t& end) {
  const std::vector<Column>& columns = run.columns;
  begin = end = std::min<std::size_t>(1, columns.size());
  if (columns.size() <= 1) return;
  // reach grows from column to column, and so does left: the columns that
  // meet are one stretch.
  auto first = std::lower_bound(columns.begin() + 1, columns.end(), left,
                                [](const Column& column, int x) { return column.reach < x; });
  begin = static_cast<std::size_t>(first - columns.begin());
  end = begin;
  while (end < columns.size() && columns[end].left <= right) ++end;
}
