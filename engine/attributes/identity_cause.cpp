/*
 * Words the error messages for document identities that lead to no document. cmd_IdentityCause
 * opens the identity and turns the resolve result into a phrase, which cmd_ReportIllegalIdentity
 * appends to its message. cmd_ReportNoDocument opens nothing and builds its text from the parsed
 * identity alone.
 */
#include "engine/attributes/identity_cause.h"

#include <memory>

#include "base/db/cil_files.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

std::string cmd_IdentityCause(std::string_view identity) {
  // Lasts until the return, so the caller's message is the one that speaks for this look-up.
  SilenceScope quiet;
  const std::unique_ptr<DocHandle> document = doc_Open(identity);
  if (!document) return "not a name of a document";
  ManagedSource* managed = document->source().AsManaged();
  if (!managed) return "not of the form (product;version)name";
  VersionSpec spec;
  // The parse only supplies words for the phrases; the verdict comes from ResolveResult().
  spec.Parse(identity);
  const std::string version = spec.version.empty() ? std::string("its current version") : spec.version;
  // Product manual without a version gives "(manual;its current version)".
  const std::string where = "(" + spec.product + ";" + version + ")";
  switch (managed->ResolveResult()) {
    case MANAGED_RESOLVED:
      return {};
    case MANAGED_NO_DEFAULT_VERSION:
      return "product " + spec.product + " has no current version (name one, or set version)";
    case MANAGED_UNKNOWN_PRODUCT:
      return "unknown product: " + spec.product;
    case MANAGED_UNKNOWN_VERSION:
      return "unknown version: " + where;
    case MANAGED_NO_DOCUMENT:
      return "no document " + spec.path + " in " + where;
    case MANAGED_NOT_UNIQUE:
      return "more than one document version fits; name its id";
    case MANAGED_UNKNOWN_DOCUMENT_VERSION:
      return "unknown document version: " + spec.id;
    // Any other result looks like a resolved one to the caller: no cause is added.
    default:
      return {};
  }
}

void cmd_ReportNoDocument(const char* context, std::string_view identity) {
  VersionSpec spec;
  // An identity that does not parse produces no message at all.
  if (spec.Parse(identity) != 0) return;
  const std::string version = spec.version.empty() ? std::string("its current version") : spec.version;
  msg_ReportF(MSG_ERROR, "%s: %s: no document %s in (%s;%s)", context, std::string(identity),
              spec.path, spec.product, version);
}

void cmd_ReportIllegalIdentity(const char* context, std::string_view identity) {
  // Taken before the look-up, which can raise the count; read later, it would hide the change.
  const unsigned long long unread = cil_DamagedLists();
  const std::string cause = cmd_IdentityCause(identity);
  // The look-up met a list it could not read: that list, not the identity,
  // is at fault, and is named as every reader names it.
  if (cil_DamagedLists() != unread) {
    const std::string failure = cil_LastReadFailure();
    cil_ReportReadFailure(failure);
    return;
  }
  const std::string shown(identity);
  if (cause.empty()) {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s", context, shown);
  } else {
    msg_ReportF(MSG_ERROR, "%s: illegal document identity: %s: %s", context, shown, cause);
  }
}
