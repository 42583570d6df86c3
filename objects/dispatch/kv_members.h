// The members of the KV classes, through which scripts reach the product
// database: per class one list, objects/dispatch/members/<class>.def,
// expanded into the enum of its codes and its table (see
// script/values/member_list.inc and objects/dispatch/member_tables.h).
#pragma once

#include <array>

#include "script/values/member_codes.h"
#include "script/values/member_table.h"

namespace kvfilter_member {

// MEMBER_LIST must be defined just before the include, which reads it to find the list to expand.
// The include stands inside the namespace, so each class gets its own codes and its own kRows, and
// it has to work repeatedly within one translation unit.
#define MEMBER_LIST "objects/dispatch/members/kvfilter.def"
#include "script/values/member_list.inc"
// Checked while compiling: a member put in the wrong place in the list stops the build instead of
// misleading a script at run time.
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvfilter_member

namespace kvalias_member {

#define MEMBER_LIST "objects/dispatch/members/kvalias.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvalias_member

namespace kvbranch_member {

#define MEMBER_LIST "objects/dispatch/members/kvbranch.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvbranch_member

namespace kvpath_member {

#define MEMBER_LIST "objects/dispatch/members/kvpath.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvpath_member

namespace kvdocument_member {

// A code added to this list also needs a case in one of the three DocumentCall groups, or
// DispatchDocumentMember answers 0 for it.
#define MEMBER_LIST "objects/dispatch/members/kvdocument.def"
#include "script/values/member_list.inc"
// This asks for one row per code but not for code order, so nothing may rely on a row's position
// matching its code.
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace kvdocument_member

namespace kvdocvers_member {

// Names such as Exists and IsWorking are also KVDocument members; the separate namespaces keep the
// codes apart. A new code needs its case in DispatchDocVersMember.
#define MEMBER_LIST "objects/dispatch/members/kvdocvers.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdocvers_member

namespace kvversion_member {

#define MEMBER_LIST "objects/dispatch/members/kvversion.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvversion_member

namespace kvproduct_member {

#define MEMBER_LIST "objects/dispatch/members/kvproduct.def"
#include "script/values/member_list.inc"
// As for KVDocument, the rows may stand out of code order.
static_assert(CodesNameOneRowEach(kRows), "two rows with one code, or a code without its row");

}  // namespace kvproduct_member

namespace kvattribute_member {

#define MEMBER_LIST "objects/dispatch/members/kvattribute.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvattribute_member

namespace kvdocversattr_member {

#define MEMBER_LIST "objects/dispatch/members/kvdocversattr.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvdocversattr_member

namespace kvserver_member {

#define MEMBER_LIST "objects/dispatch/members/kvserver.def"
#include "script/values/member_list.inc"
// The result must be exactly 1, so a list change that makes it 0 stops the build just as one that
// makes it 2. Code order is not asserted for this class.
static_assert(SharedCodes(kRows) == 1, "two rows with one code");

}  // namespace kvserver_member

namespace kvquery_member {

#define MEMBER_LIST "objects/dispatch/members/kvquery.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace kvquery_member
