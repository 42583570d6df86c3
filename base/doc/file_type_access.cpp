/*
 * Guards the detector's table load with one process-wide flag, set before the load starts;
 * describing a file does not trigger loading.
 */
#include "base/doc/file_type_access.h"

#include "base/names/file_type_table.h"
#include "base/names/magic_table.h"

namespace {

bool& Loaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

void ftype_InitOnce(std::string_view root_variable) {
  if (Loaded()) return;
  Loaded() = true;
  ftype_LoadTables(root_variable);
}

std::string ftype_Describe(std::string_view path) { return ftype_DescribeGlobal(path); }
