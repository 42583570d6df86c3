// The member tables of the object model's script classes: the KV classes
// (24 to 35), through which scripts reach the product database, and the SV
// classes (36 to 42), through which the graphical client's script reaches
// the items of its views. Each row: name, dispatch code, argument count,
// result, argument types. The table order is the lookup and listing order;
// the codes are what the dispatchers switch on.
//
// Each class has a namespace <class>_member: the enum Code names its
// members' codes in the order of its rows, kRows is its table, whose rows
// give their codes by those names, and a static_assert ties the two (see
// script/values/member_codes.h). Dispatchers switch on the same names.
// The enums and tables: objects/dispatch/kv_members.h and objects/dispatch/sv_members.h.
#pragma once

#include "script/values/member_table.h"

// The table of a KV or SV class; empty for any other code.
MemberTable ObjectModelMembers(TypeCode code);
