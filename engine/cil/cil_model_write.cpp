// Writing a CilModel back to the files it came from.
#include "base/db/cil_files.h"
#include "base/sys/files/file_io.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/store/store_write.h"

namespace {

// The entries as the runs they are kept in; a line too long for the file
// is looked for line by line, so that it is reported and the write refused.
void AddEntries(const EntryLines& entries, StoreText& text) {
  if (entries.OverLong() > 0) {
    for (std::string_view entry : entries) text.KeptLine(entry);
    return;
  }
  text.KeptRuns(entries.Runs());
}

// Versions newest first; the entries of versions that are not work
// versions follow their line (a work version keeps them in its own file).
void AddVersions(const std::vector<CilModel::Version>& versions, StoreText& text) {
  CilRecord record;
  for (const CilModel::Version& version : versions) {
    text.Line(version.line);
    record.Parse(version.line);
    if (record.IsWorkVersion()) continue;
    AddEntries(version.entries, text);
  }
}

void AddValuesOf(const std::vector<CilModel::Value>& values, const std::string& file,
                 StoreText& text) {
  for (const CilModel::Value& value : values) {
    if (value.file == file && !value.line.empty()) text.Line(value.line);
  }
}

}  // namespace

int CilModel::WriteProductFile() {
  const std::string target = ProductFilePath();
  if (target.empty()) return -1;
  StoreText text;
  text.Line(cil_FormatHeader());
  // Value lines read from the main file go back into it, and only there.
  AddValuesOf(values_, std::string(), text);
  AddVersions(versions_, text);
  return Replace(target, text, true, 0);
}

int CilModel::WriteVersionFile() {
  if (!HasVersion()) return -1;
  const std::string target = VersionFilePath();
  if (target.empty()) return -1;
  StoreText text;
  text.Line(cil_FormatHeader());
  // Only the value lines that were read from this very file (or added to
  // its version): writing all of them would copy the lines of other files
  // into this one on every save.
  AddValuesOf(values_, target, text);
  AddEntries(versions_[current_version_].entries, text);
  return Replace(target, text, false, versions_[current_version_].id);
}

int CilModel::Replace(const std::string& target, const StoreText& text, bool read_only,
                      unsigned long long version) {
  if (!keepable_) return store_ReplaceFile(target, text, read_only);
  // The file now shows the model as it stands; a later change makes it
  // stale again until the next save.
  StoreFileStamp written;
  const int rc = store_ReplaceFile(target, text, read_only, &written);
  if (rc == 0) Stamped(std::move(written), version);
  return rc;
}

int CilModel::WriteCopy(const std::string& path) {
  StoreText text;
  text.Line(cil_FormatHeader());
  text.Line(product_.Format());
  AddVersions(versions_, text);
  if (text.Failed()) return -1;
  SysFile file;
  if (rafcc_Open(file, path, 0, 1, 0, 0) != 0) return -1;
  const std::string bytes = text.Bytes();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    msg_ReportF(MSG_ERROR, "Write file: %s: write failed", path.c_str());
    return -1;
  }
  return rafcc_Close(file);
}
