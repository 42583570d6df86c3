// The members of the script's native classes (File, Directory, StringTree,
// CacheItem, MergeState): per class a namespace <class>_member with the enum
// Code of its member codes, written in the order of its rows, and kRows, its
// table, whose rows give their codes by those names; a static_assert ties
// the two (see member_codes.h). The holders' dispatchers switch on the
// same names.
#pragma once

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace native_types {
inline constexpr TypeCode S = TC_STRING;
inline constexpr TypeCode I = TC_INT;
inline constexpr TypeCode V = TC_VOID;
inline constexpr TypeCode SL = TC_STRINGLIST;
inline constexpr TypeCode KD = TC_KVDOCUMENTLIST;
inline constexpr TypeCode KP = TC_KVPRODUCTLIST;
inline constexpr TypeCode ST = TC_STRINGTREE;
}  // namespace native_types

namespace cacheitem_member {

using namespace native_types;

// The codes of the CacheItem members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Exists = 4,
  Remove = 5,
  Get = 6,
  Set = 7,
  ShowChildren = 8,
};

inline constexpr MemberEntry kRows[] = {
    {"Constructor", Constructor, 1, V, {S}},
    {"IsNull", IsNull, 0, I, {}},
    {"SetNull", SetNull, 0, V, {}},
    {"Exists", Exists, 0, I, {}},
    {"Remove", Remove, 0, V, {}},
    {"Get", Get, 0, S, {}},
    {"Set", Set, 1, V, {S}},
    {"ShowChildren", ShowChildren, 0, SL, {}},
};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace cacheitem_member

namespace directory_member {

using namespace native_types;

// The codes of the Directory members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Create = 4,
  Remove = 5,
  Exists = 6,
  IsValid = 7,
  GetFilespec = 8,
  BaptizeSubDir = 9,
  BaptizeFile = 10,
  ShowProducts = 11,
};

inline constexpr MemberEntry kRows[] = {
    {"Constructor", Constructor, 1, V, {S}},
    {"IsNull", IsNull, 0, I, {}},
    {"SetNull", SetNull, 0, V, {}},
    {"Create", Create, 0, V, {}},
    {"Remove", Remove, 0, V, {}},
    {"Exists", Exists, 0, I, {}},
    {"IsValid", IsValid, 0, I, {}},
    {"GetFilespec", GetFilespec, 0, S, {}},
    {"BaptizeSubDir", BaptizeSubDir, 1, S, {S}},
    {"BaptizeFile", BaptizeFile, 1, S, {S}},
    {"ShowProducts", ShowProducts, 0, SL, {}},
};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace directory_member

namespace file_member {

using namespace native_types;

// The codes of the File members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Write = 4,
  Append = 5,
  Read = 6,
  Exists = 7,
  Remove = 8,
  GetFilespec = 9,
  IsValid = 10,
  IsKVFile = 11,
  IsOrvaR6File = 12,
  GetName = 13,
  GetType = 14,
  GetDirectory = 15,
  GetDevice = 16,
  GetRoot = 17,
  GetNode = 18,
  GetProduct = 19,
  GetVersion = 20,
  GetFileVersion = 21,
  GetFormat = 22,
  CopyToMe = 23,
  GetMTime = 24,
};

inline constexpr MemberEntry kRows[] = {
    {"Constructor", Constructor, 1, V, {S}},
    {"IsNull", IsNull, 0, I, {}},
    {"SetNull", SetNull, 0, V, {}},
    {"Write", Write, 1, V, {SL}},
    {"Append", Append, 1, V, {SL}},
    {"Read", Read, 0, SL, {}},
    {"Exists", Exists, 0, I, {}},
    {"Remove", Remove, 0, V, {}},
    {"GetFilespec", GetFilespec, 0, S, {}},
    {"IsValid", IsValid, 0, I, {}},
    {"IsKVFile", IsKVFile, 0, I, {}},
    {"IsOrvaR6File", IsOrvaR6File, 0, I, {}},
    {"GetName", GetName, 0, S, {}},
    {"GetType", GetType, 0, S, {}},
    {"GetDirectory", GetDirectory, 0, S, {}},
    {"GetDevice", GetDevice, 0, S, {}},
    {"GetRoot", GetRoot, 0, S, {}},
    {"GetNode", GetNode, 0, S, {}},
    {"GetProduct", GetProduct, 0, S, {}},
    {"GetVersion", GetVersion, 0, S, {}},
    {"GetFileVersion", GetFileVersion, 0, S, {}},
    {"GetFormat", GetFormat, 0, S, {}},
    {"CopyToMe", CopyToMe, 1, V, {TC_FILE}},
    {"GetMTime", GetMTime, 0, I, {}},
};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace file_member

namespace mergestate_member {

using namespace native_types;

// The codes of the MergeState members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  ShowNewDocuments = 4,
  ShowChangedDocuments = 5,
  ShowResolvedDocuments = 6,
  ShowDeletedDocuments = 7,
  ShowDocumentConflicts = 8,
  ShowNewProducts = 9,
  ShowChangedProducts = 10,
  ShowResolvedProducts = 11,
  ShowDeletedProducts = 12,
  ShowProductConflicts = 13,
  ResolveConflict = 14,
  UnResolveConflict = 15,
  BringOver = 16,
  FileMerge = 17,
  MergeOK = 18,
  BringOverOK = 19,
  ResolveOK = 20,
};

inline constexpr MemberEntry kRows[] = {
    {"Constructor", Constructor, 2, V, {TC_KVVERSION, TC_KVVERSION}},
    {"IsNull", IsNull, 0, I, {}},
    {"SetNull", SetNull, 0, V, {}},
    {"ShowNewDocuments", ShowNewDocuments, 0, KD, {}},
    {"ShowChangedDocuments", ShowChangedDocuments, 0, KD, {}},
    {"ShowResolvedDocuments", ShowResolvedDocuments, 0, KD, {}},
    {"ShowDeletedDocuments", ShowDeletedDocuments, 0, KD, {}},
    {"ShowDocumentConflicts", ShowDocumentConflicts, 0, KD, {}},
    {"ShowNewProducts", ShowNewProducts, 0, KP, {}},
    {"ShowChangedProducts", ShowChangedProducts, 0, KP, {}},
    {"ShowResolvedProducts", ShowResolvedProducts, 0, KP, {}},
    {"ShowDeletedProducts", ShowDeletedProducts, 0, KP, {}},
    {"ShowProductConflicts", ShowProductConflicts, 0, KP, {}},
    {"ResolveConflict", ResolveConflict, 1, V, {S}},
    {"UnResolveConflict", UnResolveConflict, 1, V, {S}},
    {"BringOver", BringOver, 0, V, {}},
    {"FileMerge", FileMerge, 2, V, {S, S}},
    {"MergeOK", MergeOK, 0, I, {}},
    {"BringOverOK", BringOverOK, 0, I, {}},
    {"ResolveOK", ResolveOK, 0, I, {}},
};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace mergestate_member

namespace stringtree_member {

using namespace native_types;

// The codes of the StringTree members, in the order of the rows below.
enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
  Exists = 4,
  Remove = 5,
  Get = 6,
  GetList = 7,
  GetTree = 8,
  Set = 9,
  SetList = 10,
  SetTree = 11,
  ShowChildren = 12,
  ReadList = 13,
  WriteList = 14,
  MergeTree = 15,
};

inline constexpr MemberEntry kRows[] = {
    {"Constructor", Constructor, 0, V, {}},
    {"IsNull", IsNull, 0, I, {}},
    {"SetNull", SetNull, 0, V, {}},
    {"Exists", Exists, 1, I, {S}},
    {"Remove", Remove, 1, V, {S}},
    {"Get", Get, 1, S, {S}},
    {"GetList", GetList, 1, SL, {S}},
    {"GetTree", GetTree, 1, ST, {S}},
    {"Set", Set, 2, V, {S, S}},
    {"SetList", SetList, 2, V, {S, SL}},
    {"SetTree", SetTree, 2, V, {S, ST}},
    {"ShowChildren", ShowChildren, 1, SL, {S}},
    {"ReadList", ReadList, 1, V, {SL}},
    {"WriteList", WriteList, 0, SL, {}},
    {"MergeTree", MergeTree, 1, V, {ST}},
};
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace stringtree_member
