// The life cycle of products and documents: the workers behind the create,
// delete, copy, restore, release, prerelease and update commands and the
// document version and document file commands, and the small services they
// share.
//
// Every changing worker follows one order through a ProductChange: the
// product's owner file, the cil locks, the load, the change, the writes,
// and the release of everything on every exit. Workers answer 0 or -1 (a
// few pass a lock's -2 through) and report at level 8 with their context
// (the command name) as prefix.
#pragma once

class CopyFilter;

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/db/cil_location.h"
#include "base/names/identity_text.h"
#include "engine/cil/cil_model.h"
#include "engine/change/lock_list.h"

// --- Products -------------------------------------------------------------
int cmd_CreateProduct(std::string_view product, std::string_view directory, bool allow_existing,
                      const char* context);
int cmd_AddProductToBase(CilModel& base, std::string_view product, std::string_view location,
                         const char* context);
int cmd_DeleteVersion(std::string_view product, std::string_view version, bool check_referrers,
                      bool delete_files, bool remove_directory, const char* context);
int cmd_DeleteWholeProduct(std::string_view product, const char* context);
void cmd_UpdateParentEntryKind(const char* context, std::string_view parent, LockList& locks);
int cmd_InsertRootVersion(std::string_view product, const char* context);
// The same on a product loaded for a change: `changed` tells whether the
// model now needs saving (the product's main cil). 0 or -1.
int cmd_AdoptRootVersion(CilModel& model, bool& changed);
// Compares the current version of `first` against the current version of
// `second` by their common documents: newer when one of them has a longer
// branch path or, at equal length, a higher number; older the other way.
void cmd_CompareDocumentVersions(CilModel& first, CilModel& second, bool& newer, bool& older);
int cmd_ReleaseVersion(const char* context, CilModel& model, LockList& locks,
                       std::string_view product, std::string_view version,
                       std::string_view release, bool delete_files, bool remove_directory);
int cmd_UpdateProduct(std::string_view product, std::string_view line, std::string_view ancestor,
                      const char* context);

// --- Documents ------------------------------------------------------------
int cmd_UpdateDocument(std::string_view identity, const char* context);
// Finds the line a document being worked on came from; `line` stays empty
// when there is none. With `model` null the product is loaded here.
int cmd_UnupdateDocument(std::string_view identity, const char* context, CilModel* model,
                         std::string& line);
int cmd_RestoreDocumentFile(const char* context, std::string_view product,
                            std::string_view source, std::string_view target,
                            std::string_view product_directory, bool released, bool read_only);
int cmd_AddGlobalDocument(std::string_view product, std::string_view name,
                          std::string_view file, const char* context);
// With a filter, the document is copied entry by entry through it when the
// filter asks for that.
int cmd_CopyDocument(std::string_view source, std::string_view target, const char* context,
                     CopyFilter* filter = nullptr);
int cmd_CopyOutVersion(std::string_view product, std::string_view version,
                       std::string_view directory, const char* context);

// --- Shared services (life_support.cpp) -----------------------------------

// Parses a document identity "(product;version)path;id". Reports
// "%s: illegal document identity: %s" for a text that is no identity or
// whose path could leave its directory, "%s: specify product name and
// document name" for one without product or path. 0 or -1.
int life_ParseIdentity(const char* context, std::string_view text, VersionSpec& spec);

// Opens an identity as a document through its managed source and gives its
// canonical identity (version and document version id completed). Reports
// "%s: illegal document identity: %s" for a name that is no managed
// document or whose path could leave its directory, "%s: unknown document:
// %s" for a document its version does not hold (the source reports the
// other failures of the resolution), and "%s: specify product name and
// document name" when the canonical identity lacks either. 0 or -1.
int life_OpenIdentity(const char* context, std::string_view text, VersionSpec& spec);

// The version an identity names, "#default" (the product's current version)
// when it names none.
std::string life_VersionOr(const VersionSpec& spec);

// The file of the model's current entry: its stored copy in the product
// store when it has a file number, else its working file in the
// work-version directory. 0, or -1 (reported) for a name that may not
// become a path.
int life_EntryPath(CilModel& model, std::string& path);

// Positions the model on its version with neither name nor line; 0, or -1
// when it has none.
int life_FindNoLineVersion(CilModel& model);

// Positions the model back on the version whose text (VersionText) is
// `text`; it stays on the last version when none is.
void life_SelectVersionText(CilModel& model, std::string_view text);

// Whether the version's entries hold the document version `doc`;`id` (the
// id as branch and number, "1.2.3").
bool life_VersionHolds(const CilModel::Version& version, std::string_view doc, std::string_view id);

// A document named by an identity or by a file name, resolved to its file.
struct ResolvedDocument {
  bool managed = false;
  VersionSpec spec;        // for a managed document, its id completed
  std::string path;        // the physical file ("" when none)
  std::string location;    // the product's location (managed only)
  std::string version;     // the version's name (managed only)
  bool released = false;   // a stored copy (managed only)
};
// Resolves a name; a managed identity is looked up in its version (the
// product's current one when it names none). Reports like doc_Open's
// callers: "%s: illegal file name: %s" for a name that does not resolve.
int life_ResolveDocument(const char* context, std::string_view name, ResolvedDocument& out);

// Refuses a file to write, named by a user, whose name ends in a dot or a
// blank (doc_RefuseDottedName), which the system never makes and would
// otherwise write as another file: true after "<context>: file name ends
// in a dot: <name>" and the like. An identity names the store's file and
// is never refused here.
bool life_RefuseTypedTarget(const char* context, const std::string& typed);
// The same for a folder to write into: also one named by blanks or dots
// alone (doc_RefuseBlankName), which would be its parent or the root.
// Separators at its end do not count.
bool life_RefuseTypedFolder(const char* context, const std::string& typed);

// Copies a file keeping its modification time; 0 or -1 (not reported).
// Only a regular file is copied: a FIFO or a device given or linked under
// its name is refused before a byte is read, not read without end.
int life_CopyFile(std::string_view from, std::string_view to);
// Why a copy from one file to another failed, in a few words naming the
// file at fault ("no such file: F", "no directory for the copy: D", "the
// target is write-protected: T", "the target is a link, which a copy does
// not write through: T", "a FIFO, not a regular file: F", "file too
// large: ..."), else the system's text of `error` when one is given, or ""
// when nothing plain explains it.
std::string life_CopyFailureCause(const std::string& from, const std::string& to, int error = 0);
// "<context>: could not copy file: <from>", with ": <cause>" behind it; a
// command that names the copy otherwise (by the identity or the name typed)
// gives that as `shown`.
void life_ReportCopyFailure(const char* context, const std::string& from, const std::string& to,
                            const std::string* shown = nullptr);
// The same through an entry filter.
int life_CopyThrough(std::string_view from, std::string_view to, CopyFilter& filter);

// Copies a document to a new place in the store; a document of the
// release-5 or release-6 line formats gets `identity` written into its
// identity entry ("%(%identity) = <identity>"), others go over byte for
// byte. 0 or -1 (not reported).
int life_CopyWithIdentity(std::string_view from, std::string_view to, std::string_view identity);

// Stores the released copy `to` of the working file `from`: read-only, with
// the source's modification time, and for the line formats with `identity`
// in its identity entry. A file at `to` (left by a release that did not
// finish) is replaced. Reports "%s: could not copy file: %s"; 0 or -1.
int life_StoreReleasedCopy(const char* context, const std::string& from, const std::string& to,
                           std::string_view identity);

// "<context>: kept in the work folder: <path>", a warning: a file of a work
// folder that a release leaves where it is (not the version's own, or one
// that could not be removed).
void life_ReportKeptInWorkFolder(const char* context, const std::string& path);
// Deletes what a work version keeps in its folder besides its documents'
// working files (cmd_DeleteVersionFiles, `documents` the version's document
// names), and names each file it leaves (life_ReportKeptInWorkFolder) and
// then the folder, which stays: "<context>: the work folder stays:
// <folder>", a warning. 0 when nothing was left, 1 when the folder stays.
int life_ClearWorkFolder(const char* context, const std::string& folder, const std::vector<std::string>& documents);

// The attribute files that follow the cil: each answers 0 or -1 (reported
// by the attribute layer). They run after the cil was saved, so a failed
// save never leaves attributes changed; their failures do not undo it.
// `place` is where the product lies (ProductChange::Place, cmd_PlaceOf), so
// that the directories are found without reading the product list again.
using DocumentPairs = std::vector<std::pair<std::string, std::string>>;  // {name, id}
int life_CreateProductAttributes(const char* context, std::string_view product,
                                 std::string_view product_directory);
int life_CreateVersionAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line);
int life_DeleteVersionAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line);
int life_DeleteProductAttributes(const char* context, std::string_view product,
                                 std::string_view product_directory);
// Removes the documents' records from the product level.
int life_ForgetStoredAttributes(const char* context, std::string_view product, const CilLocation& place,
                                const DocumentPairs& documents);
// Removes one document version's records from a work version.
int life_ForgetWorkingAttributes(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line, std::string_view name,
                                 std::string_view id);
// Released documents take their records from the work version to the
// product level.
int life_MoveAttributesToProduct(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line, const DocumentPairs& documents);
// A document updated in a work version starts with the records of the
// version it came from.
int life_CopyAttributesToVersion(const char* context, std::string_view product, const CilLocation& place,
                                 std::string_view line, const std::pair<std::string, std::string>& from,
                                 const std::pair<std::string, std::string>& to);
