// show all: the names of all product records of the database, sorted.
#include "base/db/cil_files.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowRecordNames(int view) {
  RecordPathCollector names;
  CilSearch search;
  const unsigned long long damaged = cil_DamagedLists();
  if (view) {
    search.SearchAllVersions(names);
  } else {
    search.SearchAll(names);
  }
  for (const std::string& item : names.TakeResult()) msg_Output(cil_ListItem(item, 1));
  // The search goes on past a list it cannot read (reported): the names
  // are then not all of them.
  return cil_DamagedLists() == damaged ? 0 : -1;
}

int cmd_ShowAllHandler(const CommandArgs&, const char*) { return cmd_ShowRecordNames(0); }
