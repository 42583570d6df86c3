// How two versions of one product differ: the entries of both and of their
// junction (their nearest common ancestor) loaded into sorted lists and
// compared two ways (what the first holds that the second does not, or
// holds otherwise) or three ways (what the first version added, deleted or
// changed since the junction, what both changed, and which of those
// conflicts a user marked as resolved in a "vba.oaf" attribute file).
//
// The workers only read the product database. They report at level 8 with
// their context (the command name) as prefix; sets already filled stay
// filled when a later step fails, so callers use them only on success.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/db/cil_record.h"
#include "base/text/textset.h"

class CilCursor;
class CilModel;

// The entry records of one version ('$', '%' and '`'), ordered by their
// names ignoring case once Sort has run.
class CompareList {
 public:
  // <0, 0, >0 as a's name sorts before, with or after b's.
  static int Compare(const CilRecord& a, const CilRecord& b);

  void Add(const CilRecord& entry) { records_.push_back(entry); }
  // Orders the records; records of an equal name keep their order.
  void Sort();
  void Clear() { records_.clear(); }
  void Reserve(std::size_t size) { records_.reserve(size); }
  const std::vector<CilRecord>& Records() const { return records_; }
  std::size_t Size() const { return records_.size(); }

 private:
  std::vector<CilRecord> records_;
};

// The ten result sets of a three-way comparison, in this order.
enum CompareSet : int {
  kNewDocuments,
  kDeletedDocuments,
  kChangedDocuments,
  kConflictingDocuments,
  kResolvedDocuments,
  kNewProducts,
  kDeletedProducts,
  kChangedProducts,
  kConflictingProducts,
  kResolvedProducts,
  kCompareSetCount,
};
using CompareSets = std::array<TextSet, kCompareSetCount>;

// Adds the entries of the cursor's current version to the list (sorted at
// the end). 0, or -1 on a read error.
int cmd_LoadVersionEntries(CilCursor& cursor, CompareList& list);

// Loads the entries of both versions and, with a junction list, of their
// junction. 0; -1 after "%s: unknown version: (%s;%s)" or "%s: unable to
// find junction version: (%s;%s)"; the product look-up's failure; -1
// without a message of its own when the versions have no common ancestor.
int cmd_LoadJunctionEntries(const char* context, std::string_view product, std::string_view version1,
                            std::string_view version2, CompareList& list1, CompareList& list2,
                            CompareList* junction);

// The three-way comparison. With `marks_of_version2` the conflict marks
// come from version 2's "vba.oaf" and are checked against version 1's
// entries; without, from version 1's against version 2's. 0 or the failing
// step's error.
int cmd_CompareVersions(const char* context, std::string_view product, std::string_view version1,
                        std::string_view version2, CompareSets& sets, bool marks_of_version2);
int cmd_CompareVersionsForMerge(const char* context, std::string_view product,
                                std::string_view version1, std::string_view version2,
                                CompareSets& sets);

// The two-way difference: names held by both with other versions, and
// names held only by version 1, for documents and for products.
int cmd_DiffVersions(const char* context, std::string_view product, std::string_view version1,
                     std::string_view version2, TextSet& changed_documents, TextSet& documents_only1,
                     TextSet& changed_products, TextSet& products_only1);

// The nearest version that both versions descend from: 0 with its name in
// `junction`; -1 after "%s: unknown product: %s" or "%s: unknown version:
// (%s;%s)", or silently when the versions share no ancestor.
int cmd_FindJunction(const char* context, std::string_view product, std::string_view version1,
                     std::string_view version2, std::string& junction);
// Which version lies closer to the junction's line of development: 1 the
// first, -1 the second, 0 neither, both, no junction, or a failure.
int cmd_CompareCloseness(const char* context, CilModel& model, std::string_view version1,
                         std::string_view version2);
// Where two versions stand against their junction, for a message that
// says which way changes can go: the junction's name and line and each
// version's line. 0, or -1 when a version is unknown or they share no
// ancestor (nothing reported).
struct JunctionLines {
  std::string junction;
  std::string junction_line;
  std::string line1;
  std::string line2;
};
int cmd_DescribeJunction(const CilModel& model, std::string_view version1, std::string_view version2,
                         JunctionLines& out);
// The version id that a conflict mark in "vba.oaf" names for this entry
// (documents/<name>/conflict/version or products/<name>/conflict/version).
std::string cmd_ConflictVersionId(const CilRecord& entry);
// cmd_CompareCloseness on the product loaded here; 0 after "%s: unknown
// product: %s".
int cmd_ShowClosest(const char* context, std::string_view product, std::string_view version1,
                    std::string_view version2);
