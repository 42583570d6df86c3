// check all: reports every name that two or more products use, with each
// product that uses it.
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_CheckReferences(int view, const char* context) {
  (void)context;
  UsageCollector usage;
  const unsigned long long damaged = cil_DamagedLists();
  if (view) {
    cmd_SearchView(usage);
  } else {
    CilSearch().SearchAll(usage);
  }
  // Each item reads "name,user,user,...,"; an empty user is the product base.
  for (const std::string& item : usage.TakeResult()) {
    std::vector<std::string> fields;
    for (std::size_t start = 0, comma; (comma = item.find(',', start)) != std::string::npos; start = comma + 1) {
      fields.push_back(item.substr(start, comma - start));
    }
    if (fields.size() < 3) continue;
    msg_ReportF(MSG_ERROR, "product %s is referenced from:", fields[0]);
    for (std::size_t n = 1; n < fields.size(); ++n) {
      msg_Report(fields[n].empty() ? "cilbase" : fields[n], MSG_ERROR);
    }
  }
  // The search goes on past a list it cannot read (reported): what it
  // found is then not the whole answer.
  return cil_DamagedLists() == damaged ? 0 : -1;
}

int cmd_CheckAllHandler(const CommandArgs&, const char* name) { return cmd_CheckReferences(0, name); }
