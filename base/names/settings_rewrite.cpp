// Changing one assignment in the user's own settings file.
//
// The file is the user's: every line but the one assignment stays exactly as
// it was (comments, other settings, directives, the line ends), and the new
// content replaces the old in one rename so that a failure midway leaves the
// old file. The previous content is kept as the file's backup.
#include <cstdio>
#include <span>
#include <vector>

#include "base/names/entry_readers.h"
#include "base/names/logical_names.h"
#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"

namespace {
#include "settings_table.inc"

// The signature line of the release-5 line format, which earlier versions
// wrote this file in.
constexpr std::string_view kRelease5Signature("\x05\x18\x03\x0f 1.0", 8);

bool IsSymbol(std::string_view name) {
  auto first = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
  if (name.empty() || !first(name[0])) return false;
  for (char c : name.substr(1))
    if (!first(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::string QuotedValue(std::string_view value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// The name that a settings line assigns, or "" for any other line.
std::string AssignedName(const std::string& line) {
  Parser parser;
  parser.Init(true, true, std::span<parsstate_t>(settings_table));
  size_t pos = 0;
  if (parser.Parse(line, pos) != 0) return {};
  for (size_t i = 0; !parser.AtEnd(i); ++i)
    if (parser.ItemCode(i) == 1) return parser.TakeText(i);
  return {};
}

struct SettingsText {
  std::vector<std::string> lines;
  std::string line_end = "\n";
};

// The file's lines. A file in the release-5 form is read as its entries'
// texts and so comes back as plain lines.
int ReadSettingsText(const std::string& path, SettingsText& text) {
  if (!rafcc_Exists(path)) return 0;
  SysFile file;
  // A settings file is a regular file: a device under its name (/dev/zero)
  // would be read without end.
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadRegular(file, path, message, not_found) != 0) {
    msg_Report(message, MSG_ERROR);
    return -1;
  }
  std::string bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(file.get())) {
    msg_ReportF(MSG_ERROR, "Read file: %s", path);
    return -1;
  }
  rafcc_Close(file);
  size_t start = 0;
  bool crlf = false;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      crlf = true;
    }
    text.lines.push_back(std::move(line));
    start = end + 1;
  }
  if (crlf) text.line_end = "\r\n";
  if (!text.lines.empty() && text.lines.front() == kRelease5Signature) {
    text.lines.clear();
    std::unique_ptr<EntryHandler> source = names_OpenEntries(path);
    if (!source) return -1;
    EntryLineAdapter adapter(*source);
    std::string line;
    int rc = 0;
    while ((rc = adapter.ReadLine(line)) == 0) text.lines.push_back(line);
    if (rc != -2) return rc;
  }
  return 0;
}

int WriteSettingsText(const std::string& path, const SettingsText& text) {
  // The user's write protection holds, for every account: the file would
  // otherwise be replaced by a rename that never asks for it.
  const bool exists = rafcc_Exists(path) != 0;
  if (exists && rafcc_NoWriteAccess(0, path)) {
    msg_ReportF(MSG_ERROR, "%s: the file is write-protected", path);
    return -1;
  }
  // A link at the name is followed: the file it names is replaced where it
  // lies, and the link stays.
  FileReplacement replacement;
  if (replacement.Open(path) != 0) return -1;
  std::string bytes;
  for (const std::string& line : text.lines) bytes += line + text.line_end;
  if (std::fwrite(bytes.data(), 1, bytes.size(), replacement.File().get()) != bytes.size()) return -1;
  // Only the file's own earlier backup is replaced: a user's file of the
  // backup's name, another file's backup or a link there stays, and the
  // next free "<stem>.<n>.BAK" takes the old content.
  std::string backup;
  if (exists && rafcc_KeepBackup(path, backup, ProtectedBackup::Replace) != 0) return -1;
  return replacement.Commit();
}

}  // namespace

int LogicalNames::RewriteAssignment(std::string_view path, std::string_view name, std::string_view value,
                                    int level) {
  std::string name_text(name);
  if (!IsSymbol(name)) {
    msg_ReportF(MSG_ERROR, "Illegal setting name: %s", name_text);
    return 0;
  }
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    msg_ReportF(MSG_ERROR, "Illegal setting value for %s: line breaks are not allowed", name_text);
    return 0;
  }
  std::string target = path_Prepare(path);
  SettingsText text;
  int rc = ReadSettingsText(target, text);
  if (rc == 0) {
    std::string line = name_text + " := " + QuotedValue(value) + ";";
    bool found = false;
    for (std::string& old : text.lines) {
      if (cstr_CompareNoCase(AssignedName(old), name) == 0) {
        old = line;
        found = true;
        break;
      }
    }
    if (!found) text.lines.push_back(line);
    rc = WriteSettingsText(target, text);
  }
  // The run goes on with the new value even when the file could not take it.
  values_.Set(name, value, level);
  if (rc != 0) {
    msg_ReportF(MSG_ERROR, "Can not store the setting %s in %s", name_text, target);
    return 0;
  }
  return 1;
}
