// The members of the SV classes, through which the graphical client's
// script reaches the items of its views: per class one list,
// objects/dispatch/members/<class>.def, expanded into the enum of its codes
// and its table (see script/values/member_list.inc and
// objects/dispatch/member_tables.h). The codes are also what
// the client's member callbacks receive.
#pragma once

#include <array>

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace svalias_member {

#define MEMBER_LIST "objects/dispatch/members/svalias.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svalias_member

namespace svdocument_member {

#define MEMBER_LIST "objects/dispatch/members/svdocument.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svdocument_member

namespace svdocvers_member {

#define MEMBER_LIST "objects/dispatch/members/svdocvers.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svdocvers_member

namespace svexternalfile_member {

#define MEMBER_LIST "objects/dispatch/members/svexternalfile.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svexternalfile_member

namespace svexternalproduct_member {

#define MEMBER_LIST "objects/dispatch/members/svexternalproduct.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svexternalproduct_member

namespace svproduct_member {

#define MEMBER_LIST "objects/dispatch/members/svproduct.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svproduct_member

namespace svversion_member {

#define MEMBER_LIST "objects/dispatch/members/svversion.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace svversion_member
