/*
 * Classifies type codes and gives their script names and list element types. The group tests
 * compare with fixed number ranges, while the other two functions read one constant table whose
 * row number is the type code, so the ranges and the row order both have to agree with the enum in
 * type_code.h.
 */
#include "script/lexing/type_code.h"

#include <array>

namespace {

struct TypeRow {
  std::string_view name;
  // 0 in every row that is not a list, which ListElementType hands back as it is.
  TypeCode element;
};

// Indexed by type code; row 0 is the absent type.
constexpr std::array<TypeRow, 43> kTypes = {{
    {"", 0},
    {"CacheItem", 0},
    {"Function", 0},
    {"Directory", 0},
    {"File", 0},
    {"float", 0},
    {"int", 0},
    {"MergeState", 0},
    {"String", 0},
    {"StringTree", 0},
    {"void", 0},
    {"KVAliasList", TC_KVALIAS},
    {"KVBranchList", TC_KVBRANCH},
    {"KVDocumentList", TC_KVDOCUMENT},
    {"KVDocVersList", TC_KVDOCVERS},
    {"KVPathList", TC_KVPATH},
    {"KVProductList", TC_KVPRODUCT},
    {"KVVersionList", TC_KVVERSION},
    {"SVAliasList", TC_SVALIAS},
    {"SVDocumentList", TC_SVDOCUMENT},
    {"SVDocVersList", TC_SVDOCVERS},
    {"SVProductList", TC_SVPRODUCT},
    {"SVVersionList", TC_SVVERSION},
    {"StringList", TC_STRING},
    {"KVAlias", 0},
    {"KVAttribute", 0},
    {"KVBranch", 0},
    {"KVDocument", 0},
    {"KVDocVers", 0},
    {"KVDocVersAttr", 0},
    {"KVFilter", 0},
    {"KVQuery", 0},
    {"KVPath", 0},
    {"KVProduct", 0},
    {"KVVersion", 0},
    {"KVServer", 0},
    {"SVAlias", 0},
    {"SVDocument", 0},
    {"SVDocVers", 0},
    {"SVExternalFile", 0},
    {"SVExternalProduct", 0},
    {"SVProduct", 0},
    {"SVVersion", 0},
}};

}  // namespace

// The ranges overlap: 23 (StringList) is basic and a list, while 24 (KVAlias) is neither.
int IsBasicType(TypeCode code) { return code >= 1 && code <= 23 ? 1 : 0; }
int IsListType(TypeCode code) { return code >= 11 && code <= 23 ? 1 : 0; }
int IsKvType(TypeCode code) { return code >= 24 && code <= 35 ? 1 : 0; }
int IsSvType(TypeCode code) { return code >= 36 && code <= 42 ? 1 : 0; }

std::string_view TypeCodeName(TypeCode code) {
  // Keeps the index inside the 43 rows; 43 or -1 would read outside the table.
  if (code < 1 || code > 42) return {};
  return kTypes[code].name;
}

TypeCode ListElementType(TypeCode code) {
  if (code < 1 || code > 42) return 0;
  return kTypes[code].element;
}
