// The product hierarchy and the binding of versions: the workers behind
// introduce, override, assign, set rootpath, set path, bind, unbind and the
// child-version commands, which the object model also calls directly.
//
// Products hang in a tree: the product base lists the top-level products,
// and the current work version of a product lists its sub-products, each by
// a '%' entry (a product without sub-products) or a product reference '`'
// (a product with sub-products of its own). A base entry flagged '#'
// overrides the product's place in that tree.
//
// Every changing worker runs through a ProductChange per file it rewrites:
// the owner file of the product (none for the product base), the cil lock,
// the load under that lock, the change, the write, and the release of
// everything on every exit. Workers answer 0 or -1 and report at level 8
// with their context (the command name) as prefix.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/cil/product_checks.h"

class CilModel;
class ProductChange;

// --- Hierarchy ------------------------------------------------------------

// Adds a product that exists on disk under `directory` to the product base.
int cmd_IntroduceProduct(std::string_view product, std::string_view directory,
                         const char* context);
// Removes the product's entry from the product base; a context naming
// "unoverride" removes only an override entry, one naming "unintroduce"
// refuses one.
int cmd_RemoveFromBase(std::string_view product, const char* context);
// Gives the product `location` in every version of `parent` (empty: the
// product base) whose entry for it names another location.
int cmd_SetRootPathIn(std::string_view parent, std::string_view product,
                      std::string_view location, const char* context);
// Sets, changes like a change of directory, or ("/") removes the named path
// value of the product base.
int cmd_SetPath(std::string_view name, std::string_view path, const char* context);

// --- Binding --------------------------------------------------------------

int cmd_BindVersion(std::string_view parent, std::string_view parent_version,
                    std::string_view child, std::string_view child_version, const char* context);
int cmd_UnbindProduct(std::string_view parent, std::string_view parent_version,
                      std::string_view child, const char* context);
// Names `child_version` in the child's entry of the parent version (an
// empty parent version: the product base).
int cmd_SetChildVersion(std::string_view parent, std::string_view parent_version,
                        std::string_view child, std::string_view child_version,
                        const char* context);
// 0 with the child version the parent version uses in `out`; -1 (and `out`
// empty) when the child is not bound there. Reports unknown products and
// versions, and a child that is not bound only with `report_unbound` (a
// script asks to find out, the command to be told).
int cmd_ShowChildVersion(std::string_view parent, std::string_view parent_version,
                         std::string_view child, std::string& out, const char* context,
                         bool report_unbound = false);

// 1 when binding the child version into the parent version leaves the tree
// without a cycle; 0 when a product would lie above itself, with
// `report` the products concerned listed at level 8.
int cmd_CheckBindCycle(std::string_view parent, std::string_view parent_version,
                       std::string_view child, std::string_view child_version, bool report);
// The steps of bind and unbind: the child's entry added to / removed from the
// parent work version, and the parent's entry in a referring version made a
// product reference / made a '%' entry again once the parent version holds
// no child product. An empty referring product is the product base.
int cmd_AddBinding(std::string_view parent, std::string_view parent_version,
                   std::string_view child, std::string_view child_version,
                   std::string_view child_location, const char* context);
int cmd_MarkParentAsReference(std::string_view referrer, std::string_view referrer_version,
                              std::string_view parent, const char* context);
int cmd_RemoveBinding(std::string_view parent, std::string_view parent_version,
                      std::string_view child, const char* context);
int cmd_UpdateReferrerEntryKind(std::string_view referrer, std::string_view referrer_version,
                                std::string_view parent, const char* context);

// --- Shared services (hierarchy_support.cpp) ------------------------------

// The product that lists `product` as the hierarchy is walked ("" for a
// top-level product). 0, or -1 with "%s: unknown product: %s".
int hier_FindParent(const char* context, std::string_view product, std::string& parent);

// Whether the product base lists `name` with the override flag. Silent.
bool hier_OverriddenInBase(std::string_view name);

// Whether an entry for a product bound at `version` should be a product
// reference: the version holds child products, or it cannot be found.
bool hier_BindsAsReference(std::string_view product, std::string_view version);

// The checks of a child product named in a version: the whole name, a
// product entry or reference, and with `in_work` a work version.
CheckFlags hier_ProductItem(bool in_work);

// Begins the change of the product base and loads it; "%s: error in
// cilbase." when it cannot be read.
int hier_LoadBase(ProductChange& change, const char* context);

// Calls `step` for each version that uses the parent version, as the
// referring product ("" for the product base) and its version ("#default"
// for the product base), until a step fails; that step's result, else 0.
int hier_ForEachReferrer(std::string_view parent, std::string_view parent_version,
                         const std::function<int(const std::string&, const std::string&)>& step);

// Rewrites the kind of the parent's entry in a referring version (an empty
// referrer: the product base): `kind` looks at the loaded entry and answers
// 1 for a product reference, 0 for a '%' entry, -1 to leave it as it is.
int hier_SetReferrerEntryKind(std::string_view referrer, std::string_view referrer_version,
                              std::string_view parent, const char* context,
                              const std::function<int(CilModel&)>& kind);

// Locks (`lock`) or unlocks a work version for the user: the handlers of
// lock version and unlock version.
int hier_LockVersion(std::string_view product, std::string_view version, bool lock,
                     const char* context);
