#include "engine/cil/cil_entry_lines.h"

#include <algorithm>
#include <cstring>

#include "base/db/cil_record.h"

namespace {

// Room for a command's few new lines without a block per line.
constexpr size_t kBlockBytes = 4096;

}  // namespace

EntryLines& EntryLines::operator=(const EntryLines& other) {
  if (this != &other) {
    lines_ = other.lines_;
    runs_ = other.runs_;
    over_long_ = other.over_long_;
    held_ = other.held_;
    block_.reset();
    block_used_ = block_size_ = 0;
  }
  return *this;
}

void EntryLines::Hold(const std::shared_ptr<const char[]>& buffer) {
  if (buffer && std::find(held_.begin(), held_.end(), buffer) == held_.end()) held_.push_back(buffer);
}

void EntryLines::Place(size_t at, std::string_view line, bool kept) {
  const std::string_view view = kept ? line : Copy(line);
  if (at == lines_.size()) {
    // Lines read from a file come in order: each extends the last run.
    Run* last = runs_.empty() ? nullptr : &runs_.back();
    if (last && last->data + last->bytes == view.data()) {
      last->bytes += view.size() + 2;
      ++last->lines;
    } else {
      runs_.push_back(Run{view.data(), view.size() + 2, 1});
    }
    lines_.push_back(view);
  } else {
    RunsInsert(at, view);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), view);
  }
  if (view.size() > CilRecord::kMaxLine) ++over_long_;
}

void EntryLines::Erase(size_t at) {
  if (lines_[at].size() > CilRecord::kMaxLine) --over_long_;
  RunsErase(at);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

void EntryLines::Replace(size_t at, std::string_view line) {
  if (lines_[at].size() > CilRecord::kMaxLine) --over_long_;
  const std::string_view view = Copy(line);
  RunsReplace(at, view);
  lines_[at] = view;
  if (view.size() > CilRecord::kMaxLine) ++over_long_;
}

void EntryLines::Clear() {
  lines_.clear();
  runs_.clear();
  over_long_ = 0;
  held_.clear();
  block_.reset();
  block_used_ = block_size_ = 0;
}

std::string_view EntryLines::Copy(std::string_view line) {
  const size_t need = line.size() + 2;
  // Only this list writes into its block (a copy starts its own), so the
  // bytes behind block_used_ are nobody's.
  if (!block_ || block_size_ - block_used_ < need) {
    block_size_ = std::max(kBlockBytes, need);
    block_.reset(new char[block_size_]);
    block_used_ = 0;
    held_.push_back(block_);
  }
  char* at = block_.get() + block_used_;
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = '\r';
  at[line.size() + 1] = '\n';
  block_used_ += need;
  return std::string_view(at, line.size());
}

// A change lands near one end of the list more often than in the middle
// (a file is read in order; names are often added in order), so the runs
// are counted from the nearer end.
void EntryLines::Locate(size_t at, size_t& run, size_t& within) const {
  if (at < lines_.size() / 2) {
    size_t start = 0;
    for (run = 0; start + runs_[run].lines <= at; ++run) start += runs_[run].lines;
    within = at - start;
  } else {
    size_t start = lines_.size();
    run = runs_.size();
    do {
      --run;
      start -= runs_[run].lines;
    } while (start > at);
    within = at - start;
  }
}

// Called before the line enters lines_: lines_[at] is still the line the
// new one goes in front of.
void EntryLines::RunsInsert(size_t at, std::string_view view) {
  const Run piece{view.data(), view.size() + 2, 1};
  // The runs on either side of the new line: `left` ends before it and
  // `left + 1` starts after it (either may be missing).
  size_t left;
  if (at == lines_.size()) {
    left = runs_.size();  // after the last run, if any
  } else {
    size_t run = 0;
    size_t within = 0;
    Locate(at, run, within);
    if (within > 0) {
      // Split the run before line `at`.
      Run& whole = runs_[run];
      const size_t offset = static_cast<size_t>(lines_[at].data() - whole.data);
      const Run tail{lines_[at].data(), whole.bytes - offset, whole.lines - within};
      whole.bytes = offset;
      whole.lines = within;
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1), tail);
      left = run + 1;
    } else {
      left = run;
    }
  }
  // Now runs_[left - 1] (if left > 0) ends before the line and runs_[left]
  // (if left < size) starts after it.
  if (left > 0) {
    Run& before = runs_[left - 1];
    if (before.data + before.bytes == piece.data) {
      before.bytes += piece.bytes;
      ++before.lines;
      if (left < runs_.size()) JoinIfAdjacent(left - 1);
      return;
    }
  }
  if (left < runs_.size()) {
    Run& after = runs_[left];
    if (piece.data + piece.bytes == after.data) {
      after.data = piece.data;
      after.bytes += piece.bytes;
      ++after.lines;
      return;
    }
  }
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(left), piece);
}

void EntryLines::RunsErase(size_t at) {
  size_t run = 0;
  size_t within = 0;
  Locate(at, run, within);
  Run& whole = runs_[run];
  const std::string_view line = lines_[at];
  const size_t bytes = line.size() + 2;
  if (whole.lines == 1) {
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(run));
    if (run > 0 && run < runs_.size()) JoinIfAdjacent(run - 1);
  } else if (within == 0) {
    whole.data += bytes;
    whole.bytes -= bytes;
    --whole.lines;
  } else if (within + 1 == whole.lines) {
    whole.bytes -= bytes;
    --whole.lines;
  } else {
    const size_t offset = static_cast<size_t>(line.data() - whole.data);
    const Run tail{line.data() + bytes, whole.bytes - offset - bytes, whole.lines - within - 1};
    whole.bytes = offset;
    whole.lines = within;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1), tail);
  }
}

// Called while lines_[at] is still the line that goes.
void EntryLines::RunsReplace(size_t at, std::string_view view) {
  size_t run = 0;
  size_t within = 0;
  Locate(at, run, within);
  const Run whole = runs_[run];
  const std::string_view old = lines_[at];
  const size_t offset = static_cast<size_t>(old.data() - whole.data);
  const size_t old_bytes = old.size() + 2;
  // The run's lines before the old one, the new line, and the run's lines
  // after it stand where the run stood; empty parts go, and parts that lie
  // back to back are one run.
  Run parts[3];
  size_t count = 0;
  const auto add = [&](const Run& part) {
    if (part.lines == 0) return;
    if (count > 0 && parts[count - 1].data + parts[count - 1].bytes == part.data) {
      parts[count - 1].bytes += part.bytes;
      parts[count - 1].lines += part.lines;
    } else {
      parts[count++] = part;
    }
  };
  add(Run{whole.data, offset, within});
  add(Run{view.data(), view.size() + 2, 1});
  add(Run{old.data() + old_bytes, whole.bytes - offset - old_bytes, whole.lines - within - 1});
  runs_[run] = parts[0];
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1), parts + 1, parts + count);
  // The new line is a copy made last, so it often follows the copy made
  // for the line before it, which ends the run in front.
  const size_t last = run + count - 1;
  if (last + 1 < runs_.size()) JoinIfAdjacent(last);
  if (run > 0) JoinIfAdjacent(run - 1);
}

void EntryLines::JoinIfAdjacent(size_t first) {
  Run& a = runs_[first];
  const Run& b = runs_[first + 1];
  if (a.data + a.bytes != b.data) return;
  a.bytes += b.bytes;
  a.lines += b.lines;
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first + 1));
}
