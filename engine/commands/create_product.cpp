// create product <product> <directory>
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

namespace {

// 1 when the product base lists the product. Silent.
int ListedInBase(std::string_view product) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  SilenceScope quiet;
  return cmd_FindProduct("#no message", product, cursor, false) == 0 ? 1 : 0;
}

}  // namespace

int cmd_AddProductToBase(CilModel& base, std::string_view product, std::string_view location,
                         const char* context) {
  if (base.AddDocumentRecord(product, location, "", false) != 0) return -1;
  if (base.WriteVersionFile() != 0) {
    msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  return 0;
}

int cmd_CreateProduct(std::string_view product, std::string_view directory, bool allow_existing,
                      const char* context) {
  const std::string name(product);
  if (!cmd_IsValidProductName(product, false)) {
    msg_ReportF(MSG_ERROR, "%s: illegal product name: %s", context, name.c_str());
    return -1;
  }
  std::string location(directory);
  if (cmd_CheckDirectoryName(context, location) != 0 || cmd_CheckLocation(context, location) != 0) return -1;
  if (!allow_existing && ListedInBase(product)) {
    msg_ReportF(MSG_ERROR, "%s: product already exists: %s", context, name.c_str());
    return -1;
  }

  // The product base is locked before anything is created and the product
  // looked for again under the lock: two creators of one name would
  // otherwise both pass the first look and both add an entry.
  ProductChange change(context, "");
  if (change.Begin(std::nullopt) != 0) return -1;
  // Without CILBASE the list lies in the home directory; a first product
  // that makes it there says so, or the user would not know where it went.
  std::string named;
  const std::string base_file = cil_BaseFileName();
  if ((!env_Get("CILBASE", named) || named.empty()) && !cil_FileExists(base_file)) {
    msg_ReportF(MSG_WARNING, "%s: making the product list %s (CILBASE is not set)", context, base_file.c_str());
  }
  const unsigned long long unread = cil_DamagedLists();
  if (change.Load(std::nullopt) != 0) {
    // A product list that could not be read has been reported by name.
    if (cil_DamagedLists() == unread) msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  CilModel& base = change.Model();
  base.FirstVersion();
  if (!allow_existing && base.FindEntry(product, "", true) == 0) {
    msg_ReportF(MSG_ERROR, "%s: product already exists: %s", context, name.c_str());
    return -1;
  }

  std::string product_dir;
  if (cil_ProductDir(product, location, product_dir) != 0) return -1;
  std::vector<std::string> names;
  if (sys_ReadDir(product_dir, names) == 0 && !names.empty()) {
    msg_ReportF(MSG_ERROR, "%s: directory is not empty: %s", context,
                std::string(directory).c_str());
    return -1;
  }

  CilModel model;
  if (model.SetProductRecord(product, location) != 0) return -1;
  if (cmd_FileAction(context, product_dir, FILE_ACTION_MAKE_DIRECTORY) != 0) return -1;
  if (SaveCil(model, context) != 0) return -1;
  life_CreateProductAttributes(context, product, product_dir);

  base.FirstVersion();
  const int added = cmd_AddProductToBase(base, product, location, context);
  const int released = change.End();
  return added != 0 ? added : released;
}

int cmd_CreateProductHandler(const CommandArgs& args, const char* name) {
  return cmd_CreateProduct(ArgumentOr(args, 0), ArgumentOr(args, 1), false, name);
}
