// Member tables: one row per method of a script class. The semantic check
// types member calls from them and every dispatcher switches on the member
// code. Codes are the class's own numbers, not row positions: the table
// order is the lookup and listing order, and a code may be out of order or
// shared by two rows.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "script/lexing/type_code.h"

struct MemberEntry {
  const char* name;
  int code;          // the dispatch number; 0 in the tables of expected callbacks
  int arg_count;     // 0 to 4
  TypeCode result;   // TC_VOID when the member gives no value
  TypeCode args[4];  // unused positions are 0
};

using MemberTable = std::span<const MemberEntry>;

// Names compare exactly (case-sensitive); the first row of that name wins.
const MemberEntry* FindMember(std::string_view name, MemberTable table);
int MemberExists(std::string_view name, MemberTable table);
int MemberArgCountIs(std::string_view name, int n, MemberTable table);
// Positions 1 to 4; any other position answers 0.
int MemberArgTypeIs(std::string_view name, int position, TypeCode type, MemberTable table);
TypeCode MemberResultType(std::string_view name, MemberTable table);

// Dotted names. SplitFirstName: 1 with head/rest around the first '.', or 0
// with the whole name in rest. LastNamePart: 1 with the text after the last
// '.', or 0 with the whole name when there is no '.' or it is the first
// character.
int SplitFirstName(std::string_view name, std::string& head, std::string& rest);
int LastNamePart(std::string_view name, std::string& out);
