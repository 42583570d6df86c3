#include "script/values/native_values.h"

namespace {

constexpr TypeCode S = TC_STRING;
constexpr TypeCode I = TC_INT;
constexpr TypeCode V = TC_VOID;
constexpr TypeCode SL = TC_STRINGLIST;

constexpr MemberEntry kCacheItemMembers[] = {
    {"Constructor", 1, 1, V, {S}},  {"IsNull", 2, 0, I, {}}, {"SetNull", 3, 0, V, {}},
    {"Exists", 4, 0, I, {}},        {"Remove", 5, 0, V, {}}, {"Get", 6, 0, S, {}},
    {"Set", 7, 1, V, {S}},          {"ShowChildren", 8, 0, SL, {}},
};

constexpr MemberEntry kDirectoryMembers[] = {
    {"Constructor", 1, 1, V, {S}},    {"IsNull", 2, 0, I, {}},
    {"SetNull", 3, 0, V, {}},         {"Create", 4, 0, V, {}},
    {"Remove", 5, 0, V, {}},          {"Exists", 6, 0, I, {}},
    {"IsValid", 7, 0, I, {}},         {"GetFilespec", 8, 0, S, {}},
    {"BaptizeSubDir", 9, 1, S, {S}},  {"BaptizeFile", 10, 1, S, {S}},
    {"ShowProducts", 11, 0, SL, {}},
};

constexpr MemberEntry kFileMembers[] = {
    {"Constructor", 1, 1, V, {S}},       {"IsNull", 2, 0, I, {}},
    {"SetNull", 3, 0, V, {}},            {"Write", 4, 1, V, {SL}},
    {"Append", 5, 1, V, {SL}},           {"Read", 6, 0, SL, {}},
    {"Exists", 7, 0, I, {}},             {"Remove", 8, 0, V, {}},
    {"GetFilespec", 9, 0, S, {}},        {"IsValid", 10, 0, I, {}},
    {"IsKVFile", 11, 0, I, {}},          {"IsOrvaR6File", 12, 0, I, {}},
    {"GetName", 13, 0, S, {}},           {"GetType", 14, 0, S, {}},
    {"GetDirectory", 15, 0, S, {}},      {"GetDevice", 16, 0, S, {}},
    {"GetRoot", 17, 0, S, {}},           {"GetNode", 18, 0, S, {}},
    {"GetProduct", 19, 0, S, {}},        {"GetVersion", 20, 0, S, {}},
    {"GetFileVersion", 21, 0, S, {}},    {"GetFormat", 22, 0, S, {}},
    {"CopyToMe", 23, 1, V, {TC_FILE}},   {"GetMTime", 24, 0, I, {}},
};

constexpr TypeCode KD = TC_KVDOCUMENTLIST;
constexpr TypeCode KP = TC_KVPRODUCTLIST;

constexpr MemberEntry kMergeStateMembers[] = {
    {"Constructor", 1, 2, V, {TC_KVVERSION, TC_KVVERSION}},
    {"IsNull", 2, 0, I, {}},
    {"SetNull", 3, 0, V, {}},
    {"ShowNewDocuments", 4, 0, KD, {}},
    {"ShowChangedDocuments", 5, 0, KD, {}},
    {"ShowResolvedDocuments", 6, 0, KD, {}},
    {"ShowDeletedDocuments", 7, 0, KD, {}},
    {"ShowDocumentConflicts", 8, 0, KD, {}},
    {"ShowNewProducts", 9, 0, KP, {}},
    {"ShowChangedProducts", 10, 0, KP, {}},
    {"ShowResolvedProducts", 11, 0, KP, {}},
    {"ShowDeletedProducts", 12, 0, KP, {}},
    {"ShowProductConflicts", 13, 0, KP, {}},
    {"ResolveConflict", 14, 1, V, {S}},
    {"UnResolveConflict", 15, 1, V, {S}},
    {"BringOver", 16, 0, V, {}},
    {"FileMerge", 17, 2, V, {S, S}},
    {"MergeOK", 18, 0, I, {}},
    {"BringOverOK", 19, 0, I, {}},
    {"ResolveOK", 20, 0, I, {}},
};

constexpr TypeCode ST = TC_STRINGTREE;

constexpr MemberEntry kStringTreeMembers[] = {
    {"Constructor", 1, 0, V, {}},          {"IsNull", 2, 0, I, {}},
    {"SetNull", 3, 0, V, {}},              {"Exists", 4, 1, I, {S}},
    {"Remove", 5, 1, V, {S}},              {"Get", 6, 1, S, {S}},
    {"GetList", 7, 1, SL, {S}},            {"GetTree", 8, 1, ST, {S}},
    {"Set", 9, 2, V, {S, S}},              {"SetList", 10, 2, V, {S, SL}},
    {"SetTree", 11, 2, V, {S, ST}},        {"ShowChildren", 12, 1, SL, {S}},
    {"ReadList", 13, 1, V, {SL}},          {"WriteList", 14, 0, SL, {}},
    {"MergeTree", 15, 1, V, {ST}},
};

}  // namespace

MemberTable NativeMemberTable(TypeCode code) {
  switch (code) {
    case TC_CACHEITEM:
      return kCacheItemMembers;
    case TC_DIRECTORY:
      return kDirectoryMembers;
    case TC_FILE:
      return kFileMembers;
    case TC_MERGESTATE:
      return kMergeStateMembers;
    case TC_STRINGTREE:
      return kStringTreeMembers;
    default:
      return {};
  }
}
