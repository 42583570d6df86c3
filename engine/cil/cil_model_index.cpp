#include "engine/cil/cil_model_index.h"

#include <algorithm>

#include "engine/cil/cil_model.h"
#include "base/text/cstr.h"
#include "engine/cil/cil_model_lines.h"

using namespace cil_lines;

namespace {

// Lines without a class of their own ('%', '`' and anything else) are looked
// up by their name; document versions by their stem.
char KindClass(std::string_view line) { return line.empty() ? '?' : line[0]; }

// Built in place: an index of a large version makes one for every line.
void NumberKey(std::string_view name, std::string_view branch, std::string& key) {
  key.assign(name);
  key += '\n';
  key.append(branch);
  cstr_ToLower(key);
}

std::string_view KeyText(std::string_view line) {
  return KindClass(line) == '$' ? EntryStemOf(line) : EntryField1(line);
}

// The key of a document version's name and branch path and its number;
// false for other lines.
// The fields are those CilRecord gives a document version line, read in
// place: "$name;number-branch-..." (without ';' all of it is the name).
bool NumberOf(std::string_view line, std::string& key, int& number) {
  if (line.empty() || line[0] != '$') return false;
  std::string_view name = line.substr(1);
  std::string_view digits;
  std::string_view branch;
  const size_t semicolon = name.find(';');
  if (semicolon != std::string_view::npos) {
    const std::string_view rest = name.substr(semicolon + 1);
    name = name.substr(0, semicolon);
    const size_t dash = rest.find('-');
    digits = rest.substr(0, dash);
    if (dash != std::string_view::npos) {
      branch = rest.substr(dash + 1);
      branch = branch.substr(0, branch.find('-'));
    }
  }
  NumberKey(name, branch, key);
  number = ToInt(digits);
  return true;
}

}  // namespace

EntryIndex::EntryIndex(const EntryLines& lines) {
  keys_.reserve(lines.size());
  numbers_.reserve(lines.size());
  for (std::string_view line : lines) Add(line);
}

void EntryIndex::Add(std::string_view line) {
  const std::string_view exact = KeyText(line);
  std::vector<Spelling>& spellings = keys_[Folded(exact)];
  const char kind = KindClass(line);
  auto found = std::find_if(spellings.begin(), spellings.end(),
                            [&](const Spelling& s) { return s.kind == kind && s.exact == exact; });
  if (found == spellings.end()) {
    spellings.push_back(Spelling{kind, std::string(exact), 1});
  } else {
    ++found->count;
  }
  std::string number_key;
  int number = 0;
  if (NumberOf(line, number_key, number)) numbers_[number_key].push_back(number);
}

void EntryIndex::Remove(std::string_view line) {
  const std::string_view exact = KeyText(line);
  const auto key = keys_.find(Folded(exact));
  if (key != keys_.end()) {
    std::vector<Spelling>& spellings = key->second;
    const char kind = KindClass(line);
    auto found = std::find_if(spellings.begin(), spellings.end(),
                              [&](const Spelling& s) { return s.kind == kind && s.exact == exact; });
    if (found != spellings.end() && --found->count == 0) spellings.erase(found);
    if (spellings.empty()) keys_.erase(key);
  }
  std::string number_key;
  int number = 0;
  if (!NumberOf(line, number_key, number)) return;
  const auto numbers = numbers_.find(number_key);
  if (numbers == numbers_.end()) return;
  const auto at = std::find(numbers->second.begin(), numbers->second.end(), number);
  if (at != numbers->second.end()) numbers->second.erase(at);
  if (numbers->second.empty()) numbers_.erase(numbers);
}

std::optional<std::vector<size_t>> EntryIndex::Candidates(const EntryLines& lines,
                                                          std::string_view name,
                                                          std::string_view stem) const {
  std::vector<size_t> positions;
  size_t expected = 0;
  const auto less = [](std::string_view line, std::string_view probe) {
    return EntryCompare(line, probe) < 0;
  };
  const std::string keys[2] = {Folded(stem), Folded(name)};
  for (int k = 0; k < (keys[0] == keys[1] ? 1 : 2); ++k) {
    const auto found = keys_.find(keys[k]);
    if (found == keys_.end()) continue;
    for (const Spelling& spelling : found->second) {
      expected += spelling.count;
      // The lines of one stem (document versions) or of one name (other
      // entries) stand together in the sorted lines: the first is found by
      // the order itself. A probe "$stem.;" sorts before every extension
      // of the stem, "%name" before every line of the name.
      const bool document = spelling.kind == '$';
      const std::string probe =
          document ? "$" + spelling.exact + ".;" : std::string(1, spelling.kind) + spelling.exact;
      size_t at = static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), probe, less) -
                                      lines.begin());
      for (; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        if (document) {
          if (KindClass(line) != '$' || EntryStemOf(line) != spelling.exact) break;
          positions.push_back(at);
        } else {
          if (line.compare(0, probe.size(), probe) != 0) break;
          if (KindClass(line) == spelling.kind && EntryField1(line) == spelling.exact) positions.push_back(at);
        }
      }
    }
  }
  if (positions.size() != expected) return std::nullopt;
  std::sort(positions.begin(), positions.end());
  return positions;
}

bool EntryIndex::HasNamed(std::string_view kinds, std::string_view name) const {
  const auto found = keys_.find(Folded(name));
  if (found == keys_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](const Spelling& s) {
    return s.kind != '$' && kinds.find(s.kind) != std::string_view::npos;
  });
}

int EntryIndex::HighestNumber(std::string_view name, std::string_view branch) const {
  std::string key;
  NumberKey(name, branch, key);
  const auto found = numbers_.find(key);
  if (found == numbers_.end() || found->second.empty()) return 0;
  return std::max(0, *std::max_element(found->second.begin(), found->second.end()));
}

EntryIndex* EntryIndexSlot::ForLookUp(const EntryLines& lines) {
  if (!index_ && ++scans_ >= 2) index_ = std::make_unique<EntryIndex>(lines);
  return index_.get();
}
