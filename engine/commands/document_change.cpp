#include "engine/commands/document_change.h"

#include <string>

#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"

std::unique_ptr<ProductChange> life_BeginDocumentChange(const char* context, std::string_view identity,
                                                        const DocumentOpening& how, VersionSpec& spec) {
  // The product is found before the identity is opened: the identity's
  // look-up of a given version answers from what this one read, and the
  // change takes the place, so that the product list is read once.
  CilLocation place;
  VersionSpec given;
  if (given.Parse(identity) == 0 && !given.product.empty() && cil_IsSafeName(given.product)) {
    // Quiet: whatever this finds wrong, opening the identity reports.
    SilenceScope quiet;
    if (cmd_LocateProduct(context, given.product, place) != 0) place = CilLocation();
  }
  if (life_OpenIdentity(context, identity, spec) != 0) return nullptr;
  const std::string version = life_VersionOr(spec);
  auto change = !place.entry.empty() && cil_SameName(place.name, spec.product)
                    ? std::make_unique<ProductChange>(context, spec.product, std::move(place))
                    : std::make_unique<ProductChange>(context, spec.product);
  if (change->Begin(std::string_view(version)) != 0) return nullptr;
  // The main file's lock comes before the load, so that what is loaded is
  // what the command will write back.
  if (how.lock_main && change->LockMore(spec.product, std::nullopt) != 0) return nullptr;
  const int loaded =
      how.whole_version
          ? change->Load(std::string_view(version))
          : change->Load(std::string_view(version), std::string_view(spec.path), spec.id, how.flags);
  if (loaded != 0) return nullptr;
  // A document being worked on has no file number yet: its file is the
  // working copy, not one in the store.
  const bool updated = change->Model().EntryFileNumber() <= 0;
  if (how.must_be == DocumentOpening::Update::kUpdated && !updated) {
    msg_ReportF(MSG_ERROR, "%s: document is not updated", context);
    return nullptr;
  }
  if (how.must_be == DocumentOpening::Update::kReleased && updated) {
    msg_ReportF(MSG_ERROR, "%s: document is already updated", context);
    return nullptr;
  }
  return change;
}
