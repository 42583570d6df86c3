#include "engine/cil/cil_model_index.h"

#include <algorithm>
#include <cstring>

#include "engine/cil/cil_model.h"
#include "base/text/latin1.h"
#include "engine/cil/cil_model_lines.h"

using namespace cil_lines;

namespace {

// Lines without a class of their own ('%', '`' and anything else) are looked
// up by their name; document versions by their stem.
char KindClass(std::string_view line) { return line.empty() ? '?' : line[0]; }

std::string_view KeyText(std::string_view line) {
  return KindClass(line) == '$' ? EntryStemOf(line) : EntryField1(line);
}

// The case fold of the store's names (cstr_ToLower) as a table: an index of
// a large version folds every name it holds.
struct LowerTable {
  unsigned char map[256];
  LowerTable() {
    for (int c = 0; c < 256; ++c) map[c] = latin1_Lower(static_cast<unsigned char>(c));
  }
};
const LowerTable kLower;

unsigned char Lower(char c) { return kLower.map[static_cast<unsigned char>(c)]; }

bool SameFolded(const char* a, size_t size, std::string_view b) {
  if (size != b.size()) return false;
  for (size_t i = 0; i < size; ++i) {
    if (a[i] != b[i] && Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool SameFolded(std::string_view a, std::string_view b) { return SameFolded(a.data(), a.size(), b); }

// The name, number and branch path of a document version line, read in
// place as CilRecord splits them: "$name;number-branch-..." (without ';'
// all of it is the name). False for other lines.
bool NumberOf(std::string_view line, std::string_view& name, int& number, std::string_view& branch) {
  if (line.empty() || line[0] != '$') return false;
  const CilSplit split = cil_SplitRecord('$', line.substr(1), 3);
  name = split.field[0];
  branch = split.field[2];
  number = ToInt(split.field[1]);
  return true;
}

}  // namespace

uint32_t EntryIndex::Hash(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ Lower(c)) * 16777619u;
  // The low bits pick the slot: mix the high ones in.
  hash ^= hash >> 16;
  hash *= 0x7feb352du;
  hash ^= hash >> 15;
  return hash;
}

EntryIndex::EntryIndex(const EntryLines& lines) {
  size_t size = 16;
  while (size * 3 < (lines.size() + 1) * 4) size *= 2;
  slots_.assign(size, Slot{});
  for (std::string_view line : lines) Add(line);
}

void EntryIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.count == 0) continue;
    size_t at = Home(slot.hash);
    while (slots_[at].count != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void EntryIndex::Add(std::string_view line) {
  const std::string_view exact = KeyText(line);
  const char kind = KindClass(line);
  const uint32_t hash = Hash(exact);
  size_t mask = slots_.size() - 1;
  size_t at = Home(hash);
  for (; slots_[at].count != 0; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.hash == hash && slot.kind == kind && slot.size == exact.size() &&
        std::memcmp(slot.exact, exact.data(), exact.size()) == 0) {
      ++slot.count;
      return;
    }
  }
  if ((used_ + 1) * 4 > slots_.size() * 3) {
    Grow();
    mask = slots_.size() - 1;
    for (at = Home(hash); slots_[at].count != 0; at = (at + 1) & mask) {
    }
  }
  slots_[at] = Slot{exact.data(), static_cast<uint32_t>(exact.size()), hash, 1, kind};
  ++used_;
}

void EntryIndex::Remove(std::string_view line) {
  const std::string_view exact = KeyText(line);
  const char kind = KindClass(line);
  const uint32_t hash = Hash(exact);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(hash); slots_[at].count != 0; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.hash == hash && slot.kind == kind && slot.size == exact.size() &&
        std::memcmp(slot.exact, exact.data(), exact.size()) == 0) {
      if (--slot.count == 0) Erase(at);
      return;
    }
  }
}

// Empties a slot without breaking a probe chain: each later slot of the
// chain whose home does not lie between the hole and itself moves into the
// hole, which moves on to where it stood.
void EntryIndex::Erase(size_t hole) {
  const size_t mask = slots_.size() - 1;
  for (size_t next = (hole + 1) & mask; slots_[next].count != 0; next = (next + 1) & mask) {
    const size_t home = Home(slots_[next].hash);
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot{};
  --used_;
}

template <class Each>
void EntryIndex::ForEachSpelling(std::string_view text, Each each) const {
  const uint32_t hash = Hash(text);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(hash); slots_[at].count != 0; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && SameFolded(slot.exact, slot.size, text)) each(slot);
  }
}

std::optional<std::vector<size_t>> EntryIndex::Candidates(const EntryLines& lines,
                                                          std::string_view name,
                                                          std::string_view stem) const {
  std::vector<size_t> positions;
  size_t expected = 0;
  const auto less = [](std::string_view line, std::string_view probe) {
    return EntryCompare(line, probe) < 0;
  };
  const std::string_view keys[2] = {stem, name};
  std::string probe;
  for (int k = 0; k < (SameFolded(stem, name) ? 1 : 2); ++k) {
    ForEachSpelling(keys[k], [&](const Slot& spelling) {
      expected += spelling.count;
      const std::string_view exact(spelling.exact, spelling.size);
      // The lines of one stem (document versions) or of one name (other
      // entries) stand together in the sorted lines: the first is found by
      // the order itself. A probe "$stem.;" sorts before every extension
      // of the stem, "%name" before every line of the name.
      const bool document = spelling.kind == '$';
      probe.assign(1, spelling.kind).append(exact);
      if (document) probe.append(".;");
      size_t at = static_cast<size_t>(
          std::lower_bound(lines.begin(), lines.end(), std::string_view(probe), less) - lines.begin());
      for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (document) {
          if (KindClass(line) != '$' || EntryStemOf(line) != exact) break;
          positions.push_back(at);
        } else {
          if (line.compare(0, probe.size(), probe) != 0) break;
          if (KindClass(line) == spelling.kind && EntryField1(line) == exact) positions.push_back(at);
        }
      }
    });
  }
  if (positions.size() != expected) return std::nullopt;
  std::sort(positions.begin(), positions.end());
  return positions;
}

bool EntryIndex::HasNamed(std::string_view kinds, std::string_view name) const {
  bool found = false;
  ForEachSpelling(name, [&](const Slot& spelling) {
    if (spelling.kind != '$' && kinds.find(spelling.kind) != std::string_view::npos) found = true;
  });
  return found;
}

std::optional<int> EntryIndex::HighestNumber(const EntryLines& lines, std::string_view name,
                                             std::string_view branch) const {
  // Every line of the name has the name's stem.
  std::string_view stem, ext;
  SplitExtension(name, stem, ext);
  const std::optional<std::vector<size_t>> positions = Candidates(lines, name, stem);
  if (!positions) return std::nullopt;
  int highest = 0;
  for (size_t at : *positions) {
    std::string_view line_name, line_branch;
    int number = 0;
    if (NumberOf(lines[at], line_name, number, line_branch) && SameFolded(line_name, name) &&
        SameFolded(line_branch, branch)) {
      highest = std::max(highest, number);
    }
  }
  return highest;
}

EntryIndex* EntryIndexSlot::ForLookUp(const EntryLines& lines) {
  if (!index_ && ++scans_ >= 2) index_ = std::make_unique<EntryIndex>(lines);
  return index_.get();
}
