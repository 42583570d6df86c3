/*
 * Answers the member table of an object-model class from its type code, through one switch over
 * the twelve KV and seven SV codes. A caller such as the SV holder then finds a script's member
 * name in that table and passes the row's code on to whatever serves the call. A new class needs
 * its case here, or its members stay unknown.
 */
#include "objects/dispatch/member_tables.h"

#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/sv_members.h"

MemberTable ObjectModelMembers(TypeCode code) {
  switch (code) {
    case TC_KVALIAS:
      return kvalias_member::kRows;
    case TC_KVATTRIBUTE:
      return kvattribute_member::kRows;
    case TC_KVBRANCH:
      return kvbranch_member::kRows;
    case TC_KVDOCUMENT:
      return kvdocument_member::kRows;
    case TC_KVDOCVERS:
      return kvdocvers_member::kRows;
    case TC_KVDOCVERSATTR:
      return kvdocversattr_member::kRows;
    case TC_KVFILTER:
      return kvfilter_member::kRows;
    case TC_KVQUERY:
      return kvquery_member::kRows;
    case TC_KVPATH:
      return kvpath_member::kRows;
    case TC_KVPRODUCT:
      return kvproduct_member::kRows;
    case TC_KVVERSION:
      return kvversion_member::kRows;
    case TC_KVSERVER:
      return kvserver_member::kRows;
    case TC_SVALIAS:
      return svalias_member::kRows;
    case TC_SVDOCUMENT:
      return svdocument_member::kRows;
    case TC_SVDOCVERS:
      return svdocvers_member::kRows;
    case TC_SVEXTERNALFILE:
      return svexternalfile_member::kRows;
    case TC_SVEXTERNALPRODUCT:
      return svexternalproduct_member::kRows;
    case TC_SVPRODUCT:
      return svproduct_member::kRows;
    case TC_SVVERSION:
      return svversion_member::kRows;
    // An empty table has no rows, so a member lookup on such a type finds nothing.
    default:
      return {};
  }
}
