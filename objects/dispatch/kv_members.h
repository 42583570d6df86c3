// The members of the KV classes, through which scripts reach the product
// database: per class the enum of its codes beside its table (see
// objects/dispatch/member_tables.h).
#pragma once

#include <array>

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace kvfilter_member {

// The codes of the KVFilter members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Add = 4,
};

inline constexpr std::array<MemberEntry, 4> kRows = {{
    {"Constructor", Constructor, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"Add", Add, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvfilter_member

namespace kvalias_member {

// The codes of the KVAlias members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetAliasName = 6,
};

inline constexpr std::array<MemberEntry, 6> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAliasName", GetAliasName, 0, TC_STRING, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvalias_member

namespace kvbranch_member {

// The codes of the KVBranch members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetBranchName = 5,
};

inline constexpr std::array<MemberEntry, 5> kRows = {{
    {"Constructor", Constructor, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetBranchName", GetBranchName, 0, TC_STRING, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvbranch_member

namespace kvpath_member {

// The codes of the KVPath members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetPathName = 4,
  GetPathValue = 5,
};

inline constexpr std::array<MemberEntry, 5> kRows = {{
    {"Constructor", Constructor, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetPathName", GetPathName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetPathValue", GetPathValue, 0, TC_STRING, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvpath_member

namespace kvdocument_member {

// The codes of the KVDocument members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  LinkToFile = 4,
  CopyToFile = 5,
  FilterToFile = 6,
  CopyFromFile = 7,
  FilterFromFile = 8,
  Copy = 9,
  Create = 10,
  Delete = 11,
  Lock = 12,
  UnLock = 13,
  Release = 14,
  ShowFilespec = 15,
  ShowIdentity = 16,
  ShowMultiAttribute = 17,
  ShowSingleAttribute = 18,
  SetSingleAttribute = 19,
  SetMultiAttribute = 20,
  DeleteAttribute = 21,
  Update = 22,
  UnUpdate = 23,
  Get = 24,
  Put = 25,
  GetProductName = 26,
  GetVersionName = 27,
  GetDocumentName = 28,
  GetDocVersName = 29,
  Exists = 30,
  ExistOnDisk = 31,
  IsWorking = 32,
  IsLocked = 33,
  ShowLockedBy = 41,
  ShowAllDocVers = 42,
  IsLockedByMe = 34,
  ShowOwner = 35,
  IsOwner = 36,
  GetMTime = 37,
  IsAttributeFile = 38,
  IsEqual = 39,
  ShowParents = 40,
  HasModifyAccess = 43,
  ShowMultiFileAttribute = 44,
  ShowSingleFileAttribute = 45,
  SetSingleFileAttribute = 46,
  SetMultiFileAttribute = 47,
  DeleteFileAttribute = 48,
  Restore = 49,
};

inline constexpr std::array<MemberEntry, 49> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"LinkToFile", LinkToFile, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"CopyToFile", CopyToFile, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"FilterToFile", FilterToFile, 2, TC_VOID, {TC_STRING, TC_KVFILTER, 0, 0}},
    {"CopyFromFile", CopyFromFile, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"FilterFromFile", FilterFromFile, 2, TC_VOID, {TC_STRING, TC_KVFILTER, 0, 0}},
    {"Copy", Copy, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"Create", Create, 0, TC_VOID, {0, 0, 0, 0}},
    {"Delete", Delete, 0, TC_VOID, {0, 0, 0, 0}},
    {"Lock", Lock, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLock", UnLock, 0, TC_VOID, {0, 0, 0, 0}},
    {"Release", Release, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowFilespec", ShowFilespec, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowIdentity", ShowIdentity, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowMultiAttribute", ShowMultiAttribute, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"ShowSingleAttribute", ShowSingleAttribute, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", SetSingleAttribute, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"SetMultiAttribute", SetMultiAttribute, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"DeleteAttribute", DeleteAttribute, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Update", Update, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnUpdate", UnUpdate, 0, TC_VOID, {0, 0, 0, 0}},
    {"Get", Get, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"Put", Put, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", GetDocumentName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", GetDocVersName, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", Exists, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"IsLocked", IsLocked, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowLockedBy", ShowLockedBy, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowAllDocVers", ShowAllDocVers, 0, TC_KVDOCVERSLIST, {0, 0, 0, 0}},
    {"IsLockedByMe", IsLockedByMe, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowOwner", ShowOwner, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", IsOwner, 0, TC_INT, {0, 0, 0, 0}},
    {"GetMTime", GetMTime, 0, TC_INT, {0, 0, 0, 0}},
    {"IsAttributeFile", IsAttributeFile, 0, TC_INT, {0, 0, 0, 0}},
    {"IsEqual", IsEqual, 1, TC_INT, {TC_KVDOCUMENT, 0, 0, 0}},
    {"ShowParents", ShowParents, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"HasModifyAccess", HasModifyAccess, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowMultiFileAttribute", ShowMultiFileAttribute, 3, TC_STRINGLIST, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"ShowSingleFileAttribute", ShowSingleFileAttribute, 3, TC_STRING, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"SetSingleFileAttribute", SetSingleFileAttribute, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"SetMultiFileAttribute", SetMultiFileAttribute, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRINGLIST}},
    {"DeleteFileAttribute", DeleteFileAttribute, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"Restore", Restore, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace kvdocument_member

namespace kvdocvers_member {

// The codes of the KVDocVers members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetDocumentName = 5,
  GetDocVersName = 6,
  Exists = 7,
  IsWorking = 8,
  IsVaultDoc = 9,
  ShowAncestor = 10,
  ShowFilespec = 11,
  ShowKVDocContainingMe = 12,
  ShowOneKVDoc = 13,
};

inline constexpr std::array<MemberEntry, 13> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", GetDocumentName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", GetDocVersName, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", Exists, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"IsVaultDoc", IsVaultDoc, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowAncestor", ShowAncestor, 0, TC_KVDOCVERS, {0, 0, 0, 0}},
    {"ShowFilespec", ShowFilespec, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowKVDocContainingMe", ShowKVDocContainingMe, 0, TC_KVDOCUMENTLIST, {0, 0, 0, 0}},
    {"ShowOneKVDoc", ShowOneKVDoc, 0, TC_KVDOCUMENT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdocvers_member

namespace kvversion_member {

// The codes of the KVVersion members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Alias = 4,
  UnAlias = 5,
  Assign = 6,
  UnAssign = 7,
  Bringover = 8,
  Merge = 9,
  CopyToDir = 10,
  Delete = 11,
  ArchiveDelete = 12,
  ForcedDelete = 13,
  Release = 14,
  PreRelease = 15,
  KeepLockRelease = 16,
  Lock = 17,
  UnLock = 18,
  ShowAncestor = 19,
  ShowProducts = 20,
  ShowExistingProducts = 21,
  ShowCil = 22,
  ShowWorkPath = 23,
  ShowJunction = 24,
  ShowNewDocumentsInDir = 25,
  ShowIgnoredDocumentsInDir = 26,
  ShowChangedDocumentsInDir = 27,
  UpdateFirst = 28,
  Update = 29,
  BranchFirst = 30,
  Branch = 31,
  IsCloser = 32,
  CopyFromDir = 33,
  GetProductName = 34,
  GetVersionName = 35,
  Exists = 36,
  IsWorking = 37,
  IsArchive = 38,
  IsPreRelease = 39,
  GetBranchName = 40,
  IsLocked = 41,
  ShowLockedBy = 42,
  IsLockedByMe = 43,
  ShowParents = 44,
  ShowParentVersion = 45,
  ShowDocuments = 46,
  ShowDocumentVersions = 47,
  ShowNextVersion = 48,
  ShowBranchSplits = 49,
  SetChildVersion = 50,
  ShowChildVersion = 51,
  Bind = 52,
  UnBind = 53,
  IsBaseVersion = 54,
  ShowDocumentDifference = 55,
  ShowProductDifference = 56,
  ShowNewDocuments = 57,
  ShowNewProducts = 58,
  ShowChangedDocuments = 59,
  ShowChangedProducts = 60,
  ShowUniqueDocuments = 61,
  ShowUniqueProducts = 62,
  ShowDeletedDocuments = 63,
  ShowDeletedProducts = 64,
  ShowResolvedDocuments = 65,
  ShowResolvedProducts = 66,
  ShowDocumentConflicts = 67,
  ShowProductConflicts = 68,
  ExportBranch = 69,
};

inline constexpr std::array<MemberEntry, 69> kRows = {{
    {"Constructor", Constructor, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"Alias", Alias, 1, TC_VOID, {TC_KVALIAS, 0, 0, 0}},
    {"UnAlias", UnAlias, 1, TC_VOID, {TC_KVALIAS, 0, 0, 0}},
    {"Assign", Assign, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"UnAssign", UnAssign, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Bringover", Bringover, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"Merge", Merge, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"CopyToDir", CopyToDir, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Delete", Delete, 0, TC_VOID, {0, 0, 0, 0}},
    {"ArchiveDelete", ArchiveDelete, 0, TC_VOID, {0, 0, 0, 0}},
    {"ForcedDelete", ForcedDelete, 0, TC_VOID, {0, 0, 0, 0}},
    {"Release", Release, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"PreRelease", PreRelease, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"KeepLockRelease", KeepLockRelease, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Lock", Lock, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLock", UnLock, 0, TC_VOID, {0, 0, 0, 0}},
    {"ShowAncestor", ShowAncestor, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"ShowProducts", ShowProducts, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowExistingProducts", ShowExistingProducts, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowCil", ShowCil, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowWorkPath", ShowWorkPath, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowJunction", ShowJunction, 1, TC_KVVERSION, {TC_KVVERSION, 0, 0, 0}},
    {"ShowNewDocumentsInDir", ShowNewDocumentsInDir, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"ShowIgnoredDocumentsInDir", ShowIgnoredDocumentsInDir, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"ShowChangedDocumentsInDir", ShowChangedDocumentsInDir, 1, TC_KVDOCUMENTLIST, {TC_STRING, 0, 0, 0}},
    {"UpdateFirst", UpdateFirst, 0, TC_VOID, {0, 0, 0, 0}},
    {"Update", Update, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"BranchFirst", BranchFirst, 1, TC_VOID, {TC_KVBRANCH, 0, 0, 0}},
    {"Branch", Branch, 2, TC_VOID, {TC_KVVERSION, TC_KVBRANCH, 0, 0}},
    {"IsCloser", IsCloser, 1, TC_INT, {TC_KVVERSION, 0, 0, 0}},
    {"CopyFromDir", CopyFromDir, 3, TC_VOID, {TC_STRING, TC_STRINGLIST, TC_KVFILTER, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", Exists, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"IsArchive", IsArchive, 0, TC_INT, {0, 0, 0, 0}},
    {"IsPreRelease", IsPreRelease, 0, TC_INT, {0, 0, 0, 0}},
    {"GetBranchName", GetBranchName, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsLocked", IsLocked, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowLockedBy", ShowLockedBy, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsLockedByMe", IsLockedByMe, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowParents", ShowParents, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowParentVersion", ShowParentVersion, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"ShowDocuments", ShowDocuments, 1, TC_KVDOCUMENTLIST, {TC_INT, 0, 0, 0}},
    {"ShowDocumentVersions", ShowDocumentVersions, 1, TC_KVDOCVERSLIST, {TC_INT, 0, 0, 0}},
    {"ShowNextVersion", ShowNextVersion, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowBranchSplits", ShowBranchSplits, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"SetChildVersion", SetChildVersion, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"ShowChildVersion", ShowChildVersion, 1, TC_KVVERSION, {TC_KVPRODUCT, 0, 0, 0}},
    {"Bind", Bind, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"UnBind", UnBind, 1, TC_VOID, {TC_KVVERSION, 0, 0, 0}},
    {"IsBaseVersion", IsBaseVersion, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowDocumentDifference", ShowDocumentDifference, 3, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, TC_INT, 0}},
    {"ShowProductDifference", ShowProductDifference, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowNewDocuments", ShowNewDocuments, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowNewProducts", ShowNewProducts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowChangedDocuments", ShowChangedDocuments, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowChangedProducts", ShowChangedProducts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowUniqueDocuments", ShowUniqueDocuments, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowUniqueProducts", ShowUniqueProducts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowDeletedDocuments", ShowDeletedDocuments, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowDeletedProducts", ShowDeletedProducts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowResolvedDocuments", ShowResolvedDocuments, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowResolvedProducts", ShowResolvedProducts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ShowDocumentConflicts", ShowDocumentConflicts, 2, TC_KVDOCUMENTLIST, {TC_KVVERSION, TC_INT, 0, 0}},
    {"ShowProductConflicts", ShowProductConflicts, 1, TC_KVPRODUCTLIST, {TC_KVVERSION, 0, 0, 0}},
    {"ExportBranch", ExportBranch, 3, TC_VOID, {TC_KVVERSION, TC_KVBRANCH, TC_STRING, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvversion_member

namespace kvproduct_member {

// The codes of the KVProduct members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Clean = 4,
  Create = 5,
  Delete = 6,
  Introduce = 7,
  UnIntroduce = 8,
  Override = 9,
  UnOverride = 10,
  SetRootpath = 11,
  ShowRootpath = 12,
  ShowMountedRootpath = 44,
  ShowAlias = 13,
  ShowVersions = 14,
  ShowCil = 15,
  ShowCurrentVersion = 16,
  GetProductName = 17,
  Exists = 18,
  ExistOnDisk = 19,
  IsBaseProduct = 20,
  IsOverride = 21,
  ShowOwner = 22,
  IsOwner = 23,
  ShowBranches = 24,
  ShowFirstVersionInBranch = 25,
  ShowLastVersionInBranch = 26,
  ShowFirstOccurenceOfDocVers = 27,
  ShowRelDirName = 28,
  HasModifyAccess = 29,
  SetModifyAccess = 30,
  RemoveModifyAccess = 31,
  ShowVersionsInBranch = 32,
  ShowParents = 45,
  ShowChildren = 46,
  ShowMasterSite = 33,
  SetMasterSite = 34,
  ShowPendingMasterSite = 35,
  SetPendingMasterSite = 36,
  ShowExportAccess = 37,
  SetExportAccess = 38,
  ShowBranchSite = 39,
  SetBranchSite = 40,
  RemoveBranchSite = 41,
  ShowExportedBranches = 42,
  IsExportedBranch = 43,
  CreateGlobalDocument = 47,
  InsertRootVersion = 48,
  HasVault = 49,
};

inline constexpr std::array<MemberEntry, 49> kRows = {{
    {"Constructor", Constructor, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"Clean", Clean, 0, TC_VOID, {0, 0, 0, 0}},
    {"Create", Create, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"Delete", Delete, 0, TC_VOID, {0, 0, 0, 0}},
    {"Introduce", Introduce, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"UnIntroduce", UnIntroduce, 0, TC_VOID, {0, 0, 0, 0}},
    {"Override", Override, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnOverride", UnOverride, 0, TC_VOID, {0, 0, 0, 0}},
    {"SetRootpath", SetRootpath, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowRootpath", ShowRootpath, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowMountedRootpath", ShowMountedRootpath, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowAlias", ShowAlias, 0, TC_KVALIASLIST, {0, 0, 0, 0}},
    {"ShowVersions", ShowVersions, 0, TC_KVVERSIONLIST, {0, 0, 0, 0}},
    {"ShowCil", ShowCil, 0, TC_STRING, {0, 0, 0, 0}},
    {"ShowCurrentVersion", ShowCurrentVersion, 0, TC_KVVERSION, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"Exists", Exists, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 0, TC_INT, {0, 0, 0, 0}},
    {"IsBaseProduct", IsBaseProduct, 0, TC_INT, {0, 0, 0, 0}},
    {"IsOverride", IsOverride, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowOwner", ShowOwner, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", IsOwner, 0, TC_INT, {0, 0, 0, 0}},
    {"ShowBranches", ShowBranches, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"ShowFirstVersionInBranch", ShowFirstVersionInBranch, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowLastVersionInBranch", ShowLastVersionInBranch, 1, TC_KVVERSION, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowFirstOccurenceOfDocVers", ShowFirstOccurenceOfDocVers, 1, TC_KVVERSION, {TC_KVDOCUMENT, 0, 0, 0}},
    {"ShowRelDirName", ShowRelDirName, 0, TC_STRING, {0, 0, 0, 0}},
    {"HasModifyAccess", HasModifyAccess, 0, TC_INT, {0, 0, 0, 0}},
    {"SetModifyAccess", SetModifyAccess, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"RemoveModifyAccess", RemoveModifyAccess, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowVersionsInBranch", ShowVersionsInBranch, 1, TC_KVVERSIONLIST, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowParents", ShowParents, 0, TC_KVPRODUCTLIST, {0, 0, 0, 0}},
    {"ShowChildren", ShowChildren, 1, TC_KVPRODUCTLIST, {TC_INT, 0, 0, 0}},
    {"ShowMasterSite", ShowMasterSite, 0, TC_STRING, {0, 0, 0, 0}},
    {"SetMasterSite", SetMasterSite, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowPendingMasterSite", ShowPendingMasterSite, 0, TC_STRING, {0, 0, 0, 0}},
    {"SetPendingMasterSite", SetPendingMasterSite, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"ShowExportAccess", ShowExportAccess, 0, TC_STRINGLIST, {0, 0, 0, 0}},
    {"SetExportAccess", SetExportAccess, 1, TC_VOID, {TC_STRINGLIST, 0, 0, 0}},
    {"ShowBranchSite", ShowBranchSite, 1, TC_STRING, {TC_KVBRANCH, 0, 0, 0}},
    {"SetBranchSite", SetBranchSite, 2, TC_VOID, {TC_KVBRANCH, TC_STRING, 0, 0}},
    {"RemoveBranchSite", RemoveBranchSite, 1, TC_VOID, {TC_KVBRANCH, 0, 0, 0}},
    {"ShowExportedBranches", ShowExportedBranches, 0, TC_KVBRANCHLIST, {0, 0, 0, 0}},
    {"IsExportedBranch", IsExportedBranch, 1, TC_INT, {TC_KVBRANCH, 0, 0, 0}},
    {"CreateGlobalDocument", CreateGlobalDocument, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"InsertRootVersion", InsertRootVersion, 0, TC_VOID, {0, 0, 0, 0}},
    {"HasVault", HasVault, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace kvproduct_member

namespace kvattribute_member {

// The codes of the KVAttribute members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  LoadReadOnly = 3,
  LoadReadWrite = 4,
  UnLoadReadOnly = 5,
  UnLoadReadWrite = 6,
  GetSingleAttribute = 7,
  SetSingleAttribute = 8,
  GetMultiAttribute = 9,
  SetMultiAttribute = 10,
  Exists = 11,
  Remove = 12,
};

inline constexpr std::array<MemberEntry, 12> kRows = {{
    {"Constructor", Constructor, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"LoadReadOnly", LoadReadOnly, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"LoadReadWrite", LoadReadWrite, 1, TC_VOID, {TC_KVDOCUMENT, 0, 0, 0}},
    {"UnLoadReadOnly", UnLoadReadOnly, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLoadReadWrite", UnLoadReadWrite, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetSingleAttribute", GetSingleAttribute, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", SetSingleAttribute, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetMultiAttribute", GetMultiAttribute, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"SetMultiAttribute", SetMultiAttribute, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"Exists", Exists, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Remove", Remove, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvattribute_member

namespace kvdocversattr_member {

// The codes of the KVDocVersAttr members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  LoadReadOnly = 3,
  LoadReadWrite = 4,
  UnLoadReadOnly = 5,
  UnLoadReadWrite = 6,
  GetSingleAttribute = 7,
  SetSingleAttribute = 8,
  GetMultiAttribute = 9,
  SetMultiAttribute = 10,
  Exists = 11,
  Remove = 12,
  SetupDocVers = 13,
};

inline constexpr std::array<MemberEntry, 13> kRows = {{
    {"Constructor", Constructor, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"LoadReadOnly", LoadReadOnly, 1, TC_VOID, {TC_KVDOCVERS, 0, 0, 0}},
    {"LoadReadWrite", LoadReadWrite, 1, TC_VOID, {TC_KVDOCVERS, 0, 0, 0}},
    {"UnLoadReadOnly", UnLoadReadOnly, 0, TC_VOID, {0, 0, 0, 0}},
    {"UnLoadReadWrite", UnLoadReadWrite, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetSingleAttribute", GetSingleAttribute, 1, TC_STRING, {TC_STRING, 0, 0, 0}},
    {"SetSingleAttribute", SetSingleAttribute, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetMultiAttribute", GetMultiAttribute, 1, TC_STRINGLIST, {TC_STRING, 0, 0, 0}},
    {"SetMultiAttribute", SetMultiAttribute, 2, TC_VOID, {TC_STRING, TC_STRINGLIST, 0, 0}},
    {"Exists", Exists, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Remove", Remove, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetupDocVers", SetupDocVers, 2, TC_VOID, {TC_KVDOCVERS, TC_INT, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdocversattr_member

namespace kvserver_member {

// The codes of the KVServer members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  Connect = 3,
  Login = 4,
  Ping = 5,
  Import = 6,
  ReplicateFolder = 6,
  UndoReplicateFolder = 17,
  IntroduceFolder = 19,
  UndoExportBranch = 18,
  GetCil = 7,
  GetVersion = 8,
  GetVault = 9,
  GetDocument = 10,
  PurgeVersion = 11,
  CleanVersion = 12,
  GrabPendingMaster = 13,
  GetLocalSiteMatrix = 14,
  GetRemoteSiteMatrix = 15,
  ReScan = 16,
  Kill = 20,
  KVCommand = 30,
};

inline constexpr std::array<MemberEntry, 22> kRows = {{
    {"Constructor", Constructor, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"Connect", Connect, 0, TC_INT, {0, 0, 0, 0}},
    {"Login", Login, 0, TC_INT, {0, 0, 0, 0}},
    {"Ping", Ping, 1, TC_INT, {TC_STRING, 0, 0, 0}},
    {"Import", Import, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"ReplicateFolder", ReplicateFolder, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"UndoReplicateFolder", UndoReplicateFolder, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"IntroduceFolder", IntroduceFolder, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"UndoExportBranch", UndoExportBranch, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetCil", GetCil, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetVersion", GetVersion, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetVault", GetVault, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"GetDocument", GetDocument, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"PurgeVersion", PurgeVersion, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"CleanVersion", CleanVersion, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GrabPendingMaster", GrabPendingMaster, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetLocalSiteMatrix", GetLocalSiteMatrix, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"GetRemoteSiteMatrix", GetRemoteSiteMatrix, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"ReScan", ReScan, 0, TC_VOID, {0, 0, 0, 0}},
    {"Kill", Kill, 0, TC_VOID, {0, 0, 0, 0}},
    {"KVCommand", KVCommand, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
}};
static_assert(SharedCodes(kRows) == 1, "two rows with one code");

}  // namespace kvserver_member

namespace kvquery_member {

// The codes of the KVQuery members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetProductPattern = 3,
  SetVersionPattern = 4,
  SetDocumentPattern = 5,
  SetStringPattern = 6,
  AddGlobalAttrCondition = 7,
  AddVersionAttrCondition = 8,
};

inline constexpr std::array<MemberEntry, 8> kRows = {{
    {"Constructor", Constructor, 0, TC_VOID, {0, 0, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetProductPattern", SetProductPattern, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetVersionPattern", SetVersionPattern, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetDocumentPattern", SetDocumentPattern, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"SetStringPattern", SetStringPattern, 1, TC_VOID, {TC_STRING, 0, 0, 0}},
    {"AddGlobalAttrCondition", AddGlobalAttrCondition, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"AddVersionAttrCondition", AddVersionAttrCondition, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvquery_member
