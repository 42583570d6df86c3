/*
 * Fills the table of file types from up to three files, whose records are appended in the order
 * project, company, root. Each file is opened as entries, filtered by its conditions, turned into
 * lines and split at commas into one record a line. ftype_LoadTables fills the process-wide magic
 * and file-type tables, and the `loaded` flag makes later calls leave the file-type table alone.
 */
#include "base/names/file_type_table.h"

#include <memory>

#include "base/names/entry_readers.h"
#include "base/names/logical_names.h"
#include "base/names/magic_table.h"
#include "base/names/path_names.h"
#include "base/names/path_parts.h"
#include "base/names/settings_source.h"
#include "base/sys/sys_env.h"

namespace {

// A field that cannot be resolved becomes an empty text, so the record is kept without that path.
std::string LocalPath(const std::string& field, const std::string& directory) {
  if (field.empty()) return {};
  int error = 0;
  std::string path = path_FullShortName(field, directory, error);
  return error == 0 ? path : std::string();
}

}  // namespace

int ftype_ReadFileTypeFile(FileTypeTable& table, std::string_view path) {
  std::string file = path_Prepare(path);
  std::unique_ptr<EntryHandler> source = names_OpenEntries(file);
  if (!source) return 1;
  std::string directory = path_Directory(file);
  LogicalNames conditions;  // only os and arch
  ConditionalReader conditional(*source, conditions);
  EntryLineAdapter lines(conditional);
  std::string line;
  while (lines.ReadLine(line) == 0) {
    // A line behind an %IF keeps the blank that followed the condition.
    line.erase(0, line.find_first_not_of(" \t"));
    if (!line.empty() && line.front() == '#') continue;
    std::array<std::string, 7> fields;
    size_t start = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      // The seventh field is not searched for a comma and takes the rest of the line, commas
      // included. "*.c,C source,edit $FILE" fills three fields and leaves the other four empty.
      size_t comma = i + 1 < fields.size() ? line.find(',', start) : std::string::npos;
      fields[i] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    FileTypeRecord record;
    record.texts[0] = fields[0].empty() ? fields[1] : fields[0];
    record.texts[1] = fields[1];
    for (size_t i = 0; i < 4; ++i) record.texts[2 + i] = LocalPath(fields[3 + i], directory);
    record.texts[6] = fields[2];
    record.pattern = !fields[0].empty();
    table.records.push_back(std::move(record));
  }
  return 1;
}

void ftype_LoadFileTypes(FileTypeTable& table, std::string_view root_variable) {
  if (table.loaded) return;
  std::string value;
  if (env_Get("ORVA_PROJ", value)) ftype_ReadFileTypeFile(table, "ORVA_PROJ:filetype");
  if (env_Get("ORVA_COMPANY", value)) ftype_ReadFileTypeFile(table, "ORVA_COMPANY:filetype");
  if (!root_variable.empty() && env_Get(root_variable, value))
    ftype_ReadFileTypeFile(table, std::string(root_variable) + ":/binder/filetype");
  // Set even when no file was found, so the search is made once per table.
  table.loaded = true;
}

FileTypeTable& ftype_GlobalFileTypes() {
  static FileTypeTable table;
  return table;
}

void ftype_ResetForTests() {
  ftype_GlobalMagic() = MagicTable();
  // Assigning a fresh table also resets `loaded`, so the next load reads the files again.
  ftype_GlobalFileTypes() = FileTypeTable();
}

int ftype_LoadTables(std::string_view root_variable) {
  ftype_LoadMagic(ftype_GlobalMagic(), root_variable);
  ftype_LoadFileTypes(ftype_GlobalFileTypes(), root_variable);
  return 1;
}
