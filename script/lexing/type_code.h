// Script value types: the numbers 1 to 42 that name every type a script
// value can have. Scripts, stored member tables and the object model all
// speak these numbers, so they never change.
#pragma once

#include <string_view>

using TypeCode = int;

enum : TypeCode {
  TC_CACHEITEM = 1,
  TC_FUNCTION = 2,  // not declarable: made when a function name is used as a value
  TC_DIRECTORY = 3,
  TC_FILE = 4,
  TC_FLOAT = 5,
  TC_INT = 6,
  TC_MERGESTATE = 7,
  TC_STRING = 8,
  TC_STRINGTREE = 9,
  TC_VOID = 10,
  TC_KVALIASLIST = 11,
  TC_KVBRANCHLIST = 12,
  TC_KVDOCUMENTLIST = 13,
  TC_KVDOCVERSLIST = 14,
  TC_KVPATHLIST = 15,
  TC_KVPRODUCTLIST = 16,
  TC_KVVERSIONLIST = 17,
  TC_SVALIASLIST = 18,
  TC_SVDOCUMENTLIST = 19,
  TC_SVDOCVERSLIST = 20,
  TC_SVPRODUCTLIST = 21,
  TC_SVVERSIONLIST = 22,
  TC_STRINGLIST = 23,
  TC_KVALIAS = 24,
  TC_KVATTRIBUTE = 25,
  TC_KVBRANCH = 26,
  TC_KVDOCUMENT = 27,
  TC_KVDOCVERS = 28,
  TC_KVDOCVERSATTR = 29,
  TC_KVFILTER = 30,
  TC_KVQUERY = 31,
  TC_KVPATH = 32,
  TC_KVPRODUCT = 33,
  TC_KVVERSION = 34,
  TC_KVSERVER = 35,
  TC_SVALIAS = 36,
  TC_SVDOCUMENT = 37,
  TC_SVDOCVERS = 38,
  TC_SVEXTERNALFILE = 39,
  TC_SVEXTERNALPRODUCT = 40,
  TC_SVPRODUCT = 41,
  TC_SVVERSION = 42,
};

// Range tests of the vocabulary (1/0).
int IsBasicType(TypeCode code);  // 1 to 23, lists included
int IsListType(TypeCode code);   // 11 to 23
int IsKvType(TypeCode code);     // 24 to 35
int IsSvType(TypeCode code);     // 36 to 42

// The name a script writes for the type ("Function" for 2); empty outside 1-42.
std::string_view TypeCodeName(TypeCode code);
// The element type of a list type, 0 for every other code.
TypeCode ListElementType(TypeCode code);
