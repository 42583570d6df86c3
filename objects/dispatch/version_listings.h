// The comparison listings of a KVVersion value: its directory comparison,
// its difference with another version and its merge comparison with another
// version, read from the version's cached comparisons.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "objects/model/kv_handles.h"
#include "objects/model/kv_version.h"
#include "objects/model/version_comparisons.h"
#include "script/values/value_stack.h"

// Serves the listing member `code` of the KVVersion member table: pops its
// arguments and pushes the list (2), or fails (0). -1 when the code is no
// comparison listing. The cache is made for the version's names when it is
// null or made for others.
int DispatchVersionListing(const KVVersionBinding& version, std::unique_ptr<VersionComparisons>& cache, int code,
                           ValueStack& stack);

// The file of a document of a version, as "show filespec" gives it; false
// (reported by the command) when it has none.
bool kv_DocumentFile(std::string_view product, std::string_view version, std::string_view document,
                     std::string& path);

// The documents of a difference listing of `version` against `other`,
// without those that `other` holds with equal contents (drop_equal) and
// without attribute files (drop_attribute_files).
BindingList FilterDocumentDifference(BindingList list, const KVVersionBinding& version, std::string_view other,
                                     bool drop_equal, bool drop_attribute_files);
