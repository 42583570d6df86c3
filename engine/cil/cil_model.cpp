/*
 * Keeps a product's versions in memory, each with its own text line and a sorted list of entry
 * lines, and beside them a list of value lines. Three cursors, current_version_, current_entry_
 * and current_value_, carry the state: the find and walk methods move them, and the getters and
 * setters work on the record under them, so a caller positions first and then asks or changes.
 * Lines are stored as text and split into a CilRecord when a field is wanted; a setter builds a
 * new record from the old fields, formats it, has it checked and then stores the whole line.
 * Moving to another version puts the entry cursor back to 0. Changes are announced through
 * StructureChanged, EntriesChanged and ValuesChanged.
 */
#include "engine/cil/cil_model.h"

#include <algorithm>
#include <charconv>

#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/strlist.h"
#include "engine/cil/cil_model_lines.h"

using namespace cil_lines;

namespace {

// Marks an ancestor that was not named or not found; as the largest size_t it cannot be an index
// into the version list.
constexpr size_t kNone = static_cast<size_t>(-1);

// A branch path ends in the name of the line it lies on, behind the last digit. "0dev" lies on
// "dev", and "0dev3fix", which NewDocumentVersion makes from version 3 of it, lies on "fix" and no
// longer on "dev".
bool LiesOnLine(std::string_view branch, std::string_view line) {
  // "w" takes in every branch, also the empty one, so this test has to come before the test for an
  // empty branch.
  if (line == "w") {
    return true;
  }
  // The empty branch is the one AddDocumentVersion gives for "w", so it lies on no other line.
  if (branch.empty()) {
    return false;
  }
  const size_t digit = branch.find_last_of("0123456789");
  // A path without any digit only comes from a hand-edited file: the whole
  // path then counts as the line's name.
  std::string_view tail = digit == std::string_view::npos ? branch : branch.substr(digit + 1);
  // A branch that ends in a digit leaves an empty tail here, which equals no line name but the
  // empty one.
  return tail == line;
}

// The list a record was meant for, by its kind: the product list is the
// base file, every other list a product's or a work version's.
std::string ListWords(const std::string& file) {
  return (file == cil_BaseFileName() ? "the product list " : "the version list ") + file;
}

// A field a setter refused, named with the list the record was meant for.
template <typename ListName>
bool RefusedField(const std::string& fault, ListName&& list) {
  // The result is false in each case, so that Admitted can return the refusal directly; callers
  // that owe their own caller an int turn it into -1.
  msg_ReportF(MSG_ERROR, "Illegal record for %s: %s", ListWords(list()), fault);
  return false;
}

// A line a list may hold: every reader would take any other for damage
// once it is written, and no command could take it out again. The refusal
// names the list and, where a character is the cause, the field and it;
// `list` gives the list's name, worked out only for a refusal (a command
// adds thousands of records, each checked here).
template <typename ListName>
bool Admitted(std::string_view line, ListName&& list) {
  if (cil_RecordTaken(line)) return true;
  if (const std::string fault = cil_RecordFault(line); !fault.empty()) return RefusedField(fault, list);
  // Reached when the line is refused but no single field can be blamed: the whole line is shown
  // instead. A view has no terminating zero, so its length is passed along with it.
  msg_ReportF(MSG_ERROR, "Illegal record for %s: %.*s", ListWords(list()), static_cast<int>(line.size()),
              line.data());
  return false;
}

// Whether the entry's line is a document version of that id (its branch
// and number, as a look-up names it).
bool IsDocVersionOf(std::string_view line, std::string_view doc_version) {
  // The id is the branch followed directly by the number, both as they stand in the record: branch
  // "0dev" with number "3" answers to "0dev3".
  CilRecord record;
  record.Parse(line);
  return record.IsDocVersion() &&
         SameName(std::string(record.DocBranch()) + std::string(record.DocNumber()), doc_version);
}

}  // namespace

// Tests without changing anything, so a caller can ask before it touches the list and a refusal
// leaves the old state in place.
bool CilModel::AdmittedInCurrentList(std::string_view line) {
  return Admitted(line, [this] { return ListOfCurrentVersion(); });
}

// Gives the -1 that the setters return on failure, so that reporting and leaving are one
// statement.
int CilModel::RefusedInCurrentList(const std::string& fault) {
  RefusedField(fault, [this] { return ListOfCurrentVersion(); });
  return -1;
}

// A version's line stands in the product's own list, also a work
// version's, whose records are in a list of their own.
bool CilModel::VersionLineAdmitted(std::string_view line) {
  return Admitted(line, [this] { return ListOfValue(std::string()); });
}

int CilModel::RefusedVersionLine(const std::string& fault) {
  RefusedField(fault, [this] { return ListOfValue(std::string()); });
  return -1;
}

// The order of the entry lists. What stands before the first ';' counts, kind character included,
// so '$' lines come before '%' lines and those before '`' lines. The stem is compared before the
// extension: "$a.c" precedes "$a-b.c", though '-' is a smaller byte than '.'. That keeps the
// entries of one stem together, which MatchEntryAt relies on. Lines with the same name compare
// equal whatever follows the ';'.
int EntryCompare(std::string_view a, std::string_view b) {
  const size_t sa = a.find(';');
  const size_t sb = b.find(';');
  // A line without ';' has no name field to take out, so the two are compared whole, byte by byte.
  if (sa == std::string_view::npos || sb == std::string_view::npos) {
    return a.compare(b);
  }
  std::string_view stem_a, ext_a, stem_b, ext_b;
  SplitExtension(a.substr(0, sa), stem_a, ext_a);
  SplitExtension(b.substr(0, sb), stem_b, ext_b);
  const int by_stem = stem_a.compare(stem_b);
  return by_stem != 0 ? by_stem : ext_a.compare(ext_b);
}

CilModel::CilModel() = default;

// --- Split caches -------------------------------------------------------

const CilRecord& CilModel::VersionRecord() {
  // With no current version the getters work on a blank record instead of a stale one, and the
  // next real version is split afresh.
  if (!HasVersion()) {
    version_record_ = CilRecord();
    version_split_valid_ = false;
    return version_record_;
  }
  const std::string& line = versions_[current_version_].line;
  // The text itself is the cache key. Moving the cursor or rewriting the line needs no separate
  // invalidation, since a different text forces a new split, and an equal text gives the same
  // fields anyway.
  if (!version_split_valid_ || version_split_ != line) {
    version_record_.Parse(line);
    version_split_ = line;
    version_split_valid_ = true;
  }
  return version_record_;
}

const CilRecord& CilModel::EntryRecord() {
  if (!HasEntry()) {
    entry_record_ = CilRecord();
    entry_split_valid_ = false;
    return entry_record_;
  }
  // HasEntry is true only when the current version has entries, so Entries() cannot be null here.
  const std::string_view line = (*Entries())[current_entry_];
  if (!entry_split_valid_ || entry_split_ != line) {
    entry_record_.Parse(line);
    entry_split_ = line;
    entry_split_valid_ = true;
  }
  return entry_record_;
}

// The pointer leads into an element of versions_: adding or removing a version can move or destroy
// that element, so it must be fetched again afterwards.
EntryLines* CilModel::Entries() {
  return HasVersion() ? &versions_[current_version_].entries : nullptr;
}

const EntryLines* CilModel::Entries() const {
  return HasVersion() ? &versions_[current_version_].entries : nullptr;
}

// --- Version list -------------------------------------------------------

int CilModel::FirstVersion() {
  if (versions_.empty()) return -1;
  current_version_ = 0;
  current_entry_ = 0;
  return 0;
}

// At the end the cursor stays on the last version, unlike NextEntry, which steps past the end. A
// failed call therefore leaves a version current.
int CilModel::NextVersion() {
  if (!HasVersion() || current_version_ + 1 >= versions_.size()) return -1;
  ++current_version_;
  current_entry_ = 0;
  return 0;
}

int CilModel::PrevVersion() {
  if (!HasVersion() || current_version_ == 0) return -1;
  --current_version_;
  current_entry_ = 0;
  return 0;
}

int CilModel::LastVersion() {
  if (versions_.empty()) return -1;
  current_version_ = versions_.size() - 1;
  current_entry_ = 0;
  return 0;
}

// Splits each version's line in turn and takes the first match in list order. A miss leaves both
// cursors where they were, so the version that was current stays current.
int CilModel::FindVersion(std::string_view name) {
  CilRecord record;
  for (size_t i = 0; i < versions_.size(); ++i) {
    record.Parse(versions_[i].line);
    if (record.MatchesVersion(name)) {
      current_version_ = i;
      current_entry_ = 0;
      return 0;
    }
  }
  return -1;
}

// With several versions on one line the first in list order is found, so the place where
// AddVersion inserted them decides the answer.
int CilModel::FindLineVersion(std::string_view line) {
  CilRecord record;
  for (size_t i = 0; i < versions_.size(); ++i) {
    record.Parse(versions_[i].line);
    if (cil_SameName(record.VersionLine(), line)) {
      current_version_ = i;
      current_entry_ = 0;
      return 0;
    }
  }
  return -1;
}

// Inserts a version in front of its ancestor. An ancestor that is not found is no error: the
// version then goes to the head of the list, and with `copy` it still starts without entries.
int CilModel::AddVersion(std::string_view line, std::string_view ancestor, std::string_view name,
                         bool at_head, bool copy) {
  CilRecord record;
  if (std::string fault; record.SetVersion(line, ancestor, name, "", "", &fault) != 0) {
    return RefusedVersionLine(fault);
  }
  size_t ancestor_index = kNone;
  // The look-up is used for its side effect: on success it makes the ancestor the current version,
  // and its index is read from there.
  if (!ancestor.empty() && FindVersion(ancestor) == 0) {
    ancestor_index = current_version_;
  }
  Version version;
  version.line = record.Format();
  if (!VersionLineAdmitted(version.line)) return -1;
  // Copied while ancestor_index is still right, before the insertion shifts the list. Only views
  // are copied; the bytes stay in buffers that both lists hold, so this is cheap even for long
  // lists.
  if (copy && ancestor_index != kNone) {
    version.entries = versions_[ancestor_index].entries;
  }
  // Must come before the insertion below, which moves `version` away and leaves nothing to report.
  StructureChanged(version.line, &version);
  // In a list C, B, A with ancestor B at index 1 the new version D takes index 1, giving C, D, B,
  // A; with at_head it takes index 0.
  const size_t at = (at_head || ancestor_index == kNone) ? 0 : ancestor_index;
  versions_.insert(versions_.begin() + static_cast<std::ptrdiff_t>(at), std::move(version));
  current_version_ = at;
  current_entry_ = 0;
  return 0;
}

// Puts the version at the end of the list. The ancestor is written into the record but not looked
// up, so it need not be in the list, and no entries are taken from it.
int CilModel::AppendVersion(std::string_view line, std::string_view ancestor,
                            std::string_view name) {
  CilRecord record;
  if (std::string fault; record.SetVersion(line, ancestor, name, "", "", &fault) != 0)
    return RefusedVersionLine(fault);
  // Checked before the list grows, so that a refusal leaves no empty version behind.
  if (!VersionLineAdmitted(record.Format())) return -1;
  versions_.emplace_back();
  versions_.back().line = record.Format();
  StructureChanged(versions_.back().line, &versions_.back());
  current_version_ = versions_.size() - 1;
  current_entry_ = 0;
  return 0;
}

// Takes the text as it stands, without splitting or refusing it. The new version goes behind the
// current one and becomes current itself, so repeated calls build the list in calling order.
void CilModel::AppendVersionLine(std::string_view text) {
  const size_t at = HasVersion() ? current_version_ + 1 : versions_.size();
  // The insertion may move the stored lines before `text` is copied, so `text` must not be a view
  // into a line of this list.
  versions_.insert(versions_.begin() + static_cast<std::ptrdiff_t>(at), Version());
  versions_[at].line = std::string(text);
  StructureChanged(text, &versions_[at]);
  current_version_ = at;
  current_entry_ = 0;
}

void CilModel::RemoveVersion() {
  if (!HasVersion()) return;
  versions_.erase(versions_.begin() + static_cast<std::ptrdiff_t>(current_version_));
  StructureChanged("+");
  // The index now names the version that followed the removed one. If the last was removed it
  // steps back: with three versions and index 2 it becomes 1. In an emptied list it stays 0.
  if (current_version_ >= versions_.size() && current_version_ > 0) {
    --current_version_;
  }
  current_entry_ = 0;
}

// Hands the versions over to the caller with their entries, and AdoptVersion can take them back
// one at a time. The cursors go to 0, as no position in the old list means anything now.
std::vector<CilModel::Version> CilModel::DetachVersions() {
  std::vector<Version> out = std::move(versions_);
  // A vector that was moved from is valid but in no stated condition; clearing it makes it surely
  // empty.
  versions_.clear();
  StructureChanged("+");
  current_version_ = 0;
  current_entry_ = 0;
  return out;
}

// Places the version beside the current one, or at the end when none is current, and makes it
// current. Adopting several in a row with insert_before false therefore keeps their order.
void CilModel::AdoptVersion(Version version, bool insert_before) {
  size_t at = versions_.size();
  if (HasVersion()) {
    at = insert_before ? current_version_ : current_version_ + 1;
  }
  StructureChanged(version.line, &version);
  // The lines may have been changed outside the model since they left it.
  version.index.Reset();
  // The check InsertEntry makes for a single line, here for all of them, since these lines enter
  // the model without passing through it.
  for (std::string_view entry : version.entries) CheckStorable(entry, "$%`");
  versions_.insert(versions_.begin() + static_cast<std::ptrdiff_t>(at), std::move(version));
  current_version_ = at;
  current_entry_ = 0;
}

// These getters return strings of their own because the split record behind them is overwritten as
// soon as another version's line is split.
std::string CilModel::VersionLine() { return std::string(VersionRecord().VersionLine()); }
std::string CilModel::VersionAncestor() { return std::string(VersionRecord().VersionAncestor()); }
std::string CilModel::VersionName() { return std::string(VersionRecord().VersionName()); }
std::string CilModel::VersionAliases() { return std::string(VersionRecord().VersionAliases()); }
std::string CilModel::VersionText() const {
  return HasVersion() ? versions_[current_version_].line : std::string();
}
bool CilModel::IsWorkVersion() { return HasVersion() && VersionRecord().IsWorkVersion(); }
bool CilModel::HasNoLine() { return VersionRecord().VersionLine().empty(); }
bool CilModel::IsPrerelease() { return VersionRecord().FlagBit1() != 0; }
bool CilModel::IsArchive() { return VersionRecord().FlagBit2() != 0; }

// The way in which the setters below change a version's line: they pass line, ancestor, name,
// aliases and state, in this order, with one of them new. The line is stored after both checks
// have passed, so a refusal leaves the old one. VersionRecord notices the new text by itself.
int CilModel::ReplaceVersionLine(std::string_view f1, std::string_view f2, std::string_view f3,
                                 std::string_view f4, std::string_view f5) {
  if (!HasVersion()) return -1;
  CilRecord record;
  if (std::string fault; record.SetVersion(f1, f2, f3, f4, f5, &fault) != 0) return RefusedVersionLine(fault);
  if (!VersionLineAdmitted(record.Format())) return -1;
  versions_[current_version_].line = record.Format();
  StructureChanged(versions_[current_version_].line);
  return 0;
}

int CilModel::SetVersionLine(std::string_view line) {
  // A copy, not a reference to the cached record: its fields are handed on to calls during which
  // the cache may be split again. Without a current version the record is blank and
  // ReplaceVersionLine returns -1.
  const CilRecord r = VersionRecord();
  return ReplaceVersionLine(line, r.VersionAncestor(), r.VersionName(), r.VersionAliases(), r.VersionState());
}

int CilModel::SetAncestor(std::string_view name) {
  const CilRecord r = VersionRecord();
  return ReplaceVersionLine(r.VersionLine(), name, r.VersionName(), r.VersionAliases(), r.VersionState());
}

// Other versions that name this one as their ancestor are not rewritten here; they keep the old
// name in their records.
int CilModel::SetVersionName(std::string_view name) {
  const CilRecord r = VersionRecord();
  return ReplaceVersionLine(r.VersionLine(), r.VersionAncestor(), name, r.VersionAliases(), r.VersionState());
}

int CilModel::AddAlias(std::string_view alias) {
  const CilRecord r = VersionRecord();
  std::string aliases(r.VersionAliases());
  // The comma goes in only between items: "a,b" with "c" becomes "a,b,c", while an empty list
  // becomes plain "c". An alias already in the list is added a second time.
  if (!aliases.empty()) aliases += ',';
  aliases += alias;
  return ReplaceVersionLine(r.VersionLine(), r.VersionAncestor(), r.VersionName(), aliases, r.VersionState());
}

// Removes the first item equal to the alias, byte for byte. An alias that is not in the list
// counts as success, and the line is left untouched.
int CilModel::RemoveAlias(std::string_view alias) {
  const CilRecord r = VersionRecord();
  std::string_view list = r.VersionAliases();
  size_t start = 0;
  // The bound takes in start == size, so that the item behind a trailing comma is looked at too.
  // After the last item start becomes size + 1 and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    // For "a,b,c" without "b", start is 2 and end is 3: "a" from before the comma and ",c" from
    // the end on make "a,c". Without "a", start is 0 and the text behind its comma, "b,c", is
    // left.
    if (list.substr(start, end - start) == alias) {
      std::string rest;
      if (start > 0) {
        // Drop the comma before the item.
        rest = std::string(list.substr(0, start - 1)) + std::string(list.substr(end));
      } else {
        // The first item takes the comma after it.
        rest = end < list.size() ? std::string(list.substr(end + 1)) : std::string();
      }
      return ReplaceVersionLine(r.VersionLine(), r.VersionAncestor(), r.VersionName(), rest, r.VersionState());
    }
    start = end + 1;
  }
  return 0;
}

int CilModel::ClearAliases() {
  const CilRecord r = VersionRecord();
  return ReplaceVersionLine(r.VersionLine(), r.VersionAncestor(), r.VersionName(), "", r.VersionState());
}

// The flags are the record's fifth field, which VersionState reads back. The given text replaces
// that field whole, so flags to be kept must be in it.
int CilModel::SetVersionFlags(std::string_view flags) {
  const CilRecord r = VersionRecord();
  return ReplaceVersionLine(r.VersionLine(), r.VersionAncestor(), r.VersionName(), r.VersionAliases(), flags);
}

// --- Entries -------------------------------------------------------------

size_t CilModel::EntryCount() const {
  const auto* entries = Entries();
  return entries ? entries->size() : 0;
}

// Also false after a walk or search has run out, since both leave the cursor at EntryCount().
bool CilModel::HasEntry() const { return current_entry_ < EntryCount(); }

int CilModel::FirstEntry() {
  if (EntryCount() == 0) return -1;
  current_entry_ = 0;
  return 0;
}

// Past the last entry the cursor is parked at the count: with three entries it goes from 2 to 3,
// and the entry getters then give blank results until the cursor is placed again.
int CilModel::NextEntry() {
  if (!HasEntry() || current_entry_ + 1 >= EntryCount()) {
    current_entry_ = EntryCount();
    return -1;
  }
  ++current_entry_;
  return 0;
}

// From the parked position behind the last entry this fails as well, so a walk backwards cannot
// start from the end of a walk forwards.
int CilModel::PrevEntry() {
  if (!HasEntry() || current_entry_ == 0) return -1;
  --current_entry_;
  return 0;
}

// Whether entry i is what FindEntry looks for; see FindEntry for the rules.
// The result (0 found, -2 not unique) with the entry made current, or 1 when
// entry i does not decide the search.
int CilModel::MatchEntryAt(size_t i, std::string_view name, std::string_view doc_version, bool exact,
                           std::string_view stem, std::string_view ext) {
  const auto& entries = *Entries();
  const std::string_view line = entries[i];
  if (SameName(EntryField1(line), name)) {
    // The name fits but the version does not: the search goes on, as one document can have several
    // versions in the list under the same name.
    if (!doc_version.empty() && !IsDocVersionOf(line, doc_version)) return 1;
    current_entry_ = i;
    return 0;
  }
  // An exact search stops at the full name. Otherwise an entry with another stem has no bearing on
  // the answer.
  if (exact || !SameName(EntryStemOf(line), stem)) return 1;
  if (!ext.empty()) {
    std::string_view entry_stem, entry_ext;
    SplitExtension(EntryField1(line), entry_stem, entry_ext);
    if (line[0] == '$' && SameName(entry_ext, ext)) {
      current_entry_ = i;
      return 0;
    }
    return 1;
  }
  // A name without extension: unique only when no following entry shares
  // the stem (or one of them is named exactly so).
  const size_t count = entries.size();
  // Sorting by stem puts the rivals directly behind entry i. If entries 4 and 5 share the stem and
  // 6 does not, j stops at 6, the cursor lands on 5 and the result is -2. If only entry 4 has it,
  // j is 5, the cursor is 4 and the result is 0.
  size_t j = i + 1;
  for (; j < count; ++j) {
    const std::string_view next = entries[j];
    if (!SameName(EntryStemOf(next), stem)) break;
    // An entry named exactly as asked settles the matter, even if others with the same stem and an
    // extension came before it.
    if (SameName(EntryField1(next), name)) {
      current_entry_ = j;
      return 0;
    }
  }
  current_entry_ = j - 1;
  return j - 1 > i ? -2 : 0;
}

// Searches in two passes: first without regard to case, then for the exact spelling. The result is
// 0 with the entry current, -1 for none, or -2 for a stem several entries share.
int CilModel::FindEntry(std::string_view name, std::string_view doc_version, bool exact) {
  const int result = FindEntryFolded(name, doc_version, exact);
  // With "$Read.c" and "$read.c" both listed, a search for "read.c" can stop at the first, as 'R'
  // sorts before 'r'. Such a hit is not final; a hit spelled as asked is.
  if (result == -1 || (result == 0 && EntryField1((*Entries())[current_entry_]) == name)) return result;
  // Names that differ only in case are two records (merge cil may bring
  // both in): the one named as typed is meant, whichever sorts first.
  const size_t typed = FindNamedAsTyped(name, doc_version);
  // No entry is spelled as asked, so the first pass stands, both its result and the cursor it
  // left.
  if (typed == std::string_view::npos) return result;
  current_entry_ = typed;
  return 0;
}

// Called only after a search that found something, so a version with entries is current. It
// returns the position and leaves the cursor alone, because its caller may have to keep the
// earlier one.
size_t CilModel::FindNamedAsTyped(std::string_view name, std::string_view doc_version) {
  const auto& entries = *Entries();
  const auto fits = [&](size_t i) {
    return EntryField1(entries[i]) == name && (doc_version.empty() || IsDocVersionOf(entries[i], doc_version));
  };
  if (const EntryIndex* index = versions_[current_version_].index.Get()) {
    std::string_view stem, ext;
    SplitExtension(name, stem, ext);
    if (const std::optional<std::vector<size_t>> candidates = index->Candidates(entries, name, stem)) {
      for (size_t i : *candidates)
        if (fits(i)) return i;
      return std::string_view::npos;
    }
  }
  // The plain scan, for when there is no index or it cannot answer for this name. The quick test
  // on the raw line comes first and spares most lines the closer comparison.
  for (size_t i = 0; i < entries.size(); ++i)
    if (MayHaveFieldOf(entries[i], name) && fits(i)) return i;
  return std::string_view::npos;
}

int CilModel::FindEntryFolded(std::string_view name, std::string_view doc_version, bool exact) {
  auto* entries = Entries();
  if (!entries || entries->empty()) return -1;
  // For an exact search the stem stays the whole name and the extension stays empty, so nothing is
  // split off that could match more loosely.
  std::string_view stem = name, ext;
  if (!exact) SplitExtension(name, stem, ext);
  // Only entries whose stem or name equals the stem or the name can match:
  // with an index, those are all that is looked at.
  std::optional<std::vector<size_t>> candidates;
  if (const EntryIndex* index = versions_[current_version_].index.ForLookUp(*entries)) {
    // A document version is indexed by its stem also for an exact search.
    std::string_view name_stem, name_ext;
    SplitExtension(name, name_stem, name_ext);
    candidates = index->Candidates(*entries, name, name_stem);
  }
  if (candidates) {
    for (size_t i : *candidates) {
      // 1 means go on to the next candidate. Both 0 and -2 end the search, and MatchEntryAt has
      // already set the cursor for either.
      const int result = MatchEntryAt(i, name, doc_version, exact, stem, ext);
      if (result != 1) return result;
    }
  } else {
    for (size_t i = 0; i < entries->size(); ++i) {
      // Only a line whose name or stem is the name or stem looked for can
      // decide.
      const std::string_view line = (*entries)[i];
      // The filter may let too many lines through but must not drop one MatchEntryAt would accept,
      // or the scan and the index would give different answers.
      if (!MayHaveFieldOf(line, name) && (exact || !MayHaveFieldOf(line, stem))) continue;
      const int result = MatchEntryAt(i, name, doc_version, exact, stem, ext);
      if (result != 1) return result;
    }
  }
  // A miss leaves no entry current, so a caller that ignores the result does not go on to change
  // the entry it had before.
  current_entry_ = entries->size();
  return -1;
}

// Looks at '%' and '`' lines alone, so a document of the same name does not count, and it leaves
// the entry cursor where it is.
bool CilModel::HasProductEntry(std::string_view name) {
  const auto* entries = Entries();
  if (!entries) return false;
  if (const EntryIndex* index = versions_[current_version_].index.ForLookUp(*entries)) {
    return index->HasNamed("%`", name);
  }
  for (std::string_view line : *entries) {
    if (!line.empty() && (line[0] == '%' || line[0] == '`') && SameName(EntryField1(line), name)) return true;
  }
  return false;
}

std::string CilModel::EntryName() { return std::string(EntryRecord().EntryName()); }
std::string CilModel::EntryLocation() { return std::string(EntryRecord().ProductLocation()); }
std::string CilModel::EntryBranch() { return std::string(EntryRecord().DocBranch()); }
int CilModel::EntryNumber() { return ToInt(EntryRecord().DocNumber()); }
int CilModel::EntryFileNumber() { return ToInt(EntryRecord().DocFileNumber()); }
std::string CilModel::EntryStem() { return std::string(RecordStem(EntryRecord())); }
std::string CilModel::EntryExtension() {
  const CilRecord& r = EntryRecord();
  return r.IsDocVersion() ? r.Extension() : std::string();
}
std::string CilModel::EntryText() const {
  return HasEntry() ? std::string((*Entries())[current_entry_]) : std::string();
}
// The number goes through an int, so the id is written without leading zeros even if the record
// has them.
std::string CilModel::EntryVersionId() {
  const CilRecord& r = EntryRecord();
  return std::string(r.DocBranch()) + std::to_string(ToInt(r.DocNumber()));
}
// Gives "(product;version)name;branch" with the number directly behind: product P, version 1.0,
// document a.c, branch 0dev and number 3 give "(P;1.0)a.c;0dev3". For a record that is no document
// version the result is empty.
std::string CilModel::EntryIdentity() {
  if (!EntryRecord().IsDocVersion()) return {};
  // A release asks it of every document: one string, no string per piece.
  const std::string version = VersionName();
  const std::string product = ProductName();
  const CilRecord& r = EntryRecord();
  // A 32-bit int takes at most 11 characters, sign included, so the conversion cannot run out of
  // room and its error code need not be looked at.
  char number[16];
  const auto made = std::to_chars(number, number + sizeof number, ToInt(r.DocNumber()));
  std::string identity;
  // The 20 covers the four punctuation characters and up to 11 for the number, so the appends
  // below need no second allocation.
  identity.reserve(product.size() + version.size() + r.DocName().size() + r.DocBranch().size() + 20);
  identity.append("(").append(product).append(";").append(version).append(")");
  identity.append(r.DocName()).append(";").append(r.DocBranch()).append(number, made.ptr);
  return identity;
}
int CilModel::EntryKind() {
  // The kind is the line's first character: scans that ask it of every
  // entry need not split them.
  const std::string_view line = HasEntry() ? (*Entries())[current_entry_] : std::string_view();
  // With no current entry, or an empty line, the kind falls through to ENTRY_DOCUMENT; the answer
  // does not prove that there is an entry.
  const char kind = !line.empty() ? line[0] : '?';
  if (kind == '`') return ENTRY_PRODUCT_REFERENCE;
  if (kind == '%') return ENTRY_PRODUCT;
  return ENTRY_DOCUMENT;
}
bool CilModel::IsFlagged() { return EntryRecord().IsEntry() && EntryRecord().IsFlagged(); }
bool CilModel::IsReleasedEntry() { return !EntryRecord().DocReleaseMark().empty(); }
bool CilModel::EntryOnLine(std::string_view line) {
  return LiesOnLine(EntryRecord().DocBranch(), line);
}

// Needs a current version, which callers make sure of first. It returns the new position without
// moving the cursor, and an insertion at or before the cursor shifts what the cursor points to, so
// callers set current_entry_ from the result.
size_t CilModel::InsertEntry(std::string_view line, bool kept) {
  CheckStorable(line, "$%`");
  return PlaceEntry(line, kept);
}

// Lines read from a file skip the CheckStorable call but are put in sorted place like the others.
size_t CilModel::InsertReadLine(std::string_view line, bool kept) { return PlaceEntry(line, kept); }

size_t CilModel::PlaceEntry(std::string_view line, bool kept) {
  EntriesChanged();
  auto& entries = *Entries();
  // Files are read in sorted order, so the common case appends.
  size_t at = entries.size();
  // Only a strictly greater last line rules out appending, so a line with the same name as the
  // last goes behind it.
  if (!entries.empty() && EntryCompare(entries.back(), line) > 0) {
    // The first position whose line sorts after the new one: for names a, c, c, e a further c goes
    // to index 3. Equal names thus keep the order in which they came, as they do when appended.
    at = static_cast<size_t>(std::upper_bound(entries.begin(), entries.end(), line,
                                              [](std::string_view a, std::string_view b) {
                                                return EntryCompare(a, b) < 0;
                                              }) -
                             entries.begin());
  }
  entries.Place(at, line, kept);
  // The index keeps a view of the line as the list holds it.
  if (EntryIndex* index = versions_[current_version_].index.Get()) index->Add(entries[at]);
  return at;
}

int CilModel::AppendLine(std::string_view text) {
  if (!HasVersion()) return -1;
  // The length is the one thing tested before insertion; a line of exactly kMaxLine bytes passes.
  if (text.size() > CilRecord::kMaxLine) return RefusedInCurrentList(cil_TooLongFault(text));
  current_entry_ = InsertEntry(text);
  return 0;
}

// Afterwards the cursor is on the entry that followed, or on the new last one if the last was
// removed. A loop that removes while walking must therefore not call NextEntry after a removal.
void CilModel::RemoveEntry() {
  if (!HasEntry()) return;
  EntriesChanged();
  auto& entries = *Entries();
  // The index holds views of the lines, so the entry has to leave it while the list still has that
  // line.
  if (EntryIndex* index = versions_[current_version_].index.Get()) index->Remove(entries[current_entry_]);
  entries.Erase(current_entry_);
  if (current_entry_ >= entries.size() && current_entry_ > 0) --current_entry_;
}

void CilModel::ClearEntries() {
  EntriesChanged();
  if (auto* entries = Entries()) {
    // Clearing releases the buffers the lines lie in, so the index, whose views point into them,
    // has to go along with them.
    entries->Clear();
    versions_[current_version_].index.Reset();
  }
  current_entry_ = 0;
}

// All setters of an entry's fields end here. The cursor follows the record even if its new name
// gives it another place in the list.
int CilModel::ReplaceEntryLine(const std::string& line) {
  if (!HasEntry() || !AdmittedInCurrentList(line)) return -1;
  auto& entries = *Entries();
  const size_t at = current_entry_;
  // A line whose name is kept (a new file number, a release mark) sorts
  // where the old one stood: it takes the old one's place, and a walk that
  // changes every entry does not move the whole list for each. The
  // condition is where the sorted list's insertion (PlaceEntry) would put
  // it once the old line is out.
  const bool stays = (at == 0 || EntryCompare(line, entries[at - 1]) >= 0) &&
                     (at + 1 == entries.size() || EntryCompare(line, entries[at + 1]) < 0);
  // Among names b, d, f, turning d into c keeps index 1, while turning it into g does not and
  // takes the slower way. A name equal to the next one also moves, since insertion puts a line
  // behind its equals.
  if (!stays) {
    // The removal shifts the list and may change the cursor, so neither `at` nor the old cursor is
    // right any longer; the position InsertEntry returns replaces them.
    RemoveEntry();
    current_entry_ = InsertEntry(line);
    return 0;
  }
  // InsertEntry makes this check on the other path; here the line goes in without it, so it has to
  // be made separately.
  CheckStorable(line, "$%`");
  EntriesChanged();
  EntryIndex* index = versions_[current_version_].index.Get();
  // Taken out before the replacement and added after it, because the index must drop the old view
  // and then hold the one that points to the new copy.
  if (index) index->Remove(entries[at]);
  entries.Replace(at, line);
  if (index) index->Add(entries[at]);
  return 0;
}

// The record is built anew from the old fields with one exchanged. A document version has no
// location and gives -1.
int CilModel::SetEntryLocation(std::string_view location) {
  const CilRecord r = EntryRecord();
  if (!r.IsEntry()) return -1;
  CilRecord out;
  std::string fault;
  // The flag is read as a yes or no but written as a character, so it is turned back into '#'
  // here; otherwise the entry would lose it with any change.
  if (out.SetEntry(r.Kind(), r.ProductName(), location, r.ProductVersion(), r.IsFlagged() ? '#' : '\0', &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

int CilModel::SetEntryVersion(std::string_view text) {
  const CilRecord r = EntryRecord();
  if (!r.IsEntry()) return -1;
  CilRecord out;
  std::string fault;
  if (out.SetEntry(r.Kind(), r.ProductName(), r.ProductLocation(), text, r.IsFlagged() ? '#' : '\0', &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

// The kind is the first character of the line and so part of the sort key: the changed record
// usually moves to another place, and the cursor goes with it.
int CilModel::SetEntryKind(bool product_reference) {
  const CilRecord r = EntryRecord();
  if (!r.IsEntry()) return -1;
  CilRecord out;
  if (std::string fault; out.SetEntry(product_reference ? '`' : '%', r.ProductName(), r.ProductLocation(),
                                      r.ProductVersion(), r.IsFlagged() ? '#' : '\0', &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

int CilModel::SetFileNumber(int number) {
  // Zero or less means there is no number to set: this succeeds without a change, before the entry
  // is even looked at.
  if (number <= 0) return 0;
  const CilRecord r = EntryRecord();
  if (!r.IsDocVersion()) return -1;
  CilRecord out;
  if (std::string fault; out.SetDocVersion(r.DocName(), r.DocNumber(), r.DocBranch(), std::to_string(number),
                                           r.DocReleaseMark(), &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

// Number, branch and file number are carried over, so a changed mark leaves the name alone and the
// entry stays in its place.
int CilModel::SetEntryMark(std::string_view mark) {
  const CilRecord r = EntryRecord();
  if (!r.IsDocVersion()) return -1;
  CilRecord out;
  if (std::string fault; out.SetDocVersion(r.DocName(), r.DocNumber(), r.DocBranch(), r.DocFileNumber(), mark,
                                           &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

// Makes a '%' record, which EntryKind reports as ENTRY_PRODUCT. No search is made for one of the
// same name; the new one goes in behind it and becomes current.
int CilModel::AddDocumentRecord(std::string_view name, std::string_view location,
                                std::string_view third, bool flagged) {
  if (!HasVersion()) return -1;
  CilRecord out;
  std::string fault;
  if (out.SetEntry('%', name, location, third, flagged ? '#' : '\0', &fault) != 0)
    return RefusedInCurrentList(fault);
  if (!AdmittedInCurrentList(out.Format())) return -1;
  current_entry_ = InsertEntry(out.Format());
  return 0;
}

int CilModel::AddDocumentVersion(std::string_view name, std::string_view line) {
  if (!HasVersion()) return -1;
  // The digit in front lets LiesOnLine find the line's name again: for "dev" the branch is "0dev"
  // and the tail behind the 0 is "dev". "w" gets the empty branch.
  const std::string branch = line == "w" ? std::string() : "0" + std::string(line);
  CilRecord out;
  if (std::string fault;
      out.SetDocVersion(name, std::to_string(NextDocumentNumber(name, branch)), branch, "", "", &fault) != 0)
    return RefusedInCurrentList(fault);
  if (!AdmittedInCurrentList(out.Format())) return -1;
  current_entry_ = InsertEntry(out.Format());
  return 0;
}

// Takes the line of the current version; without one AddDocumentVersion returns -1.
int CilModel::AddDocumentVersionOnLine(std::string_view name) {
  return AddDocumentVersion(name, VersionLine());
}

// Replaces the current entry by its successor instead of adding one beside it. The successor
// starts without file number and release mark, as those belonged to the old version.
int CilModel::NewDocumentVersion(std::string_view line) {
  const CilRecord r = EntryRecord();
  if (!r.IsDocVersion()) return -1;
  std::string branch(r.DocBranch());
  std::string number;
  // Going to another line opens a branch at the version left behind: branch "0dev", number 3 and
  // line "fix" give branch "0dev3fix" with number 1. On the same line the branch stays and the
  // number moves on.
  if (!LiesOnLine(branch, line)) {
    branch += std::string(r.DocNumber()) + std::string(line);
    number = "1";
  } else {
    number = std::to_string(NextDocumentNumber(r.DocName(), branch));
  }
  CilRecord out;
  if (std::string fault; out.SetDocVersion(r.DocName(), number, branch, "", "", &fault) != 0)
    return RefusedInCurrentList(fault);
  return ReplaceEntryLine(out.Format());
}

int CilModel::NewDocumentVersionOnLine() { return NewDocumentVersion(VersionLine()); }

// --- Value lines ----------------------------------------------------------

int CilModel::FindValue(std::string_view name) {
  // The search covers the values of all files and takes the first of that name; a miss leaves the
  // cursor alone.
  CilRecord record;
  for (size_t i = 0; i < values_.size(); ++i) {
    record.Parse(values_[i].line);
    if (cil_SameName(record.ValueName(), name)) {
      current_value_ = i;
      return 0;
    }
  }
  return -1;
}

int CilModel::FirstValue() {
  current_value_ = 0;
  return values_.empty() ? -1 : 0;
}

int CilModel::NextValue() {
  // As with entries, the cursor is parked behind the last value, where the getters return empty
  // strings.
  if (current_value_ + 1 >= values_.size()) {
    current_value_ = values_.size();
    return -1;
  }
  ++current_value_;
  return 0;
}

std::string CilModel::ValueName() {
  if (current_value_ >= values_.size()) return {};
  CilRecord record;
  record.Parse(values_[current_value_].line);
  return std::string(record.ValueName());
}

std::string CilModel::ValueText() {
  if (current_value_ >= values_.size()) return {};
  CilRecord record;
  record.Parse(values_[current_value_].line);
  return std::string(record.Value());
}

std::string CilModel::ValueLine() const {
  return current_value_ < values_.size() ? values_[current_value_].line : std::string();
}

// Applies the path to the current value and stores the outcome as its new text, so a second call
// continues from where the first one led. The name is kept, and a refusal leaves the old line.
int CilModel::NavigateValue(std::string_view path) {
  if (current_value_ >= values_.size()) return -1;
  CilRecord record;
  record.Parse(values_[current_value_].line);
  // A refusal names the list this value came from, which need not be that of the current version.
  auto list = [this] { return ListOfValue(values_[current_value_].file); };
  CilRecord changed;
  std::string fault;
  // The path's bytes as they stand: a character outside Latin-1 stays in
  // its internal form, whatever its code bytes are.
  if (changed.SetValue(record.ValueName(), PathList::Navigated(record.Value(), path), &fault) != 0)
    return RefusedField(fault, list), -1;
  if (!Admitted(changed.Format(), list)) return -1;
  values_[current_value_].line = changed.Format();
  ValuesChanged(values_[current_value_].file);
  CheckStorable(values_[current_value_].line, "/");
  return 0;
}

// Appends without looking for a value of the same name. As FindValue takes the first match, an
// older one stays the one found by name.
int CilModel::AddValue(std::string_view name, std::string_view value) {
  auto list = [this] { return ListOfValue(FileOfCurrentVersion()); };
  CilRecord record;
  std::string fault;
  if (record.SetValue(name, value, &fault) != 0) return RefusedField(fault, list), -1;
  if (!Admitted(record.Format(), list)) return -1;
  // A new value belongs to the file of the version it is added to.
  values_.push_back(Value{record.Format(), FileOfCurrentVersion()});
  ValuesChanged(values_.back().file);
  CheckStorable(values_.back().line, "/");
  current_value_ = values_.size() - 1;
  return 0;
}

void CilModel::RemoveValue() {
  if (current_value_ >= values_.size()) return;
  // Must come before the erase, which destroys the file name passed here. The cursor keeps its
  // index and so stands on the next value, or behind the end if the last was removed.
  ValuesChanged(values_[current_value_].file);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(current_value_));
}

// --- Product record -------------------------------------------------------

int CilModel::SetProductRecord(std::string_view name, std::string_view location) {
  // The product's own record lives in product_, apart from the version list. It gets no version
  // text and no flag, and the setter's result goes back to the caller without a message from here.
  return product_.SetEntry('%', name, location, "", '\0');
}
