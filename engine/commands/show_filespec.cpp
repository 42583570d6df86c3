// show filespec <identity> [all]: the file of a document version; with
// "all" also of a product that only the hierarchy lists, which is put into
// the product base for the look-up and taken out again.
#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/names/identity_text.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

namespace {

// Takes a product that was put into the product base for a look-up out
// again on every way out of the command.
class TemporaryIntroduction {
 public:
  explicit TemporaryIntroduction(std::string product) : product_(std::move(product)) {}
  ~TemporaryIntroduction() { cmd_RemoveFromBase(product_, "unintroduce product"); }
  TemporaryIntroduction(const TemporaryIntroduction&) = delete;
  TemporaryIntroduction& operator=(const TemporaryIntroduction&) = delete;

 private:
  std::string product_;
};

// The file of the product's document version named by the identity, in
// any of its versions; "" when none holds it.
std::string FindDocumentFile(const VersionSpec& spec) {
  CilCursor cursor;
  std::string path;
  if (show_FindDocumentVersion(spec, cursor) != 0 ||
      cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), cursor.Entry(), path) != 0) {
    return {};
  }
  return path;
}

}  // namespace

int cmd_ShowFileSpecHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const bool all = cstr_CompareNoCase(ArgumentOr(args, 1), "all") == 0;
  std::string path;
  {
    std::optional<SilenceScope> quiet;
    if (all) quiet.emplace();
    cmd_ResolveDocumentFile(name, identity, path);
  }
  if (!path.empty()) {
    msg_Output(path);
    return 0;
  }
  if (!all) return -1;

  VersionSpec spec;
  if (spec.Parse(identity) != 0 || spec.product.empty() || spec.path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: specify product name and document name", name);
    return -1;
  }
  RecordPathFinder finder(spec.product);
  CilSearch().SearchAll(finder);
  if (finder.Found()) {
    // The introduction runs as the command of that name would, with the
    // names handed over as they are: no command line is built from them.
    if (cmd_IntroduceProduct(spec.product, finder.Location(), "introduce product") != 0) return -1;
    TemporaryIntroduction introduced(spec.product);
    path = FindDocumentFile(spec);
  }
  if (path.empty()) {
    msg_ReportF(MSG_ERROR, "%s: unknown document version: %s", name, identity);
    return -1;
  }
  msg_Output(path);
  return 0;
}
