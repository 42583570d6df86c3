// The members of the script's native classes (File, Directory, StringTree,
// CacheItem, MergeState): per class a namespace <class>_member in which its member list,
// script/values/members/<class>.def, is expanded into the enum Code of its
// member codes and kRows, its table (see member_list.inc). The holders'
// dispatchers switch on the same names.
#pragma once

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace cacheitem_member {

#define MEMBER_LIST "script/values/members/cacheitem.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace cacheitem_member

namespace directory_member {

#define MEMBER_LIST "script/values/members/directory.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace directory_member

namespace file_member {

#define MEMBER_LIST "script/values/members/file.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace file_member

namespace mergestate_member {

#define MEMBER_LIST "script/values/members/mergestate.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace mergestate_member

namespace stringtree_member {

#define MEMBER_LIST "script/values/members/stringtree.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace stringtree_member
