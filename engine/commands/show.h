// The query commands: workers that the show and check handlers share with
// the object model, and the look-ups they all begin with.
//
// None changes the product database (show filespec with "all" introduces a
// product for a moment and takes it out again). Results are written as
// result lines (msg_Output); failures are reported at level 8 with the
// context (the command name) as prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/command_args.h"
#include "engine/commands/compare.h"

class CilCursor;
class CilVisitor;
class VersionSpec;

// check all (`view` 0) and check [view] (1): every name that two or more
// products use, reported with its users. 0.
int cmd_CheckReferences(int view, const char* context);
// show all (`view` 0) and show view (1): the names of all product records,
// sorted. 0.
int cmd_ShowRecordNames(int view);
// The walk of show view and check view (CilSearch::SearchAllVersions) that
// also reads the list of each product a used version names without walking
// into it (an entry without products of its own): a list there that cannot
// be read is then reported as damaged, as the walk reports those it reads.
void cmd_SearchView(CilVisitor& visitor);
// show path: the value of the named path of the product base, or (empty
// name) every path as "name value". 0 or -1.
int cmd_ShowPath(std::string_view name, const char* context);

// The cil file of a product version: a work version's own file, else the
// product's main file. `out` is returned, empty when the product or the
// version is not found (reported unless the context begins with '#').
std::string& cmd_ShowCil(const char* context, std::string_view product, std::string& out,
                         std::optional<std::string_view> version);
// The local file of a managed document named "(product...)document": `out`
// (and the extension of the identity's path in `extension`) is returned,
// empty when the document does not resolve; "%s: Specify (product)document"
// for an argument without "(".
std::string& cmd_ResolveDocumentFile(const char* context, std::string_view argument, std::string& out,
                                     std::string* extension = nullptr);

// Positions the cursor on the product and on the version (empty: the
// product's current version), the database walked with or without the
// product hierarchy and the product found directly or along its path.
// 0, or the look-up's failure after its message.
int show_FindVersion(const char* context, CilCursor& cursor, std::string_view product,
                     std::string_view version, bool hierarchy, bool direct);

// Positions the cursor on the document version record that the identity
// names (its document name and id), in any version of its product; the
// look-up is silent. 0, or -1 when no version holds it.
int show_FindDocumentVersion(const VersionSpec& spec, CilCursor& cursor);

// The handlers of show changed, show conflicts and show resolved: the
// three-way comparison of the arguments' versions, one set printed.
int show_PrintComparison(const CommandArgs& args, const char* name, CompareSet set);
// The handlers of show difference (`only_first` false) and show new (true).
int show_PrintDifference(const CommandArgs& args, const char* name, bool only_first);
