// show all: the names of all product records of the database, sorted.
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowRecordNames(int view) {
  RecordPathCollector names;
  CilSearch search;
  if (view) {
    search.SearchAllVersions(names);
  } else {
    search.SearchAll(names);
  }
  for (const std::string& item : names.TakeResult()) msg_Output(cil_ListItem(item, 1));
  return 0;
}

int cmd_ShowAllHandler(const CommandArgs&, const char*) { return cmd_ShowRecordNames(0); }
