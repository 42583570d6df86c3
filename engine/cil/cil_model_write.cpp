// Writing a CilModel back to the files it came from.
#include <algorithm>
#include <utility>
#include <vector>

#include "base/db/cil_files.h"
#include "base/sys/files/file_io.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/store/list_claim.h"
#include "engine/store/store_write.h"

namespace {

// Whether a line of no kind stood before the entries of its file: after
// the header ("") or after a value line.
bool BeforeEntries(const CilModel::OtherLine& other) { return other.after.empty() || other.after[0] == '/'; }

// The entries as the runs they are kept in; a line too long for the file
// is looked for line by line, so that it is reported and the write refused.
// Lines of no kind go after the entry they followed, or where it would
// stand when it is gone; those that stood before the entries go first
// unless the values took them (`heads_written`).
void AddEntries(const CilModel::Version& version, StoreText& text, bool heads_written) {
  const EntryLines& entries = version.entries;
  if (version.others.empty()) {
    if (entries.OverLong() > 0) {
      for (std::string_view entry : entries) text.KeptLine(entry);
      return;
    }
    text.KeptRuns(entries.Runs());
    return;
  }
  // How many entries go before each line of no kind.
  std::vector<std::pair<size_t, const std::string*>> others;
  others.reserve(version.others.size());
  const auto less = [](std::string_view a, std::string_view b) { return EntryCompare(a, b) < 0; };
  for (const CilModel::OtherLine& other : version.others) {
    if (BeforeEntries(other)) {
      if (!heads_written) others.emplace_back(0, &other.text);
      continue;
    }
    const std::string_view after = other.after;
    const auto low = std::lower_bound(entries.begin(), entries.end(), after, less);
    const auto high = std::upper_bound(low, entries.end(), after, less);
    const auto same = std::find(low, high, after);
    others.emplace_back(static_cast<size_t>((same != high ? same + 1 : high) - entries.begin()), &other.text);
  }
  std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto other = others.begin();
  for (size_t i = 0; i <= entries.size(); ++i) {
    for (; other != others.end() && other->first == i; ++other) text.Line(*other->second);
    if (i < entries.size()) text.KeptLine(entries[i]);
  }
}

// Versions newest first; the entries of versions that are not work
// versions follow their line (a work version keeps them in its own file).
void AddVersions(const std::vector<CilModel::Version>& versions, StoreText& text) {
  CilRecord record;
  for (const CilModel::Version& version : versions) {
    text.Line(version.line);
    for (const std::string& other : version.line_others) text.Line(other);
    record.Parse(version.line);
    if (record.IsWorkVersion()) continue;
    AddEntries(version, text, false);
  }
}

// The value lines of one file, with the lines of no kind that stood among
// them (`others`, of which those before the entries are taken), each after
// the line it followed; those whose value is gone end the values.
void AddValuesOf(const std::vector<CilModel::Value>& values, const std::string& file,
                 const std::vector<CilModel::OtherLine>& others, StoreText& text) {
  std::vector<bool> written(others.size(), false);
  const auto add_after = [&](std::string_view after) {
    for (size_t i = 0; i < others.size(); ++i) {
      if (!written[i] && BeforeEntries(others[i]) && others[i].after == after) {
        text.Line(others[i].text);
        written[i] = true;
      }
    }
  };
  if (!others.empty()) add_after("");
  for (const CilModel::Value& value : values) {
    if (value.file != file || value.line.empty()) continue;
    text.Line(value.line);
    if (!others.empty()) add_after(value.line);
  }
  for (size_t i = 0; i < others.size(); ++i) {
    if (!written[i] && BeforeEntries(others[i])) text.Line(others[i].text);
  }
}

}  // namespace

void CilModel::AddProductFile(StoreText& text) const {
  text.Line(cil_FormatHeader());
  // Value lines read from the main file go back into it, and only there.
  AddValuesOf(values_, std::string(), head_lines_, text);
  AddVersions(versions_, text);
}

int CilModel::WriteProductFile(ListClaim* claim) {
  const std::string target = ProductFilePath();
  if (target.empty()) return -1;
  StoreText text;
  AddProductFile(text);
  return Replace(target, text, true, 0, claim);
}

std::string CilModel::ProductFileText() const {
  StoreText text;
  AddProductFile(text);
  return text.Bytes();
}

int CilModel::WriteVersionFile(ListClaim* claim) {
  if (!HasVersion()) return -1;
  const std::string target = VersionFilePath();
  if (target.empty()) return -1;
  StoreText text;
  text.Line(cil_FormatHeader());
  // Only the value lines that were read from this very file (or added to
  // its version): writing all of them would copy the lines of other files
  // into this one on every save.
  AddValuesOf(values_, target, versions_[current_version_].others, text);
  AddEntries(versions_[current_version_], text, true);
  return Replace(target, text, false, versions_[current_version_].id, claim);
}

int CilModel::Replace(const std::string& target, const StoreText& text, bool read_only,
                      unsigned long long version, ListClaim* claim) {
  if (!keepable_) {
    return claim ? claim->Write(target, text, read_only, nullptr) : store_ReplaceFile(target, text, read_only);
  }
  // The file now shows the model as it stands; a later change makes it
  // stale again until the next save.
  StoreFileStamp written;
  const int rc = claim ? claim->Write(target, text, read_only, &written)
                       : store_ReplaceFile(target, text, read_only, &written);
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
    msg_ReportF(MSG_ERROR, "Write file: %s: write failed", path);
    return -1;
  }
  return rafcc_Close(file);
}
