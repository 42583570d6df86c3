#include "engine/cil/product_checks.h"

#include <memory>
#include <unordered_map>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_location.h"
#include "base/db/cil_record.h"
#include "base/db/cil_stream.h"
#include "base/names/path_names.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/store/store_dirs.h"

namespace {

bool Silent(const char* context) { return context && context[0] == '#'; }

std::string Str(std::string_view v) { return std::string(v); }

}  // namespace

namespace {

// The checks of CheckProductVersion on a model whose open answered `loaded`.
int CheckLoaded(const char* context, CilModel& model, int loaded, std::string_view product,
                std::optional<std::string_view> version, std::optional<std::string_view> item,
                std::string_view item_version, const CheckFlags& flags) {
  const bool use_current = version && *version == "#default";
  std::string version_name;  // as found, for the messages about its entries
  if (flags.product_must_not_exist) {
    if (loaded == 0) {
      msg_ReportF(MSG_ERROR, "%s: product already exists: %s", context, Str(product));
      return -1;
    }
    return 0;
  }
  if (loaded != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context,
                product.empty() ? "cilbase" : Str(product));
    return -1;
  }
  if (version) {
    const char* current_word = use_current ? "current " : "";
    std::string name = use_current ? model.DefaultVersion() : Str(*version);
    if (use_current && name.empty()) {
      msg_ReportF(MSG_ERROR, "%s: no work version defined in product: %s", context,
                  Str(product));
      return -1;
    }
    version_name = name;
    if (model.FindVersion(name) != 0) {
      msg_ReportF(MSG_ERROR, "%s: unknown %sversion: (%s;%s)", context, current_word,
                  Str(product), name);
      return -1;
    }
    if (flags.must_be_released && model.IsWorkVersion()) {
      msg_ReportF(MSG_ERROR, "%s: %sversion is not released: (%s;%s)", context, current_word,
                  Str(product), name);
      return -1;
    }
    if (flags.must_be_work && !model.IsWorkVersion()) {
      msg_ReportF(MSG_ERROR, "%s: %sversion is not a work version: (%s;%s)", context,
                  current_word, Str(product), name);
      return -1;
    }
  }
  if (item) {
    const char* word = flags.item_is_product ? "product" : "document";
    const std::string name = Str(*item);
    const int found = model.FindEntry(*item, item_version, flags.exact_name);
    if (flags.item_must_not_exist) {
      if (found == -1) return 0;
      msg_ReportF(MSG_ERROR, "%s: %s exists: %s", context, word, name);
      return -1;
    }
    if (found == -1) {
      if (product.empty()) {
        msg_ReportF(MSG_ERROR, "%s: no such %s in base: %s", context, word, name);
      } else if (flags.item_is_product && version) {
        // The child may well be a product of the list: what is unknown is
        // its entry in this version.
        msg_ReportF(MSG_ERROR, "%s: unknown %s: %s: not bound into (%s;%s)", context, word, name,
                    Str(product), version_name);
      } else {
        msg_ReportF(MSG_ERROR, "%s: unknown %s: %s", context, word, name);
      }
      return -1;
    }
    if (found == -2) {
      msg_ReportF(MSG_ERROR, "%s: Document identity is not unique: %s", context, name);
      return -1;
    }
    const int kind = model.EntryKind();
    if (flags.item_is_product && kind == ENTRY_DOCUMENT) {
      msg_ReportF(MSG_ERROR, "%s: not a product: %s", context, name);
      return -1;
    }
    if (flags.item_must_be_document && kind != ENTRY_DOCUMENT) {
      msg_ReportF(MSG_ERROR, "%s: not a document: %s", context, name);
      return -1;
    }
  }
  return 0;
}

}  // namespace

int CheckProductVersion(const char* context, CilModel& model, std::string_view product,
                        std::optional<std::string_view> version,
                        std::optional<std::string_view> item, std::string_view item_version,
                        const CheckFlags& flags) {
  const bool use_current = version && *version == "#default";
  const unsigned long long damaged = cil_DamagedLists();
  const int loaded = model.Open(product, use_current);
  if (loaded != 0 && cil_DamagedLists() != damaged) return -1;  // the damaged list is reported
  return CheckLoaded(context, model, loaded, product, version, item, item_version, flags);
}

int CheckProductVersionAt(const char* context, CilModel& model, std::string_view product,
                          const CilLocation& place,
                          std::optional<std::string_view> version,
                          std::optional<std::string_view> item, std::string_view item_version,
                          const CheckFlags& flags) {
  const unsigned long long damaged = cil_DamagedLists();
  const int loaded = model.OpenAt(place);
  if (loaded != 0 && cil_DamagedLists() != damaged) return -1;  // the damaged list is reported
  return CheckLoaded(context, model, loaded, product, version, item, item_version, flags);
}

int cmd_OpenProduct(const char* context, CilModel& model, std::string_view product, bool use_current) {
  const unsigned long long damaged = cil_DamagedLists();
  if (model.Open(product, use_current) == 0) return 0;
  if (cil_DamagedLists() == damaged) msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context, Str(product));
  return -1;
}

int SaveCil(CilModel& model, const char* context, ListClaim* claim) {
  std::string directory;
  if (cil_ProductDir(model.ProductName(), model.ProductLocation(), directory) != 0) {
    return -1;
  }
  ProductDirectory dir(model.ProductName(), directory, context);
  const int lifted = dir.LiftProtection();
  if (lifted != 0) {
    return lifted;
  }
  int rc = model.WriteProductFile(claim);
  // A folder another command took is named by the claim, and left with the
  // protection that command gives it (a work version's folder is writable).
  if (rc == -2) {
    dir.Forget();
    return rc;
  }
  if (rc != 0) {
    msg_ReportF(MSG_ERROR, "%s: can not save cil file", context);
  }
  const int restored = dir.RestoreProtection();
  return restored != 0 ? restored : rc;
}

int cmd_CheckDirectoryName(const char* context, std::string& name) {
  int error = 0;
  std::string full;
  if (!path_SelectParts(name, PATH_DIRECTORY).empty()) {
    full = path_FullShortName(name, "", error);
  }
  if (full.empty() || error != 0) {
    // A plain word reads as a file's name; the user has to know that the
    // directory wants its path.
    if (!name.empty() && name.find('/') == std::string::npos) {
      msg_ReportF(MSG_ERROR, "%s: illegal directory name: %s (a directory is named with its path, as ./%s)",
                  context, name, name);
    } else {
      msg_ReportF(MSG_ERROR, "%s: illegal directory name: %s", context, name);
    }
    return -1;
  }
  // The whole name is kept: dropping its extension would make the command
  // act on a directory the user did not name ("rel.old" is not "rel").
  name = full;
  return 0;
}

int cmd_CheckLocation(const char* context, std::string_view location) {
  // The line every entry of the product has: asked of the reader's own
  // check, so that the two never differ.
  CilRecord entry;
  {
    SilenceScope quiet;
    if (entry.SetEntry('%', "p", location, "w", '\0') == 0 && cil_RecordTaken(entry.Format())) return 0;
  }
  msg_ReportF(MSG_ERROR, "%s: a product list cannot name the directory: %s", context, std::string(location));
  return -1;
}

int cmd_VersionHasProducts(std::string_view product, std::string_view version,
                           bool& has_products) {
  has_products = false;
  CilCursor cursor;
  cursor.SetFollowPaths(version.empty() ? 1 : 0);
  if (cmd_FindProduct("#", product, cursor, false) != 0) return 0;
  const std::string wanted =
      version.empty() ? std::string(cursor.ProductEntry().ProductVersion()) : std::string(version);
  if (cmd_FindVersion("#", wanted, cursor) != 0) return 0;
  while (cursor.NextEntry() == 0) {
    if (cursor.Entry().IsEntry()) {
      has_products = true;
      break;
    }
  }
  return 1;
}

int cmd_FindProduct(const char* context, std::string_view product, CilCursor& cursor,
                    bool direct) {
  const unsigned long long damaged = cil_DamagedLists();
  const int rc = cursor.FindProduct(product, direct);
  // A list the walk could not read has been reported: the product may well
  // be in it.
  if (rc != 0 && !Silent(context) && cil_DamagedLists() == damaged) {
    // Without a product list every product is unknown; the list is what
    // the user has to look at then, not the name.
    const std::string base = cil_BaseFileName();
    if (!cil_FileExists(base)) {
      msg_ReportF(MSG_ERROR, "%s: unknown product: %s: no product list: %s (CILBASE names it)", context,
                  Str(product), base);
    } else {
      msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context, Str(product));
    }
  }
  return rc;
}

namespace {

// The entry lines that walks found in the product list itself, for one
// version of its bytes. A session's every changing command looks up its
// product, and the walk reads and takes apart the whole list each time;
// while the list's kept bytes are the very ones walked, the walk would
// find the same line again. Only products the list names itself are kept:
// what lies behind a product reference depends on further files.
struct ListedProducts {
  std::string base;                                        // the list's full name
  std::shared_ptr<const std::string> bytes;                // what was walked
  std::unordered_map<std::string, std::string> entries;   // name as asked -> entry line
};

ListedProducts& TheListedProducts() {
  static ListedProducts listed;
  return listed;
}

// The place from an entry line the walk found, with what the walk does
// after it finds the line: the location converted now (the convert table
// may have changed), the product's cil file looked for (unless the caller
// looks for it itself), and the process's locations told. -1 when any step fails; the walk then says why.
int PlaceFromListEntry(std::string_view product, const std::string& line, bool check_file, CilLocation& place) {
  // A name a product's place was learned under through a product
  // reference is looked up along that path, not in the list.
  if (const CilLocation* known = cil_Locations().Find(product); known && !known->path.empty()) return -1;
  CilRecord entry;
  if (entry.Parse(line) != 0 || !entry.IsEntry()) return -1;
  std::string directory = cil_ConvertPath(entry.ProductLocation());
  std::string file;
  if (cil_ProductCilFile(entry.ProductName(), directory, file) != 0 || (check_file && !cil_FileExists(file))) return -1;
  cil_Locations().Set(entry.ProductName(), std::string_view(), directory, line);
  place.name = std::string(entry.ProductName());
  place.path.clear();
  place.directory = std::move(directory);
  place.entry = line;
  return 0;
}

}  // namespace

int cmd_LocateProduct(const char* context, std::string_view product, CilLocation& place, bool check_file) {
  ListedProducts& listed = TheListedProducts();
  const std::string base = cil_BaseFileName();
  if (listed.bytes && base == listed.base && cil_KeptBytes(base, CilListKind::kProductList) == listed.bytes) {
    const auto found = listed.entries.find(std::string(product));
    if (found != listed.entries.end() && PlaceFromListEntry(product, found->second, check_file, place) == 0) return 0;
  }
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (!check_file) cursor.LeaveProductFileToCaller();
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  const CilRecord& entry = cursor.ProductEntry();
  place.name = std::string(entry.ProductName());
  place.path = cursor.GroupPath();
  place.directory = cursor.ProductLocation();
  place.entry = entry.Format();
  // Found in the list itself, the walk's list stream still reads the bytes
  // it found the line in.
  std::shared_ptr<const std::string> bytes = cursor.ListBytes();
  if (bytes && place.path.empty()) {
    if (listed.bytes != bytes || listed.base != base) {
      listed.entries.clear();
      listed.base = base;
      listed.bytes = bytes;
    }
    listed.entries[std::string(product)] = place.entry;
  }
  return 0;
}

CilLocation cmd_PlaceOf(const CilModel& model) {
  CilLocation place;
  place.name = model.ProductName();
  place.directory = model.ProductLocation();
  return place;
}

int cmd_FindVersion(const char* context, std::string_view version, CilCursor& cursor) {
  const unsigned long long damaged = cil_DamagedLists();
  while (cursor.NextVersion() == 0) {
    if (cursor.Version().MatchesVersion(version)) {
      return 0;
    }
  }
  if (!Silent(context) && cil_DamagedLists() == damaged) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context,
                Str(cursor.ProductEntry().ProductName()), Str(version));
  }
  return -1;
}
