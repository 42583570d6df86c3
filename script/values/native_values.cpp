/*
 * Maps a type code to the member rows of its class, returned as a view of static data, so holders
 * can keep it without copying.
 */
#include "script/values/native_values.h"

#include "script/values/native_members.h"

MemberTable NativeMemberTable(TypeCode code) {
  switch (code) {
    case TC_CACHEITEM:
      return cacheitem_member::kRows;
    case TC_DIRECTORY:
      return directory_member::kRows;
    case TC_FILE:
      return file_member::kRows;
    case TC_MERGESTATE:
      return mergestate_member::kRows;
    case TC_STRINGTREE:
      return stringtree_member::kRows;
    default:
      return {};
  }
}
