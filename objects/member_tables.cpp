/*
 * Describes which members each script object type has and how each one is called. A row gives the
 * member's name, its numeric code, the number of arguments, the result type and up to four
 * argument types. ObjectModelMembers picks the table for a type code, and names and codes are then
 * to be read within that table alone. A code means nothing without its type: GetProductName is 4
 * for a KV alias, 17 for a KV product, 26 for a KV document and 34 for a KV version. The tables
 * are constant data, so they need no setup call and hold no changing state.
 */
#include "objects/member_tables.h"

#include <array>

namespace {

// The argument count must equal the number of type slots in use, with 0 in the rest: Add has 2,
// then two TC_STRING and two zeros. The array size is written by hand. A row too many fails to
// compile, but a row too few leaves a value-initialized entry at the end without an error, so
// change the number together with the rows. Filters built from this type are passed to
// FilterToFile, FilterFromFile and CopyFromDir in the tables below.
constexpr std::array<MemberEntry, 4> kKVFilterTable = {{
    {"Constructor", 1, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"Add", 4, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
}};

// The constructor takes three texts and there are three getters, with no setter besides SetNull,
// so a script changes an alias by building a new one. Codes 1 to 6 are the same as in
// kSVAliasTable, which goes on to 9. Alias and UnAlias of a KV version take this type as their
// argument.
constexpr std::array<MemberEntry, 6> kKVAliasTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAliasName", 6, 0, TC_STRING, {0, 0, 0, 0}},
}};

// Codes 1 to 4 agree with kKVAliasTable, but 5 is GetBranchName here and GetVersionName there, so
// a code must not be carried from one type to the other. Branch values are arguments to several
// version and product members, such as BranchFirst and ShowVersionsInBranch, and come back in
// lists from ShowBranches, ShowExportedBranches and ShowBranchSplits.
constexpr std::array<MemberEntry, 5> kKVBranchTable = {{
    {"Constructor", 1, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetBranchName", 5, 0, TC_STRING, {0, 0, 0, 0}},
}};

// A name and value pair with a getter for each half. The one row in these tables that yields this
// type is SuggestKVPath of an SV product, so a change to the members here also affects what a
// script can do with that result.
constexpr std::array<MemberEntry, 5> kKVPathTable = {{
    {"Constructor", 1, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetPathName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetPathValue", 5, 0, TC_STRING, {0, 0, 0, 0}},
}};

// Rows are not in code order: ShowLockedBy (41) and ShowAllDocVers (42) stand between IsLocked
// (33) and IsLockedByMe (34). Using code minus 1 as an index would therefore go wrong from the
// 34th row, where index 33 holds code 41, until HasModifyAccess at index 42 with code 43. A new
// member takes the next free code, 50, wherever its row is placed. SetSingleFileAttribute and
// SetMultiFileAttribute fill all four type slots, so neither can gain an argument without a wider
// entry. Single and multi forms differ in type: TC_STRING for one value, TC_STRINGLIST for
// several.
constexpr std::array<MemberEntry, 49> kKVDocumentTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"LinkToFile", 4, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"CopyToFile", 5, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"FilterToFile", 6, 2, TC_VOID, {TC_STRING, TC_KVFILTER, 0, 0}},
    {"CopyFromFile", 7, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"FilterFromFile", 8, 2, TC_VOID, {TC_STRING, TC_KVFILTER, 0, 0}},
    {"Copy", 9, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"Create", 10, 0, TC_VOID, {0, 0, 0, 0}},
    {"Delete", 11, 0, TC_VOID, {0, 0, 0, 0}},
    {"Lock", 12, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLock", 13, 0, TC_VOID, {0, 0, 0, 0}},
    {"Release", 14, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowFilespec", 15, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowIdentity", 16, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowMultiAttribute", 17, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"ShowSingleAttribute", 18, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", 19, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"SetMultiAttribute", 20, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"DeleteAttribute", 21, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Update", 22, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnUpdate", 23, 0, TC_VOID, {0, 0, 0, 0}},
    {"Get", 24, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"Put", 25, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetProductName", 26, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 27, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", 28, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", 29, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", 30, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", 31, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", 32, 0, TC_INT, {0, 0, 0, 0}},
    {"IsLocked", 33, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowLockedBy", 41, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowAllDocVers", 42, 0, TC_KVDOCVERSLIST, {0, 0, 0, 0}},
    {"IsLockedByMe", 34, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowOwner", 35, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", 36, 0, TC_INT, {0, 0, 0, 0}},
    {"GetMTime", 37, 0, TC_INT, {0, 0, 0, 0}},
    {"IsAttributeFile", 38, 0, TC_INT, {0, 0, 0, 0}},
    {"IsEqual", 39, 1, TC_INT, {TC_KVDOCUMENT, 0, 0, 0}},
    {"ShowParents", 40, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"HasModifyAccess", 43, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowMultiFileAttribute", 44, 3, TC_STRINGLIST, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"ShowSingleFileAttribute", 45, 3, TC_STRING, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"SetSingleFileAttribute", 46, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"SetMultiFileAttribute", 47, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRINGLIST}},
    {"DeleteFileAttribute", 48, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"Restore", 49, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};

// The three navigation rows differ in what they give back: ShowAncestor gives one object of this
// same type, ShowKVDocContainingMe a list of documents, and ShowOneKVDoc a single document. The
// declared result type must keep to that distinction, since a list and its element have separate
// type codes. Yes or no answers such as IsVaultDoc are typed TC_INT, as these tables use no
// boolean type.
constexpr std::array<MemberEntry, 13> kKVDocVersTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", 7, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", 8, 0, TC_INT, {0, 0, 0, 0}},
    {"IsVaultDoc", 9, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowAncestor", 10, 0, TC_KVDOCVERS, {0, 0, 0, 0}},
    {"ShowFilespec", 11, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowKVDocContainingMe", 12, 0, TC_KVDOCUMENTLIST, {0, 0, 0, 0}},
    {"ShowOneKVDoc", 13, 0, TC_KVDOCUMENT, {0, 0, 0, 0}},
}};

// Rows run in code order from 1 to 69. From 55 to 68 they come in pairs, the odd code for
// documents and the even code for products: ShowNewDocuments is 57 and ShowNewProducts is 58. The
// product form takes only the other version, while the document form takes a TC_INT as well, and
// ShowDocumentDifference takes two of them. The results differ too, TC_KVDOCUMENTLIST against
// TC_KVPRODUCTLIST. Despite their names, ShowProducts and ShowExistingProducts yield
// TC_KVVERSIONLIST, so their elements are versions and have the members of this table.
constexpr std::array<MemberEntry, 69> kKVVersionTable = {{
    {"Constructor", 1, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"Alias", 4, 1, TC_VOID, {TC_KVALIAS, 0, 0, 0}},
    {"UnAlias", 5, 1, TC_VOID, {TC_KVALIAS, 0, 0, 0}},
    {"Assign", 6, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"UnAssign", 7, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Bringover", 8, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Merge", 9, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"CopyToDir", 10, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Delete", 11, 0, TC_VOID, {0, 0, 0, 0}},
    {"ArchiveDelete", 12, 0, TC_VOID, {0, 0, 0, 0}},
    {"ForcedDelete", 13, 0, TC_VOID, {0, 0, 0, 0}},
    {"Release", 14, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"PreRelease", 15, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"KeepLockRelease", 16, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Lock", 17, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLock", 18, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowAncestor", 19, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"ShowProducts", 20, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowExistingProducts", 21, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowCil", 22, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowWorkPath", 23, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowJunction", 24, 1, TC_KVVERSION, {TC_KVVERSION, 0, 0, 0}},
    {"ShowNewDocumentsInDir", 25, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"ShowIgnoredDocumentsInDir", 26, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"ShowChangedDocumentsInDir", 27, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"UpdateFirst", 28, 0, TC_VOID, {0, 0, 0, 0}},
    {"Update", 29, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"BranchFirst", 30, 1, TC_VOID, {TC_KVBRANCH, 0, 0, 0}},
    {"Branch", 31, 2, TC_VOID, {TC_KVVERSION, TC_KVBRANCH, 0, 0}},
    {"IsCloser", 32, 1, TC_INT, {TC_KVVERSION, 0, 0, 0}},
    {"CopyFromDir", 33, 3, TC_VOID, {TC_STRING, TC_STRINGLIST, TC_KVFILTER, 0}},
    {"GetProductName", 34, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 35, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", 36, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", 37, 0, TC_INT, {0, 0, 0, 0}},
    {"IsArchive", 38, 0, TC_INT, {0, 0, 0, 0}},
    {"IsPreRelease", 39, 0, TC_INT, {0, 0, 0, 0}},
    {"GetBranchName", 40, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsLocked", 41, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowLockedBy", 42, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsLockedByMe", 43, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowParents", 44, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowParentVersion", 45, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"ShowDocuments", 46, 1, TC_KVDOCUMENTLIST, {TC_INT, 0, 0, 0}},
    {"ShowDocumentVersions", 47, 1, TC_KVDOCVERSLIST, {TC_INT, 0, 0, 0}},
    {"ShowNextVersion", 48, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowBranchSplits", 49, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"SetChildVersion", 50, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"ShowChildVersion", 51, 1, TC_KVVERSION, {TC_KVPRODUCT, 0, 0, 0}},
    {"Bind", 52, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"UnBind", 53, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"IsBaseVersion", 54, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowDocumentDifference", 55, 3, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, TC_INT, 0}},
    {"ShowProductDifference", 56, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowNewDocuments", 57, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowNewProducts", 58, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowChangedDocuments", 59, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowChangedProducts", 60, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowUniqueDocuments", 61, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowUniqueProducts", 62, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowDeletedDocuments", 63, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowDeletedProducts", 64, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowResolvedDocuments", 65, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowResolvedProducts", 66, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowDocumentConflicts", 67, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowProductConflicts", 68, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ExportBranch", 69, 3, TC_VOID, {TC_KVVERSION, TC_KVBRANCH, TC_STRING, 0}},
}};

// Some rows stand beside related members instead of in code order: ShowMountedRootpath (44)
// follows ShowRootpath (12), and ShowParents (45) and ShowChildren (46) come before ShowMasterSite
// (33). Index 12 thus holds code 44 and index 35 holds code 33; index and code minus 1 agree again
// only from CreateGlobalDocument, 47. All codes from 1 to 49 are taken, so the next new one is 50.
// Export access is read and set as one TC_STRINGLIST, whereas SetModifyAccess and
// RemoveModifyAccess each take a single text.
constexpr std::array<MemberEntry, 49> kKVProductTable = {{
    {"Constructor", 1, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"Clean", 4, 0, TC_VOID, {0, 0, 0, 0}},
    {"Create", 5, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Delete", 6, 0, TC_VOID, {0, 0, 0, 0}},
    {"Introduce", 7, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"UnIntroduce", 8, 0, TC_VOID, {0, 0, 0, 0}},
    {"Override", 9, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnOverride", 10, 0, TC_VOID, {0, 0, 0, 0}},
    {"SetRootpath", 11, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowRootpath", 12, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowMountedRootpath", 44, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowAlias", 13, 0, TC_KVALIASLIST, {0, 0, 0, 0}},
    {"ShowVersions", 14, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowCil", 15, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowCurrentVersion", 16, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"GetProductName", 17, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", 18, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", 19, 0, TC_INT, {0, 0, 0, 0}},
    {"IsBaseProduct", 20, 0, TC_INT, {0, 0, 0, 0}},
    {"IsOverride", 21, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowOwner", 22, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", 23, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowBranches", 24, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"ShowFirstVersionInBranch", 25, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowLastVersionInBranch", 26, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowFirstOccurenceOfDocVers", 27, 1, TC_KVVERSION, {TC_KVDOCUMENT, 0, 0, 0}},
    {"ShowRelDirName", 28, 0, TC_STRING, {0, 0, 0, 0}},
    {"HasModifyAccess", 29, 0, TC_INT, {0, 0, 0, 0}},
    {"SetModifyAccess", 30, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"RemoveModifyAccess", 31, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowVersionsInBranch", 32, 1, TC_KVVERSIONLIST, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowParents", 45, 0, TC_KVPRODUCTLIST, {0, 0, 0, 0}},
    {"ShowChildren", 46, 1, TC_KVPRODUCTLIST, {TC_INT, 0, 0, 0}},
    {"ShowMasterSite", 33, 0, TC_STRING, {0, 0, 0, 0}},
    {"SetMasterSite", 34, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowPendingMasterSite", 35, 0, TC_STRING, {0, 0, 0, 0}},
    {"SetPendingMasterSite", 36, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowExportAccess", 37, 0, TC_STRINGLIST, {0, 0, 0, 0}},
    {"SetExportAccess", 38, 1, TC_VOID, {TC_STRINGLIST, 0, 0, 0}},
    {"ShowBranchSite", 39, 1, TC_STRING, {TC_KVBRANCH, 0, 0, 0}},
    {"SetBranchSite", 40, 2, TC_VOID, {TC_KVBRANCH, TC_STRING, 0, 0}},
    {"RemoveBranchSite", 41, 1, TC_VOID, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowExportedBranches", 42, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"IsExportedBranch", 43, 1, TC_INT, {TC_KVBRANCH, 0, 0, 0}},
    {"CreateGlobalDocument", 47, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"InsertRootVersion", 48, 0, TC_VOID, {0, 0, 0, 0}},
    {"HasVault", 49, 0, TC_INT, {0, 0, 0, 0}},
}};

// The constructor takes no argument; the document is supplied through LoadReadOnly or
// LoadReadWrite, each of which has its own unload member. There is no SetNull, so code 3 is
// LoadReadOnly here, while in the alias, document, version and product tables 3 means SetNull.
// Code that treats 3 as a common member would load attributes instead.
constexpr std::array<MemberEntry, 12> kKVAttributeTable = {{
    {"Constructor", 1, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"LoadReadOnly", 3, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"LoadReadWrite", 4, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"UnLoadReadOnly", 5, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLoadReadWrite", 6, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetSingleAttribute", 7, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", 8, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetMultiAttribute", 9, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"SetMultiAttribute", 10, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"Exists", 11, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Remove", 12, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};

// Codes 1 to 12 have the same names as in kKVAttributeTable; the two load members take
// TC_KVDOCVERS where that table has TC_KVDOCUMENT. SetupDocVers, 13, exists only here. Keep the
// shared rows in step when one of the two tables changes, or the same member name will behave
// differently for the two attribute types.
constexpr std::array<MemberEntry, 13> kKVDocVersAttrTable = {{
    {"Constructor", 1, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"LoadReadOnly", 3, 1, TC_VOID, {TC_KVDOCVERS, 0, 0, 0}},
    {"LoadReadWrite", 4, 1, TC_VOID, {TC_KVDOCVERS, 0, 0, 0}},
    {"UnLoadReadOnly", 5, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLoadReadWrite", 6, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetSingleAttribute", 7, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", 8, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetMultiAttribute", 9, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"SetMultiAttribute", 10, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"Exists", 11, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Remove", 12, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetupDocVers", 13, 2, TC_VOID, {TC_KVDOCVERS, TC_INT, 0, 0}},
}};

// The codes are the case labels of DispatchServerMember, so a row and its case must change
// together. Import and ReplicateFolder both carry code 6 and thus reach the same server call,
// which leaves 22 rows with 21 distinct codes; a search by code can find either name. Codes 21 to
// 29 are not used. Connect, Login and Ping are typed TC_INT because the dispatcher pushes an
// integer for them. The other dispatched rows are TC_VOID because their outcome is only success or
// failure, and nothing is pushed.
constexpr std::array<MemberEntry, 22> kKVServerTable = {{
    {"Constructor", 1, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"Connect", 3, 0, TC_INT, {0, 0, 0, 0}},
    {"Login", 4, 0, TC_INT, {0, 0, 0, 0}},
    {"Ping", 5, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Import", 6, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"ReplicateFolder", 6, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"UndoReplicateFolder", 17, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IntroduceFolder", 19, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"UndoExportBranch", 18, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetCil", 7, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetVersion", 8, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetVault", 9, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetDocument", 10, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"PurgeVersion", 11, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"CleanVersion", 12, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GrabPendingMaster", 13, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetLocalSiteMatrix", 14, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetRemoteSiteMatrix", 15, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"ReScan", 16, 0, TC_VOID, {0, 0, 0, 0}},
    {"Kill", 20, 0, TC_VOID, {0, 0, 0, 0}},
    {"KVCommand", 30, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};

// A query starts without arguments and is then filled in by the pattern and condition members,
// which all take text and yield nothing. IsNull is the one row with a result, so what a query
// finds is not read through this table. Like the attribute tables it has no SetNull, and code 3 is
// SetProductPattern.
constexpr std::array<MemberEntry, 8> kKVQueryTable = {{
    {"Constructor", 1, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetProductPattern", 3, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetVersionPattern", 4, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetDocumentPattern", 5, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetStringPattern", 6, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"AddGlobalAttrCondition", 7, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"AddVersionAttrCondition", 8, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
}};

// The first six rows repeat kKVAliasTable with the same codes, and the three yes or no rows, 7 to
// 9, are added after them. A new member of the KV alias would take code 7 there, which is
// IsCurrent here, so the two tables agree only up to 6.
constexpr std::array<MemberEntry, 9> kSVAliasTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAliasName", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsCurrent", 7, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSiteAccessOK", 8, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSelected", 9, 0, TC_INT, {0, 0, 0, 0}},
}};

// The constructor takes four texts, which fills every type slot. The rows ending in OK are
// questions answered with TC_INT, not actions: UpdateOK is 13 here, while the member that performs
// Update is 22 in kKVDocumentTable. DNDCopyToMeOK is the only one that needs an argument, since
// its answer concerns a second document of this same type.
constexpr std::array<MemberEntry, 26> kSVDocumentTable = {{
    {"Constructor", 1, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetProductPath", 7, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", 8, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetFilespec", 9, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetIdentity", 10, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsWorking", 11, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", 12, 0, TC_INT, {0, 0, 0, 0}},
    {"UpdateOK", 13, 0, TC_INT, {0, 0, 0, 0}},
    {"UnUpdateOK", 14, 0, TC_INT, {0, 0, 0, 0}},
    {"ReleaseOK", 15, 0, TC_INT, {0, 0, 0, 0}},
    {"DeleteOK", 16, 0, TC_INT, {0, 0, 0, 0}},
    {"OpenOK", 17, 0, TC_INT, {0, 0, 0, 0}},
    {"CopyToMeOK", 18, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCopyToMeOK", 19, 1, TC_INT, {TC_SVDOCUMENT, 0, 0, 0}},
    {"LockOK", 20, 0, TC_INT, {0, 0, 0, 0}},
    {"UnLockOK", 21, 0, TC_INT, {0, 0, 0, 0}},
    {"GetOwner", 22, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", 23, 0, TC_INT, {0, 0, 0, 0}},
    {"IsAttributeFile", 24, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", 25, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSelected", 26, 0, TC_INT, {0, 0, 0, 0}},
}};

// The constructor has the same four texts as in kSVDocumentTable, but this table has no
// GetProductPath, so the codes after GetDocumentName are one lower: GetDocVersName is 7 here and 8
// there, GetFilespec 8 and 9. DNDCopyToMeOK takes TC_SVDOCVERS, not TC_SVDOCUMENT, so the two
// kinds are not interchangeable as its argument.
constexpr std::array<MemberEntry, 13> kSVDocVersTable = {{
    {"Constructor", 1, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", 7, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetFilespec", 8, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetIdentity", 9, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsWorking", 10, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", 11, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCopyToMeOK", 12, 1, TC_INT, {TC_SVDOCVERS, 0, 0, 0}},
    {"IsSelected", 13, 0, TC_INT, {0, 0, 0, 0}},
}};

// Two texts go into the constructor and two getters return text. Nothing here asks about working
// state, locks or ownership, so a script cannot treat this type like an SV document, although
// GetFilespec occurs in both: code 4 here, 9 there.
constexpr std::array<MemberEntry, 5> kSVExternalFileTable = {{
    {"Constructor", 1, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetFilespec", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDataLabel", 5, 0, TC_STRING, {0, 0, 0, 0}},
}};

// Codes 1 to 5 coincide with kSVProductTable, constructor arguments included. Code 6 does not: it
// is GetRootpath here and GetProductPath there. Both yield text, so mixing up the two types would
// give a wrong value and no type mismatch to reveal it.
constexpr std::array<MemberEntry, 6> kSVExternalProductTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetRootpath", 6, 0, TC_STRING, {0, 0, 0, 0}},
}};

// Paired questions do not always take the same arguments. AssignOK needs the other product but
// UnAssignOK needs none, while BindOK and UnBindOK both need it. DeleteOK takes a TC_INT, unlike
// the members of that name for SV documents and SV versions, which take nothing. GetParent yields
// this same type, so calls can be chained upwards, and SuggestKVPath is the one row that yields a
// KV type.
constexpr std::array<MemberEntry, 27> kSVProductTable = {{
    {"Constructor", 1, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetProductPath", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsExpanded", 7, 0, TC_INT, {0, 0, 0, 0}},
    {"IsOverride", 8, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", 9, 0, TC_INT, {0, 0, 0, 0}},
    {"UnIntroduceOK", 10, 0, TC_INT, {0, 0, 0, 0}},
    {"AssignOK", 11, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"UnAssignOK", 12, 0, TC_INT, {0, 0, 0, 0}},
    {"OverrideOK", 13, 0, TC_INT, {0, 0, 0, 0}},
    {"UnOverrideOK", 14, 0, TC_INT, {0, 0, 0, 0}},
    {"DeleteOK", 15, 1, TC_INT, {TC_INT, 0, 0, 0}},
    {"CleanOK", 16, 0, TC_INT, {0, 0, 0, 0}},
    {"CreateDocOK", 17, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCreateDocOK", 18, 1, TC_INT, {TC_SVDOCUMENT, 0, 0, 0}},
    {"DNDExternalDropOK", 19, 0, TC_INT, {0, 0, 0, 0}},
    {"GetParent", 20, 0, TC_SVPRODUCT, {0, 0, 0, 0}},
    {"GetOwner", 21, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", 22, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", 23, 0, TC_INT, {0, 0, 0, 0}},
    {"BindOK", 24, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"UnBindOK", 25, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"SuggestKVPath", 26, 0, TC_KVPATH, {0, 0, 0, 0}},
    {"IsSelected", 27, 0, TC_INT, {0, 0, 0, 0}},
}};

// MergeOK and BringoverOK take a second version because their answer depends on a pair; the other
// questions, apart from DNDCreateDocOK, concern this version alone. DNDCreateDocOK takes
// TC_SVDOCVERS here but TC_SVDOCUMENT in kSVProductTable, so the argument type depends on which
// kind of object is asked.
constexpr std::array<MemberEntry, 24> kSVVersionTable = {{
    {"Constructor", 1, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", 2, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", 3, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", 4, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", 5, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetBranchName", 6, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAncestorName", 7, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsCurrent", 8, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", 9, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSiteAccessOK", 10, 0, TC_INT, {0, 0, 0, 0}},
    {"SetOK", 11, 0, TC_INT, {0, 0, 0, 0}},
    {"UpdateOK", 12, 0, TC_INT, {0, 0, 0, 0}},
    {"BranchOK", 13, 0, TC_INT, {0, 0, 0, 0}},
    {"ReleaseOK", 14, 0, TC_INT, {0, 0, 0, 0}},
    {"DiffOK", 15, 0, TC_INT, {0, 0, 0, 0}},
    {"MergeOK", 16, 1, TC_INT, {TC_SVVERSION, 0, 0, 0}},
    {"DeleteOK", 17, 0, TC_INT, {0, 0, 0, 0}},
    {"BringoverOK", 18, 1, TC_INT, {TC_SVVERSION, 0, 0, 0}},
    {"CopyOK", 19, 0, TC_INT, {0, 0, 0, 0}},
    {"GetOwner", 20, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", 21, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", 22, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCreateDocOK", 23, 1, TC_INT, {TC_SVDOCVERS, 0, 0, 0}},
    {"IsSelected", 24, 0, TC_INT, {0, 0, 0, 0}},
}};

}  // namespace

// Maps a type code to its member table. The arrays are constants at namespace scope and live as
// long as the program, so a result that refers to them stays valid however long it is kept. A new
// type needs both a table above and a case here; with the table alone it would look like a type
// without members.
MemberTable ObjectModelMembers(TypeCode code) {
  switch (code) {
    case TC_KVALIAS:
      return kKVAliasTable;
    case TC_KVATTRIBUTE:
      return kKVAttributeTable;
    case TC_KVBRANCH:
      return kKVBranchTable;
    case TC_KVDOCUMENT:
      return kKVDocumentTable;
    case TC_KVDOCVERS:
      return kKVDocVersTable;
    case TC_KVDOCVERSATTR:
      // Attribute objects have a type code of their own. Returning kKVDocVersTable here would turn
      // code 7 from GetSingleAttribute into Exists.
      return kKVDocVersAttrTable;
    case TC_KVFILTER:
      return kKVFilterTable;
    case TC_KVQUERY:
      return kKVQueryTable;
    case TC_KVPATH:
      return kKVPathTable;
    case TC_KVPRODUCT:
      return kKVProductTable;
    case TC_KVVERSION:
      return kKVVersionTable;
    case TC_KVSERVER:
      return kKVServerTable;
    // The SV types need their own tables even where a KV type has a similar name: GetBranchName is
    // 6 for TC_SVVERSION but 40 for TC_KVVERSION.
    case TC_SVALIAS:
      return kSVAliasTable;
    case TC_SVDOCUMENT:
      return kSVDocumentTable;
    case TC_SVDOCVERS:
      return kSVDocVersTable;
    case TC_SVEXTERNALFILE:
      return kSVExternalFileTable;
    case TC_SVEXTERNALPRODUCT:
      return kSVExternalProductTable;
    case TC_SVPRODUCT:
      return kSVProductTable;
    case TC_SVVERSION:
      return kSVVersionTable;
    // Plain and list types, such as TC_STRING or TC_KVVERSIONLIST, end up here. They get an empty
    // table instead of an error, so the caller must be ready for a type that has no members.
    default:
      return {};
  }
}
