// The checks every command handler runs on its arguments before it changes
// anything, and the save of a product's main cil file.
//
// All report at level 8 with the context (the command name) as prefix and
// answer 0 or -1. A context that begins with '#' silences the look-ups.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/db/cil_location.h"
#include "engine/cil/cil_model.h"

class CilCursor;

struct CheckFlags {
  bool product_must_not_exist = false;
  bool must_be_work = false;
  bool must_be_released = false;
  bool exact_name = false;          // the item only by its whole name
  bool item_must_not_exist = false;
  bool item_is_product = false;     // the item names a child product
  bool item_must_be_document = false;
};

// Loads `product` (empty: the product base) into the model and checks the
// version ("#default": the product's current version) and the item in it.
// The model stays loaded as far as it got, positioned on the version and
// the item when they were found.
int CheckProductVersion(const char* context, CilModel& model, std::string_view product,
                        std::optional<std::string_view> version,
                        std::optional<std::string_view> item, std::string_view item_version,
                        const CheckFlags& flags);
// The same for a product whose place a command has found already: loaded
// from that place, without looking the product up again; messages name the
// product as given.
int CheckProductVersionAt(const char* context, CilModel& model, std::string_view product,
                          const CilLocation& place,
                          std::optional<std::string_view> version,
                          std::optional<std::string_view> item, std::string_view item_version,
                          const CheckFlags& flags);

// model.Open(product, use_current), saying "%s: unknown product: %s" when
// it fails, unless what failed was a damaged list, which is said already.
int cmd_OpenProduct(const char* context, CilModel& model, std::string_view product, bool use_current = false);

// Writes the model's main cil file with the product store directory made
// writable only for the write. 0, or the failing step's error (reported:
// "%s: can not set protection for: %s", "%s: can not save cil file").
// With `claim`, the file is the first list of a new store folder
// (CilModel::WriteProductFile): -2 when another command's came first.
int SaveCil(CilModel& model, const char* context, ListClaim* claim = nullptr);

// Checks a directory argument and rewrites it to its full path (the name
// itself kept whole, extension included). -1 with "%s: illegal directory
// name: %s" for a name without any directory part or one that does not
// expand.
int cmd_CheckDirectoryName(const char* context, std::string& name);
// Whether a product's entry can name the location: a reader of the
// product list would take a location holding a control character or an
// entry's kind character ('%', '`') for a line cut and run into the next.
// 0, or -1 with "%s: a product list cannot name the directory: %s".
int cmd_CheckLocation(const char* context, std::string_view location);

// 1 when product and version (empty: the product's current version) exist,
// `has_products` then telling whether the version lists a child product;
// 0 when either is unknown. Silent.
int cmd_VersionHasProducts(std::string_view product, std::string_view version,
                           bool& has_products);

// Positions the cursor on the product; "%s: unknown product: %s" when it is
// not found. The result is the cursor's.
int cmd_FindProduct(const char* context, std::string_view product, CilCursor& cursor,
                    bool direct);
// Reads the product list once to find where the product lies: its name as
// the list spells it, its converted location (`directory`), its entry line
// and the group path it was reached through. A changing command finds its
// product with this once and hands the place to everything that needs it,
// so that all of its steps act on one place. "%s: unknown product: %s" when
// it is not found (silent for a context beginning with '#'). 0 or -1.
// Without `check_file` the product's cil file is not looked for: a caller
// that looks for it itself once it holds the product passes false.
int cmd_LocateProduct(const char* context, std::string_view product, CilLocation& place, bool check_file = true);
// The place of the product a model holds, as far as the model knows it (no
// group path, no entry line).
CilLocation cmd_PlaceOf(const CilModel& model);
// Steps the cursor to the version (by name, line or alias); "%s: unknown
// version: (%s;%s)" when absent. 0 or -1.
int cmd_FindVersion(const char* context, std::string_view version, CilCursor& cursor);
