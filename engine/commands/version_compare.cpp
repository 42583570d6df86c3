// Loading the entries of two versions and their junction, and the two-way
// and three-way comparisons of them.
#include <algorithm>
#include <memory>
#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/compare.h"
#include "engine/cil/product_checks.h"

// Finds which documents and products differ between two versions of a product, with their junction
// as reference or without it. cmd_LoadJunctionEntries fills one sorted list per version, in a
// single pass over the product if it can. cmd_CompareVersions then steps through the lists
// together and files names into sets, while cmd_DiffVersions makes a plain two-way comparison.
// Stepping works only because the lists are sorted by this same case-blind name order, so a list
// has to be sorted again after entries are added.
int CompareList::Compare(const CilRecord& a, const CilRecord& b) {
  return cstr_CompareNoCase(a.EntryName(), b.EntryName());
}

void CompareList::Sort() {
  // A version's entries are stored sorted by stem and extension, which is
  // nearly always the order of the whole names too: one pass confirms it.
  const auto before = [](const CilRecord& a, const CilRecord& b) { return Compare(a, b) < 0; };
  if (std::is_sorted(records_.begin(), records_.end(), before)) return;
  // Stable, so names that differ only in case keep their stored order.
  std::stable_sort(records_.begin(), records_.end(), before);
}

int cmd_LoadVersionEntries(CilCursor& cursor, CompareList& list) {
  int rc = 0;
  while ((rc = cursor.NextEntry()) == 0) list.Add(cursor.Entry());
  list.Sort();
  // -2 is the normal end of the entries. Another code means that reading broke off, and the list
  // then holds just what came before.
  return rc == -2 ? 0 : -1;
}

namespace {

std::string Str(std::string_view text) { return std::string(text); }

// State of the single pass: `j1` and `j2` are the names each chain waits to meet next, and the
// junction is known once they are the same.
struct JunctionWalk {
  std::string j1;
  std::string j2;
  std::string junction;
  bool known = false;
  bool loaded = false;
  // The junction is one of the two versions: 1 or 2, else 0.
  int given = 0;
};

// The step of the walk that follows both ancestor chains at once: versions
// come newest first, so a version's ancestor is normally met after it.
void FollowChains(JunctionWalk& walk, const CilRecord& version, std::string_view version1,
                  std::string_view version2) {
  // With C made from B, and C and B compared, meeting C turns `j1` from C into B. That equals
  // `j2`, so the junction is B and `given` is 2.
  if (version.MatchesVersion(walk.j1)) walk.j1 = Str(version.VersionAncestor());
  if (version.MatchesVersion(walk.j2)) walk.j2 = Str(version.VersionAncestor());
  // An empty name is a chain that has run out; two of those are not a meeting.
  if (walk.j1.empty() || !cil_SameName(walk.j1, walk.j2)) return;
  walk.known = true;
  walk.junction = walk.j1;
  if (cil_SameName(walk.j1, version1)) {
    walk.given = 1;
  } else if (cil_SameName(walk.j1, version2)) {
    walk.given = 2;
  }
  // A junction that is one of the two versions needs no reading of its own: its list is copied
  // after the pass.
  walk.loaded = walk.given != 0;
}

}  // namespace

// Pass a null `junction` to load just the two lists. A failure of cmd_FindProduct is returned with
// its own code, later ones as -1.
int cmd_LoadJunctionEntries(const char* context, std::string_view product, std::string_view version1,
                            std::string_view version2, CompareList& list1, CompareList& list2,
                            CompareList* junction) {
  CilCursor cursor;
  // Taken before the walk, so that a version missed because of a damaged list can be told from one
  // that does not exist.
  const unsigned long long unread = cil_DamagedLists();
  const int found = cmd_FindProduct(context, product, cursor, false);
  if (found != 0) return found;
  JunctionWalk walk;
  walk.j1 = Str(version1);
  walk.j2 = Str(version2);
  bool got1 = false;
  bool got2 = false;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord version = cursor.Version();
    // The chains are followed before the tests below, so `to_junction` already sees a junction
    // that this version has just settled.
    if (junction && !walk.known) FollowChains(walk, version, version1, version2);
    const bool to1 = !got1 && version.MatchesVersion(version1);
    const bool to2 = !got2 && version.MatchesVersion(version2);
    const bool to_junction =
        junction && walk.known && !walk.loaded && version.MatchesVersion(walk.junction);
    if (to1 || to2 || to_junction) {
      // Versions of one product are mostly of a size: the list of the last
      // one loaded tells how much room the next will take.
      CompareList entries;
      entries.Reserve(std::max(list1.Size(), list2.Size()));
      if (cmd_LoadVersionEntries(cursor, entries) != 0) return -1;
      // The junction's copy must be taken before `entries` is moved into one of the lists.
      if (to_junction) {
        *junction = entries;
        walk.loaded = true;
      }
      // Both arguments may match one version. `list2` then gets a copy first, since the move to
      // `list1` empties `entries`.
      if (to1 && to2) list2 = entries;
      if (to1) list1 = std::move(entries);
      else if (to2) list2 = std::move(entries);
      got1 = got1 || to1;
      got2 = got2 || to2;
    }
    // The pass stops as soon as everything wanted is loaded; while the junction is still open it
    // goes on to older versions.
    if (got1 && got2 && (!junction || walk.loaded)) break;
  }
  if (!got1 || !got2) {
    // A list the walk could not read has been reported: the version is
    // not unknown.
    if (cil_DamagedLists() == unread) {
      msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, Str(product),
                  Str(got1 ? version2 : version1));
    }
    return -1;
  }
  if (!junction) return 0;
  // Copied only now, because the junction may have been settled before that version's own list was
  // read.
  if (walk.given == 1) *junction = list1;
  if (walk.given == 2) *junction = list2;
  if (!walk.known) {
    // The single walk could not see the junction (an ancestor listed
    // before its descendant): the ancestor chains tell it.
    if (cmd_FindJunction(context, product, version1, version2, walk.junction) != 0) return -1;
    walk.known = true;
    if (cil_SameName(walk.junction, version1)) {
      *junction = list1;
      walk.loaded = true;
    } else if (cil_SameName(walk.junction, version2)) {
      *junction = list2;
      walk.loaded = true;
    }
  }
  // Here the junction is known but its entries were not picked up in the first pass, so the
  // product is read again from the start with a fresh cursor.
  if (!walk.loaded) {
    CilCursor again;
    if (cmd_FindProduct(context, product, again, false) == 0) {
      while (again.NextNamedVersion() == 0) {
        if (!again.Version().MatchesVersion(walk.junction)) continue;
        walk.loaded = cmd_LoadVersionEntries(again, *junction) == 0;
        break;
      }
    }
  }
  if (!walk.loaded) {
    msg_ReportF(MSG_ERROR, "%s: unable to find junction version: (%s;%s)", context, Str(product),
                walk.junction);
    return -1;
  }
  return 0;
}

namespace {

bool IsDocument(const CilRecord& entry) { return entry.IsDocVersion() != 0; }

// The text an entry is compared by: a document version's branch path and
// number, a product's version.
bool SameVersion(const CilRecord& a, const CilRecord& b) {
  // The numbers are compared as text, so "7" and "07" count as different here.
  if (IsDocument(a) && IsDocument(b)) {
    return cil_SameName(a.DocBranch(), b.DocBranch()) && a.DocNumber() == b.DocNumber();
  }
  return cil_SameName(a.ProductVersion(), b.ProductVersion()) != 0;
}

std::string VersionId(const CilRecord& entry) {
  return IsDocument(entry) ? Str(entry.DocBranch()) + Str(entry.DocNumber()) : Str(entry.ProductVersion());
}

// Reads the leading digits and stops at the first other character: "12a" gives 12, an empty text
// 0.
long Number(std::string_view text) {
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// `path` begins with the branch path and number of `from`: a document
// version made on a branch split off from that one.
bool Descends(const CilRecord& entry, const CilRecord& from) {
  const std::string prefix = VersionId(from);
  const std::string_view path = entry.DocBranch();
  return path.size() >= prefix.size() &&
         cstr_CompareNoCaseN(path, prefix, static_cast<int>(prefix.size())) == 0;
}

// Judged from the first entry's side: kChanged when the first is the one that moved on, kNone when
// there is nothing to take from it, kCandidate when neither side clearly follows the other.
enum class Verdict { kNone, kChanged, kCandidate };

// Two document versions are judged by their ids alone; the junction's entry `ej`, which may be
// null, decides in the other cases.
Verdict CompareBoth(const CilRecord& e1, const CilRecord& e2, const CilRecord* ej) {
  if (SameVersion(e1, e2)) return Verdict::kNone;
  if (IsDocument(e1) && IsDocument(e2)) {
    if (cil_SameName(e1.DocBranch(), e2.DocBranch())) {
      // On one branch the higher number is the later version: 5 against 3 is kChanged, 3 against 5
      // is kNone.
      return Number(e1.DocNumber()) > Number(e2.DocNumber()) ? Verdict::kChanged : Verdict::kNone;
    }
    if (Descends(e1, e2)) return Verdict::kChanged;
    if (Descends(e2, e1)) return Verdict::kNone;
    return Verdict::kCandidate;
  }
  // With no entry at the junction there is no telling which side moved, so differing versions are
  // a candidate.
  if (!ej) return Verdict::kCandidate;
  // The side that still equals the junction did not move. With 1.0 at the junction, 1.1 against
  // 1.0 is kChanged and 1.0 against 1.1 is kNone.
  if (SameVersion(e2, *ej)) return Verdict::kChanged;
  if (SameVersion(e1, *ej)) return Verdict::kNone;
  return Verdict::kCandidate;
}

// The conflict marks of one version's "vba.oaf".
class ConflictMarks {
 public:
  // 0 with or without marks; the failing step's error when the version
  // holds a "vba.oaf" that cannot be read.
  int Read(const char* context, std::string_view product, std::string_view version,
           const CompareList& entries) {
    const auto& records = entries.Records();
    const bool holds = std::any_of(records.begin(), records.end(), [](const CilRecord& entry) {
      return cstr_CompareNoCase(entry.EntryName(), "vba.oaf") == 0;
    });
    // Without the file `access_` stays null, and Resolved then answers false for each entry.
    if (!holds) return 0;
    const std::string identity = "(" + Str(product) + ";" + Str(version) + ")vba.oaf";
    document_ = doc_Open(identity);
    if (!document_) return -1;
    if (ManagedSource* managed = document_->source().AsManaged()) {
      if (managed->ResolveResult() != MANAGED_RESOLVED) return -1;
    }
    access_ = std::make_unique<AttributeFileAccess>();
    int rc = access_->OpenForDocument(context, document_.get(), 24);
    if (rc == 0) rc = access_->Read(false);
    // Dropped after a failed read, so that Resolved does not answer from marks that were not fully
    // read.
    if (rc != 0) access_.reset();
    return rc;
  }

  // A mark counts only for the version it names, or for any version if it is "*". Once the side
  // has moved to another version, an older mark no longer settles the conflict.
  bool Resolved(const CilRecord& side) {
    if (!access_) return false;
    const std::string stem = (IsDocument(side) ? "documents/" : "products/") + Str(side.EntryName());
    std::string marked;
    std::string resolved;
    if (access_->GetSingle(stem + "/conflict/version", &marked) != 0) return false;
    if (marked != VersionId(side) && marked != "*") return false;
    return access_->GetSingle(stem + "/conflict/resolved", &resolved) == 0 && resolved == "1";
  }

 private:
  // Declared before `access_` and so destroyed after it, as `access_` was opened with a pointer to
  // this document.
  std::unique_ptr<DocHandle> document_;
  std::unique_ptr<AttributeFileAccess> access_;
};

}  // namespace

std::string cmd_ConflictVersionId(const CilRecord& entry) { return VersionId(entry); }

namespace {

void Note(CompareSets& sets, const CilRecord& entry, CompareSet document_set) {
  // Relies on the order of CompareSet: the document sets count from 0, and the product sets follow
  // from kNewProducts in the same order.
  const int set = IsDocument(entry) ? document_set : document_set + kNewProducts;
  sets[static_cast<std::size_t>(set)].Add(entry.EntryName());
}

}  // namespace

// The sets tell what version1 did since the junction as seen from version2. `marks_of_version2`
// chooses whose "vba.oaf" says which conflicts are resolved.
int cmd_CompareVersions(const char* context, std::string_view product, std::string_view version1,
                        std::string_view version2, CompareSets& sets, bool marks_of_version2) {
  // Cleared ahead of the early returns, so equal versions or a failed load leave the sets empty
  // instead of holding an earlier result.
  for (TextSet& set : sets) set.Clear();
  if (cil_SameName(version1, version2)) return 0;
  CompareList list1;
  CompareList list2;
  CompareList junction;
  const int loaded = cmd_LoadJunctionEntries(context, product, version1, version2, list1, list2, &junction);
  if (loaded != 0) return loaded;
  ConflictMarks marks;
  const int read = marks_of_version2 ? marks.Read(context, product, version2, list2)
                                     : marks.Read(context, product, version1, list1);
  if (read != 0) return read;

  const auto& a = list1.Records();
  const auto& b = list2.Records();
  const auto& j = junction.Records();
  std::size_t i = 0, k = 0, n = 0;
  while (i < a.size() || k < b.size()) {
    // Negative: the name is only in version1; positive: only in version2; 0: in both. A list that
    // has run out leaves the rest to the other: A, C against B, C gives A alone, B alone, then C
    // in both.
    int order = 0;
    if (i == a.size()) {
      order = 1;
    } else if (k == b.size()) {
      order = -1;
    } else {
      order = CompareList::Compare(a[i], b[k]);
    }
    const CilRecord& current = order <= 0 ? a[i] : b[k];
    while (n < j.size() && CompareList::Compare(j[n], current) < 0) ++n;
    // Junction names below the current one are in neither version and are passed over unnoted. A
    // match is used up, so `n` only moves forward.
    const CilRecord* ej = nullptr;
    if (n < j.size() && CompareList::Compare(j[n], current) == 0) ej = &j[n++];

    // Absent at the junction, the entry is new in version1. Present there but with another
    // version, it is a change to something version2 dropped; if it is unchanged, version2's
    // removal stands and nothing is noted.
    if (order < 0) {
      const CilRecord& e1 = a[i++];
      if (!ej) {
        Note(sets, e1, kNewDocuments);
      } else if (!SameVersion(e1, *ej)) {
        Note(sets, e1, kChangedDocuments);
      }
    } else if (order > 0) {
      const CilRecord& e2 = b[k++];
      // Unchanged since the junction means that version1 removed it. An entry version2 added or
      // changed itself is not noted.
      if (ej && SameVersion(e2, *ej)) Note(sets, e2, kDeletedDocuments);
    } else {
      const CilRecord& e1 = a[i++];
      const CilRecord& e2 = b[k++];
      switch (CompareBoth(e1, e2, ej)) {
        case Verdict::kNone:
          break;
        case Verdict::kChanged:
          Note(sets, e1, kChangedDocuments);
          break;
        case Verdict::kCandidate:
          // The marks of one version speak of the entry on the other side, so version1's marks are
          // asked about `e2` and version2's about `e1`.
          Note(sets, e2,
               marks.Resolved(marks_of_version2 ? e1 : e2) ? kResolvedDocuments : kConflictingDocuments);
          break;
      }
    }
  }
  return 0;
}

int cmd_CompareVersionsForMerge(const char* context, std::string_view product,
                                std::string_view version1, std::string_view version2,
                                CompareSets& sets) {
  // Uses the marks held in version1.
  return cmd_CompareVersions(context, product, version1, version2, sets, false);
}

// One-sided: entries found only in version2 are not reported, so swap the versions to see those.
// No junction is looked for, and a newer version is not told from an older one, just a different
// one.
int cmd_DiffVersions(const char* context, std::string_view product, std::string_view version1,
                     std::string_view version2, TextSet& changed_documents, TextSet& documents_only1,
                     TextSet& changed_products, TextSet& products_only1) {
  for (TextSet* set : {&changed_documents, &documents_only1, &changed_products, &products_only1}) {
    set->Clear();
  }
  if (cil_SameName(version1, version2)) return 0;
  CompareList list1;
  CompareList list2;
  const int loaded = cmd_LoadJunctionEntries(context, product, version1, version2, list1, list2, nullptr);
  if (loaded != 0) return loaded;
  const auto& b = list2.Records();
  std::size_t k = 0;
  for (const CilRecord& e1 : list1.Records()) {
    while (k < b.size() && CompareList::Compare(b[k], e1) < 0) ++k;
    const bool document = IsDocument(e1);
    // The loop above stopped at the first name not below `e1`; unless it is the same name,
    // version2 lacks this entry.
    if (k == b.size() || CompareList::Compare(b[k], e1) != 0) {
      (document ? documents_only1 : products_only1).Add(e1.EntryName());
    } else if (!SameVersion(e1, b[k])) {
      (document ? changed_documents : changed_products).Add(e1.EntryName());
    }
  }
  return 0;
}
