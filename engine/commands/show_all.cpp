// show all: the names of all product records of the database, sorted.
#include <set>
#include <string>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

namespace {

// Hands every entry on to the visitor, and reads the version list of each
// product the walk does not go into, once a product.
class LeafListCheck : public CilVisitor {
 public:
  explicit LeafListCheck(CilVisitor& inner) : inner_(inner) {}

  int Visit(std::string_view product, std::string_view version, const std::vector<std::string>& path_stack,
            const CilCursor& cursor) override {
    const int flags = inner_.Visit(product, version, path_stack, cursor);
    stop_ = inner_.Stopped();
    const CilRecord& entry = cursor.Entry();
    if (!(flags & CIL_TAKE) && !entry.IsProductRef() && read_.insert(cil_FoldName(entry.EntryName())).second) {
      Read(entry.EntryName(), cursor.EntryVersion(), CilSearch::RecordPath(cursor));
    }
    return flags;
  }

 private:
  static void Read(std::string_view name, std::string_view version, const std::string& directory) {
    CilCursor list;
    if (list.OpenProduct(name, directory) != 0) return;
    while (list.NextNamedVersion() == 0) {
      if (!list.Version().MatchesVersion(version)) continue;
      while (list.NextEntry() == 0) {
      }
      break;
    }
  }

  CilVisitor& inner_;
  std::set<std::string> read_;
};

}  // namespace

void cmd_SearchView(CilVisitor& visitor) {
  LeafListCheck check(visitor);
  CilSearch().SearchAllVersions(check);
}

int cmd_ShowRecordNames(int view) {
  RecordPathCollector names;
  const unsigned long long damaged = cil_DamagedLists();
  if (view) {
    cmd_SearchView(names);
  } else {
    CilSearch().SearchAll(names);
  }
  for (const std::string& item : names.TakeResult()) msg_Output(cil_ListItem(item, 1));
  // The search goes on past a list it cannot read (reported): the names
  // are then not all of them.
  return cil_DamagedLists() == damaged ? 0 : -1;
}

int cmd_ShowAllHandler(const CommandArgs&, const char*) { return cmd_ShowRecordNames(0); }
