/*
 * Each override hands its arguments straight to one engine function; the check's result comes back
 * unchanged and no state is kept.
 */
#include "objects/model/directory_services.h"

#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

int EngineDirectoryServices::CheckDirectoryName(const char* context, std::string& name) {
  return cmd_CheckDirectoryName(context, name);
}

void EngineDirectoryServices::ListProductDirectories(std::string_view root, std::vector<std::string>& names) {
  cmd_ListProductDirectories(root, names);
}
