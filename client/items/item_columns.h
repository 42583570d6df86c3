// ColumnIndex: where a layout put runs of items as columns, so that a paint
// finds the columns that meet its clip by a binary search instead of
// walking every item of a product of thousands of documents.
//
// Life of an index: the view's layout clears it, adds each run as it
// places it (BeginRun, then AddColumn for each column, left to right) and
// shifts the runs of a subtree it moves afterwards (OffsetRuns); paints
// then read it. It holds items, not owning them: it answers runs only while
// no list of items anywhere changed since it was built
// (TreeItem::ListChanges), so a tree changed without a new layout is
// painted by the full walk and never through a freed item.
//
// Only runs whose items have no lists below them belong in it (the
// product view's documents and childless products): a paint of a run
// paints just its items and their connection lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TreeItem;

class ColumnIndex {
 public:
  struct Column {
    TreeItem* first = nullptr;
    int count = 0;
    // What the column's items and its connection line cover across: from
    // the previous column's branch to the right of its widest item. reach
    // is the largest right of this and every column before it.
    int left = 0;
    int right = 0;
    int reach = 0;
    // Where its line leaves the bar (the first item's top anchor).
    int branch = 0;
  };
  struct Run {
    TreeItem* first = nullptr;
    TreeItem* end = nullptr;
    std::vector<Column> columns;
  };

  void Clear();
  // A run from first up to end (the item after it, none at the list's end),
  // with room made for the columns it will have when the caller knows.
  void BeginRun(TreeItem* first, TreeItem* end, std::size_t columns = 0);
  // The next column of the run begun last: count items from first, and
  // the right of its widest item.
  void AddColumn(TreeItem* first, int count, int right);
  std::size_t RunCount() const { return runs_.size(); }
  // 1 when the run added at `index` (the RunCount before it began) starts
  // at the item and goes to the end of its list.
  int RunsWhole(std::size_t index, const TreeItem* first) const {
    return index < runs_.size() && runs_[index].first == first && runs_[index].end == nullptr ? 1 : 0;
  }
  // Moves the runs added since `from` (a RunCount) by dx.
  void OffsetRuns(std::size_t from, int dx);
  // The run that starts at the item, or none (also when the index is stale).
  const Run* Find(const TreeItem* first) const;
  // Columns of the run that may meet the clip's x range [left, right]:
  // [begin, end) over run.columns, column 0 left out (its line from the
  // parent may cross any clip; the paint always looks at it).
  static void VisibleColumns(const Run& run, int left, int right, std::size_t& begin, std::size_t& end);

 private:
  std::vector<Run> runs_;
  std::unordered_map<const TreeItem*, std::size_t> by_first_;
  std::uint64_t built_at_ = 0;
};
