/*
 * Answers the listing members of a version value and pushes their results as lists of documents or
 * products. A member's code picks a row of one constant table, and the row steers the rest: which
 * arguments to pop, which of the three comparisons to ask, and what kind of element to build. The
 * comparisons come from a cache that the caller keeps between calls. The names found there become
 * bindings, and document lists may then be filtered before the push.
 */
#include "objects/dispatch/version_listings.h"

#include "objects/model/kv_database.h"
#include "objects/model/kv_document.h"
#include "objects/model/kv_product.h"
#include "objects/dispatch/kv_members.h"

namespace {

// Product P, version 1 and document a.txt give (P;1)a.txt.
std::string Identity(std::string_view product, std::string_view version, std::string_view document) {
  return "(" + std::string(product) + ";" + std::string(version) + ")" + std::string(document);
}

struct Listing {
  int code;
  enum Kind { kDirectory, kDifference, kMerge } kind;
  // An enumerator of DirectoryList, DifferenceList or CompareSet, depending on kind. It is kept as
  // an int and cast back in DispatchVersionListing, so a row must pair its kind with a list of the
  // matching enum.
  int list;
  // True when the names found are documents, false when they are products.
  bool documents;
  bool with_flag;  // an int argument: include attribute files
  // The name written to the trace, which can differ from the member's: ShowUniqueDocuments is
  // traced as ShowDocumentUnique.
  const char* traced;
};

constexpr Listing kListings[] = {
    {kvversion_member::ShowNewDocumentsInDir, Listing::kDirectory, VersionComparisons::kDirNew, true, false, "ShowNew"},
    {kvversion_member::ShowIgnoredDocumentsInDir, Listing::kDirectory, VersionComparisons::kDirIgnored, true, false,
     "ShowIgnored"},
    {kvversion_member::ShowChangedDocumentsInDir, Listing::kDirectory, VersionComparisons::kDirChanged, true, false,
     "ShowChanged"},
    {kvversion_member::ShowDocumentDifference, Listing::kDifference, VersionComparisons::kDiffDocuments, true, true,
     "ShowDocumentDifference"},
    {kvversion_member::ShowProductDifference, Listing::kDifference, VersionComparisons::kDiffProducts, false, false,
     "ShowProductDifference"},
    {kvversion_member::ShowUniqueDocuments, Listing::kDifference, VersionComparisons::kUniqueDocuments, true, true,
     "ShowDocumentUnique"},
    {kvversion_member::ShowUniqueProducts, Listing::kDifference, VersionComparisons::kUniqueProducts, false, false,
     "ShowProductUnique"},
    {kvversion_member::ShowNewDocuments, Listing::kMerge, kNewDocuments, true, true, "ShowDocumentNew"},
    {kvversion_member::ShowNewProducts, Listing::kMerge, kNewProducts, false, false, "ShowProductNew"},
    {kvversion_member::ShowChangedDocuments, Listing::kMerge, kChangedDocuments, true, true, "ShowDocumentChanged"},
    {kvversion_member::ShowChangedProducts, Listing::kMerge, kChangedProducts, false, false, "ShowProductChanged"},
    {kvversion_member::ShowDeletedDocuments, Listing::kMerge, kDeletedDocuments, true, true, "ShowDocumentDeleted"},
    {kvversion_member::ShowDeletedProducts, Listing::kMerge, kDeletedProducts, false, false, "ShowProductDeleted"},
    {kvversion_member::ShowResolvedDocuments, Listing::kMerge, kResolvedDocuments, true, true, "ShowDocumentResolved"},
    {kvversion_member::ShowResolvedProducts, Listing::kMerge, kResolvedProducts, false, false, "ShowProductsResolved"},
    {kvversion_member::ShowDocumentConflicts, Listing::kMerge, kConflictingDocuments, true, true,
     "ShowDocumentConflicts"},
    {kvversion_member::ShowProductConflicts, Listing::kMerge, kConflictingProducts, false, false,
     "ShowProductConflicts"},
};

}  // namespace

bool kv_DocumentFile(std::string_view product, std::string_view version, std::string_view document,
                     std::string& path) {
  // The flag starts as failed. A path counts once the command has cleared the flag and given some
  // text; path is overwritten in either case.
  int flag = 1;
  KVDatabase database(nullptr);
  path = database.ShowFilespec(Identity(product, version, document), flag);
  return flag == 0 && !path.empty();
}

BindingList FilterDocumentDifference(BindingList list, const KVVersionBinding& version, std::string_view other,
                                     bool drop_equal, bool drop_attribute_files) {
  // Nothing to drop: the list goes back as it came, without a lookup per document.
  if (!drop_equal && !drop_attribute_files) return list;
  const std::string product = version.GetProductName();
  BindingList kept;
  for (auto& binding : list) {
    const std::string name = binding->GetName();
    // The document of the same name in the other version; both tests below are asked about it.
    KVDocumentBinding in_other(product, other, name, nullptr);
    KVDocument& theirs = *in_other.Document();
    int failed = 1;
    // Dropped on a certain yes; a failed question keeps the document in the list at this step.
    if (drop_attribute_files && theirs.IsAttributeFile(failed) == 1 && failed == 0) continue;
    if (drop_equal) {
      KVDocumentBinding in_mine(product, version.GetVersionName(), name, nullptr);
      int exists_failed = 1;
      int equal_failed = 1;
      // IsEqual answers 0 for equal contents. A document that exists in the other version with
      // equal contents is dropped, while one that is missing there or cannot be compared is kept.
      if (theirs.Exists(exists_failed) != 0 && in_mine.Document()->IsEqual(theirs, equal_failed) == 0 &&
          equal_failed == 0) {
        continue;
      }
    }
    kept.push_back(std::move(binding));
  }
  return kept;
}

int DispatchVersionListing(const KVVersionBinding& version, std::unique_ptr<VersionComparisons>& cache, int code,
                           ValueStack& stack) {
  const Listing* listing = nullptr;
  for (const Listing& l : kListings) {
    if (l.code == code) listing = &l;
  }
  // Decided before anything is popped, so the caller can still offer the code and the untouched
  // stack to another dispatcher.
  if (listing == nullptr) return -1;
  const std::string product = version.GetProductName();
  const std::string name = version.GetVersionName();
  version.Object()->Trace("KVVersion::" + std::string(listing->traced) + " " + product + ";" + name);
  // Both default to 1, so a member without these arguments gets an unfiltered list.
  std::int32_t include_attribute_files = 1;
  std::int32_t include_equal = 1;
  std::string argument;
  if (listing->kind == Listing::kDirectory) {
    if (vstack_PopString(stack, argument) == 0) return 0;
  } else {
    // Arguments come off last first: for ShowDocumentDifference the attribute-file flag, then the
    // equal flag, then the other version.
    if (listing->with_flag && vstack_PopInt(stack, include_attribute_files) == 0) return 0;
    if (code == kvversion_member::ShowDocumentDifference && vstack_PopInt(stack, include_equal) == 0) return 0;
    std::unique_ptr<ScriptObject> other;
    if (vstack_PopObject(stack, TC_KVVERSION, other) != 1) return 0;
    const auto* other_version = dynamic_cast<const KVVersionBinding*>(other.get());
    if (other_version == nullptr || other_version->Object() == nullptr) return 0;
    argument = other_version->GetVersionName();
  }
  // Comparisons made for other names would answer for the wrong version, so they are replaced.
  // Repeated listings of one version share the cache.
  if (cache == nullptr || cache->Product() != product || cache->Version() != name) {
    cache = std::make_unique<VersionComparisons>(product, name);
  }
  const VersionComparisons::Names* names =
      listing->kind == Listing::kDirectory
          ? cache->Directory(argument, static_cast<VersionComparisons::DirectoryList>(listing->list))
      : listing->kind == Listing::kDifference
          ? cache->Difference(argument, static_cast<VersionComparisons::DifferenceList>(listing->list))
          : cache->Merge(argument, static_cast<CompareSet>(listing->list));
  // Null fails the member; an empty set of names still pushes an empty list.
  if (names == nullptr) return 0;
  BindingList list;
  for (const std::string& element : *names) {
    if (listing->documents) {
      // Documents are bound to this version, not to the one it was compared with.
      list.push_back(std::make_unique<KVDocumentBinding>(product, name, element, version.OwnerSink()));
    } else {
      list.push_back(std::make_unique<KVProductBinding>(element, version.OwnerSink()));
    }
  }
  if (!listing->documents) return vstack_PushObjectList(stack, std::move(list), TC_KVPRODUCTLIST, TC_KVPRODUCT);
  // This listing has its own filter because equal documents can be dropped too, and that needs the
  // other version's name, held in argument.
  if (code == kvversion_member::ShowDocumentDifference) {
    list = FilterDocumentDifference(std::move(list), version, argument, include_equal == 0,
                                    include_attribute_files == 0);
  } else if (include_attribute_files == 0) {
    list = vlist_DropAttributeFiles(std::move(list));
  }
  return vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT);
}
