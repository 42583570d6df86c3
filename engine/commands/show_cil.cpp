// show cil <product> [<version>]: the cil file that holds a version's
// records.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

std::string& cmd_ShowCil(const char* context, std::string_view product, std::string& out,
                         std::optional<std::string_view> version) {
  out.clear();
  CilCursor cursor;
  // A named version belongs to the product itself; only the product's
  // current version is looked for where the hierarchy places it.
  const bool given = version.has_value();
  if (show_FindVersion(context, cursor, product, version.value_or(""), !given, given) != 0) return out;
  const CilRecord& record = cursor.Version();
  const std::string name(cursor.ProductEntry().ProductName());
  const int rc = record.IsWorkVersion()
                     ? cil_SubDirFile(name, cursor.ProductLocation(), record.VersionLine(), out)
                     : cil_ProductCilFile(name, cursor.ProductLocation(), out);
  if (rc != 0) out.clear();
  return out;
}

int cmd_ShowCilHandler(const CommandArgs& args, const char* name) {
  const std::string* version = GetArgument(args, 1);
  std::string path;
  if (cmd_ShowCil(name, ArgumentOr(args, 0), path,
                  version ? std::optional<std::string_view>(*version) : std::nullopt)
          .empty()) {
    return -1;
  }
  msg_Output(path);
  return 0;
}
