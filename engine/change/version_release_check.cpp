#include "engine/change/version_release_check.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/names/identity_text.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

int cmd_VersionBeingReleased(std::string_view identity) {
  SilenceScope quiet;
  VersionSpec spec;
  if (spec.Parse(identity) != 0 || spec.product.empty() || spec.version.empty()) return 0;
  if (!cil_IsSafeName(spec.product) || !cil_IsSafeName(spec.version)) return 0;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(spec.product, true) != 0) return 0;
  // The work directory is named after the version as typed: a release
  // renames the version in the cil before it removes that directory.
  std::string directory;
  if (cil_SubDir(spec.product, cil_ConvertPath(cursor.ProductEntry().ProductLocation()), spec.version, directory) != 0)
    return 0;
  return lock_VersionInChange(directory);
}

void cmd_ReportBeingReleased(const char* context, std::string_view product, std::string_view version) {
  msg_ReportF(MSG_ERROR, "%s: version is being released: (%s;%s)", context, std::string(product),
              std::string(version));
}
