// The member codes of the built-in view objects SVProductView, SVVersionView
// and SVLogView. Each object's member list,
// script/host/members/<object>.def, makes both these codes and the member
// tables (builtin_objects.cpp); the client's dispatchers, which carry the
// calls out, switch on the same names.
// The numbers are the ones compiled scripts hold: they never change.
#pragma once

namespace productview_member {

#define MEMBER_LIST "script/host/members/productview.def"
#include "script/values/member_codes.inc"
#undef MEMBER_LIST

}  // namespace productview_member

namespace versionview_member {

#define MEMBER_LIST "script/host/members/versionview.def"
#include "script/values/member_codes.inc"
#undef MEMBER_LIST

}  // namespace versionview_member

namespace logview_member {

#define MEMBER_LIST "script/host/members/logview.def"
#include "script/values/member_codes.inc"
#undef MEMBER_LIST

}  // namespace logview_member
