// Filling the convert table from the three convert files, and the
// process-wide table.
#include <memory>

#include "base/names/convert_table.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/sys_env.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"

namespace {

struct GlobalTable {
  std::unique_ptr<ConvertTable> table;
  bool loading = false;
};

GlobalTable& Global() {
  static GlobalTable global;
  return global;
}

}  // namespace

std::string ConvertTable::FileName(int level) {
  std::string value;
  switch (level) {
    case 1:
      return rafcc_HomeFile("mount.cfg");
    case 2:
      return env_Get("ORVA_PROJ", value) ? "ORVA_PROJ:pcmount.cfg" : std::string();
    case 3:
      return env_Get("ORVA_COMPANY", value) ? "ORVA_COMPANY:pcmount.cfg" : std::string();
    default:
      return {};
  }
}

void ConvertTable::LoadAll() {
  for (int level = 1; level <= 3; ++level) LoadLevel(level);
}

int ConvertTable::LoadLevel(int level) {
  std::string name = FileName(level);
  if (name.empty()) return -1;
  // Only the logical name is resolved: the file that fills the table cannot
  // itself pass through the table.
  const std::string path = path_ExpandLogical(name);
  // A program without the web client never reads a level on a server: the
  // names it maps would silently differ from those fensil maps, so the
  // person running it is told which level it left out.
  if (!names_ReadsUrls() && names_IsUrl(path)) {
    static constexpr const char* kLevels[] = {"", "PERSONAL", "PROJECT", "COMPANY"};
    msg_ReportF(MSG_WARNING,
                "Read mount file: %s: this program reads no mount table on a server: the %s level is not applied",
                path, kLevels[level]);
    return -1;
  }
  std::unique_ptr<EntryHandler> source = names_OpenEntries(path, NamesFile::MountTable);
  if (!source) return -1;
  DocEntry entry;
  int rc = 0;
  int number = 0;
  while ((rc = source->NextEntry(entry)) == 0) {
    // A signal ends the read as it ends the run.
    if (sys_StopRequested()) return -1;
    ParseLine(entry.text, level, ++number);
  }
  return rc == -2 ? 0 : rc;
}

ConvertTable& convert_Global() {
  GlobalTable& g = Global();
  if (!g.table) {
    g.table = std::make_unique<ConvertTable>();
    g.loading = true;
    g.table->LoadAll();
    g.loading = false;
  }
  return *g.table;
}

void convert_ResetForTests() { Global().table.reset(); }
