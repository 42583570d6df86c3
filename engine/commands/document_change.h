// The opening the document commands share (delete, release, restore, update
// and unupdate document): the identity opened to its canonical form, then a
// ProductChange begun on its product and version and the version loaded.
//
// Life: life_BeginDocumentChange hands back a change in the loaded state,
// its model positioned on the version and (unless the whole version was
// asked for) on the document; the handler goes on through the change and
// ends it. On any failure the step reported it, the change is already
// ended and nothing comes back.
#pragma once

#include <memory>
#include <string_view>

#include "base/names/identity_text.h"
#include "engine/change/product_change.h"

struct DocumentOpening {
  CheckFlags flags;             // the checks of the load
  bool lock_main = false;       // the product's main cil file locked too, before the load
  bool whole_version = false;   // load the version alone, without looking up the document
  // Whether the document must be being worked on (updated: its file is a
  // working copy) or must not (released: its file is in the store).
  enum class Update { kEither, kUpdated, kReleased };
  Update must_be = Update::kEither;

  // A document of a work version.
  static DocumentOpening WorkDocument() {
    DocumentOpening how;
    how.flags.must_be_work = true;
    how.flags.item_must_be_document = true;
    return how;
  }
  // A document of a work version that is being worked on (unupdate, release).
  static DocumentOpening UpdatedDocument() {
    DocumentOpening how = WorkDocument();
    how.must_be = Update::kUpdated;
    return how;
  }
  // A document of a work version that is not being worked on (update).
  static DocumentOpening ReleasedDocument() {
    DocumentOpening how = WorkDocument();
    how.must_be = Update::kReleased;
    return how;
  }
  // A document of any version (restore).
  static DocumentOpening AnyDocument() {
    DocumentOpening how;
    how.flags.item_must_be_document = true;
    return how;
  }
};

// `spec` receives the canonical identity. Reports at level 8 with the
// context as prefix (see life_OpenIdentity and ProductChange), "%s:
// document is not updated" when an updated document was asked for and "%s:
// document is already updated" when a released one was.
std::unique_ptr<ProductChange> life_BeginDocumentChange(const char* context, std::string_view identity,
                                                        const DocumentOpening& how, VersionSpec& spec);
