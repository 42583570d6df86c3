#include "engine/cil_entry_lines.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for a command's few new lines without a block per line.
constexpr size_t kBlockBytes = 4096;

}  // namespace

EntryLines& EntryLines::operator=(const EntryLines& other) {
  if (this != &other) {
    lines_ = other.lines_;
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
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), view);
}

void EntryLines::Erase(size_t at) { lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at)); }

void EntryLines::Clear() {
  lines_.clear();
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
