// The members of the SV classes, through which the graphical client's
// script reaches the items of its views: per class the enum of its codes
// beside its table (see objects/dispatch/member_tables.h). The codes are also what
// the client's member callbacks receive.
#pragma once

#include <array>

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace svalias_member {

// The codes of the SVAlias members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetAliasName = 6,
  IsCurrent = 7,
  IsSiteAccessOK = 8,
  IsSelected = 9,
};

inline constexpr std::array<MemberEntry, 9> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAliasName", GetAliasName, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsCurrent", IsCurrent, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSiteAccessOK", IsSiteAccessOK, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSelected", IsSelected, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svalias_member

namespace svdocument_member {

// The codes of the SVDocument members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetDocumentName = 6,
  GetProductPath = 7,
  GetDocVersName = 8,
  GetFilespec = 9,
  GetIdentity = 10,
  IsWorking = 11,
  ExistOnDisk = 12,
  UpdateOK = 13,
  UnUpdateOK = 14,
  ReleaseOK = 15,
  DeleteOK = 16,
  OpenOK = 17,
  CopyToMeOK = 18,
  DNDCopyToMeOK = 19,
  LockOK = 20,
  UnLockOK = 21,
  GetOwner = 22,
  IsOwner = 23,
  IsAttributeFile = 24,
  HasModifyAccess = 25,
  IsSelected = 26,
};

inline constexpr std::array<MemberEntry, 26> kRows = {{
    {"Constructor", Constructor, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", GetDocumentName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetProductPath", GetProductPath, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", GetDocVersName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetFilespec", GetFilespec, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetIdentity", GetIdentity, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 0, TC_INT, {0, 0, 0, 0}},
    {"UpdateOK", UpdateOK, 0, TC_INT, {0, 0, 0, 0}},
    {"UnUpdateOK", UnUpdateOK, 0, TC_INT, {0, 0, 0, 0}},
    {"ReleaseOK", ReleaseOK, 0, TC_INT, {0, 0, 0, 0}},
    {"DeleteOK", DeleteOK, 0, TC_INT, {0, 0, 0, 0}},
    {"OpenOK", OpenOK, 0, TC_INT, {0, 0, 0, 0}},
    {"CopyToMeOK", CopyToMeOK, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCopyToMeOK", DNDCopyToMeOK, 1, TC_INT, {TC_SVDOCUMENT, 0, 0, 0}},
    {"LockOK", LockOK, 0, TC_INT, {0, 0, 0, 0}},
    {"UnLockOK", UnLockOK, 0, TC_INT, {0, 0, 0, 0}},
    {"GetOwner", GetOwner, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", IsOwner, 0, TC_INT, {0, 0, 0, 0}},
    {"IsAttributeFile", IsAttributeFile, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", HasModifyAccess, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSelected", IsSelected, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svdocument_member

namespace svdocvers_member {

// The codes of the SVDocVers members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetDocumentName = 6,
  GetDocVersName = 7,
  GetFilespec = 8,
  GetIdentity = 9,
  IsWorking = 10,
  ExistOnDisk = 11,
  DNDCopyToMeOK = 12,
  IsSelected = 13,
};

inline constexpr std::array<MemberEntry, 13> kRows = {{
    {"Constructor", Constructor, 4, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, TC_STRING}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocumentName", GetDocumentName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDocVersName", GetDocVersName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetFilespec", GetFilespec, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetIdentity", GetIdentity, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCopyToMeOK", DNDCopyToMeOK, 1, TC_INT, {TC_SVDOCVERS, 0, 0, 0}},
    {"IsSelected", IsSelected, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svdocvers_member

namespace svexternalfile_member {

// The codes of the SVExternalFile members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetFilespec = 4,
  GetDataLabel = 5,
};

inline constexpr std::array<MemberEntry, 5> kRows = {{
    {"Constructor", Constructor, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetFilespec", GetFilespec, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetDataLabel", GetDataLabel, 0, TC_STRING, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svexternalfile_member

namespace svexternalproduct_member {

// The codes of the SVExternalProduct members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetRootpath = 6,
};

inline constexpr std::array<MemberEntry, 6> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetRootpath", GetRootpath, 0, TC_STRING, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svexternalproduct_member

namespace svproduct_member {

// The codes of the SVProduct members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetProductPath = 6,
  IsExpanded = 7,
  IsOverride = 8,
  ExistOnDisk = 9,
  UnIntroduceOK = 10,
  AssignOK = 11,
  UnAssignOK = 12,
  OverrideOK = 13,
  UnOverrideOK = 14,
  DeleteOK = 15,
  CleanOK = 16,
  CreateDocOK = 17,
  DNDCreateDocOK = 18,
  DNDExternalDropOK = 19,
  GetParent = 20,
  GetOwner = 21,
  IsOwner = 22,
  HasModifyAccess = 23,
  BindOK = 24,
  UnBindOK = 25,
  SuggestKVPath = 26,
  IsSelected = 27,
};

inline constexpr std::array<MemberEntry, 27> kRows = {{
    {"Constructor", Constructor, 3, TC_VOID, {TC_STRING, TC_STRING, TC_STRING, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetProductPath", GetProductPath, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsExpanded", IsExpanded, 0, TC_INT, {0, 0, 0, 0}},
    {"IsOverride", IsOverride, 0, TC_INT, {0, 0, 0, 0}},
    {"ExistOnDisk", ExistOnDisk, 0, TC_INT, {0, 0, 0, 0}},
    {"UnIntroduceOK", UnIntroduceOK, 0, TC_INT, {0, 0, 0, 0}},
    {"AssignOK", AssignOK, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"UnAssignOK", UnAssignOK, 0, TC_INT, {0, 0, 0, 0}},
    {"OverrideOK", OverrideOK, 0, TC_INT, {0, 0, 0, 0}},
    {"UnOverrideOK", UnOverrideOK, 0, TC_INT, {0, 0, 0, 0}},
    {"DeleteOK", DeleteOK, 1, TC_INT, {TC_INT, 0, 0, 0}},
    {"CleanOK", CleanOK, 0, TC_INT, {0, 0, 0, 0}},
    {"CreateDocOK", CreateDocOK, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCreateDocOK", DNDCreateDocOK, 1, TC_INT, {TC_SVDOCUMENT, 0, 0, 0}},
    {"DNDExternalDropOK", DNDExternalDropOK, 0, TC_INT, {0, 0, 0, 0}},
    {"GetParent", GetParent, 0, TC_SVPRODUCT, {0, 0, 0, 0}},
    {"GetOwner", GetOwner, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", IsOwner, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", HasModifyAccess, 0, TC_INT, {0, 0, 0, 0}},
    {"BindOK", BindOK, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"UnBindOK", UnBindOK, 1, TC_INT, {TC_SVPRODUCT, 0, 0, 0}},
    {"SuggestKVPath", SuggestKVPath, 0, TC_KVPATH, {0, 0, 0, 0}},
    {"IsSelected", IsSelected, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svproduct_member

namespace svversion_member {

// The codes of the SVVersion members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  GetProductName = 4,
  GetVersionName = 5,
  GetBranchName = 6,
  GetAncestorName = 7,
  IsCurrent = 8,
  IsWorking = 9,
  IsSiteAccessOK = 10,
  SetOK = 11,
  UpdateOK = 12,
  BranchOK = 13,
  ReleaseOK = 14,
  DiffOK = 15,
  MergeOK = 16,
  DeleteOK = 17,
  BringoverOK = 18,
  CopyOK = 19,
  GetOwner = 20,
  IsOwner = 21,
  HasModifyAccess = 22,
  DNDCreateDocOK = 23,
  IsSelected = 24,
};

inline constexpr std::array<MemberEntry, 24> kRows = {{
    {"Constructor", Constructor, 2, TC_VOID, {TC_STRING, TC_STRING, 0, 0}},
    {"IsNull", IsNull, 0, TC_INT, {0, 0, 0, 0}},
    {"SetNull", SetNull, 0, TC_VOID, {0, 0, 0, 0}},
    {"GetProductName", GetProductName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetVersionName", GetVersionName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetBranchName", GetBranchName, 0, TC_STRING, {0, 0, 0, 0}},
    {"GetAncestorName", GetAncestorName, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsCurrent", IsCurrent, 0, TC_INT, {0, 0, 0, 0}},
    {"IsWorking", IsWorking, 0, TC_INT, {0, 0, 0, 0}},
    {"IsSiteAccessOK", IsSiteAccessOK, 0, TC_INT, {0, 0, 0, 0}},
    {"SetOK", SetOK, 0, TC_INT, {0, 0, 0, 0}},
    {"UpdateOK", UpdateOK, 0, TC_INT, {0, 0, 0, 0}},
    {"BranchOK", BranchOK, 0, TC_INT, {0, 0, 0, 0}},
    {"ReleaseOK", ReleaseOK, 0, TC_INT, {0, 0, 0, 0}},
    {"DiffOK", DiffOK, 0, TC_INT, {0, 0, 0, 0}},
    {"MergeOK", MergeOK, 1, TC_INT, {TC_SVVERSION, 0, 0, 0}},
    {"DeleteOK", DeleteOK, 0, TC_INT, {0, 0, 0, 0}},
    {"BringoverOK", BringoverOK, 1, TC_INT, {TC_SVVERSION, 0, 0, 0}},
    {"CopyOK", CopyOK, 0, TC_INT, {0, 0, 0, 0}},
    {"GetOwner", GetOwner, 0, TC_STRING, {0, 0, 0, 0}},
    {"IsOwner", IsOwner, 0, TC_INT, {0, 0, 0, 0}},
    {"HasModifyAccess", HasModifyAccess, 0, TC_INT, {0, 0, 0, 0}},
    {"DNDCreateDocOK", DNDCreateDocOK, 1, TC_INT, {TC_SVDOCVERS, 0, 0, 0}},
    {"IsSelected", IsSelected, 0, TC_INT, {0, 0, 0, 0}},
}};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svversion_member
