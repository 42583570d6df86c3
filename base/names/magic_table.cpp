/*
 * Describes files by comparing their first bytes with entries read from "magic" files.
 * ftype_LoadMagic fills a table once from the project, company and root files, and
 * ftype_MagicDescribe walks it in that order and answers with the first match, so project entries
 * take precedence. What the table cannot settle is answered from the file's type and mode. The
 * global table is shared by its callers and has to be loaded before ftype_DescribeGlobal can find
 * matches in it.
 */
#include "base/names/magic_table.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_env.h"
#include "base/text/cstr.h"
#include "base/text/message.h"

namespace {

// Only the start of a file is compared.
constexpr size_t kMagicBytes = 512;

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Decodes the character at `pos`, an escape or a plain byte; moves `pos` on.
char DecodeOne(std::string_view value, size_t& pos) {
  // `pos` must be inside the text on entry. A backslash at the very end stands for itself.
  char c = value[pos++];
  if (c != '\\' || pos == value.size()) return c;
  char e = value[pos];
  if (IsOctal(e)) {
    int byte = 0;
    // Takes at most three octal digits, so "\1012" is 'A' followed by '2'. Values above 255 lose
    // their high bits in the cast.
    for (int digits = 0; digits < 3 && pos < value.size() && IsOctal(value[pos]); ++digits)
      byte = byte * 8 + (value[pos++] - '0');
    return static_cast<char>(byte);
  }
  ++pos;
  switch (e) {
    case '^': {
      if (pos == value.size()) return '^';
      // The character after "\^" may itself be an escape, hence the recursion. Masking with 0x9F
      // clears bits 0x40 and 0x20, so 'A' (0x41) and 'a' (0x61) both give 0x01.
      char control = DecodeOne(value, pos);
      return control == '?' ? static_cast<char>(127) : static_cast<char>(control & 0x9F);
    }
    case 'a':
      return 7;
    case 'b':
      return 8;
    case 'e':
      return 27;
    case 'f':
      return 12;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    case 'v':
      return 11;
    default:
      // Any other character stands for itself, which is how a double backslash gives one.
      return e;
  }
}

std::string BigEndian(unsigned long value, int bytes) {
  // Filled from the last byte backwards, so the result does not depend on the machine's byte
  // order: 0x1F8B in two bytes gives 1F 8B. Bits beyond the width are dropped.
  std::string out(static_cast<size_t>(bytes), '\0');
  for (int i = bytes - 1; i >= 0; --i) {
    out[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return out;
}

std::string_view NextWord(std::string_view line, size_t& pos) {
  while (pos < line.size() && cstr_IsSpace(line[pos])) ++pos;
  // At the end of the line the word is empty and `pos` stays at the end.
  size_t start = pos;
  while (pos < line.size() && !cstr_IsSpace(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// These messages go straight to the standard error stream, as they always
// have, not through the message reporting.
void PrintError(const char* text) { std::fputs(text, stderr); }

}  // namespace

std::string ftype_DecodeMagicString(std::string_view value) {
  std::string out;
  size_t pos = 0;
  while (pos < value.size()) out += DecodeOne(value, pos);
  return out;
}

int ftype_ReadMagicFile(MagicTable& table, std::string_view path) {
  bool format_error = false;
  int rc = names_ReadLines(path, [&](const std::string& line) {
    // Skips short lines, comments and the '>' continuation tests of the magic format.
    if (line.size() < 3 || line[0] == '#' || line[0] == '>') return 0;
    size_t pos = 0;
    std::string offset_text(NextWord(line, pos));
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a range error below.
    errno = 0;
    long offset = std::strtol(offset_text.c_str(), &end, 10);
    if (offset_text.empty() || end == offset_text.c_str()) {
      PrintError("Parse magic number, format error\n");
      format_error = true;
      // A nonzero answer ends the reading. Entries taken from earlier lines stay in the table.
      return 1;
    }
    std::string_view type = NextWord(line, pos);
    // The value ends at white space, so a blank inside a string has to be written as "\040". The
    // description is the rest of the line, blanks included.
    std::string value_text(NextWord(line, pos));
    while (pos < line.size() && cstr_IsSpace(line[pos])) ++pos;
    std::string description = line.substr(pos);
    // An entry before the start of the file, or one of a type this table
    // does not know, could never match.
    if (offset < 0 || errno == ERANGE) return 0;
    MagicEntry entry;
    entry.offset = offset;
    entry.description = description;
    if (type == "string") {
      entry.value = ftype_DecodeMagicString(value_text);
    } else if (type == "long" || type == "short") {
      // Base 0 accepts decimal, 0x and leading-zero octal. The line "0 short 0x1f8b packed"
      // becomes an entry at offset 0 with the bytes 1F 8B.
      unsigned long number = std::strtoul(value_text.c_str(), nullptr, 0);
      entry.value = BigEndian(number, type == "long" ? 4 : 2);
    } else {
      return 0;
    }
    // An empty value would compare equal with almost any file and hide the entries after it.
    if (entry.value.empty()) return 0;
    table.entries.push_back(std::move(entry));
    return 0;
  });
  return rc == -1 || format_error ? 0 : 1;
}

void ftype_LoadMagic(MagicTable& table, std::string_view root_variable) {
  if (table.loaded) return;
  std::string value;
  if (env_Get("ORVA_PROJ", value)) ftype_ReadMagicFile(table, path_ExpandLogical("ORVA_PROJ:magic"));
  if (env_Get("ORVA_COMPANY", value)) ftype_ReadMagicFile(table, path_ExpandLogical("ORVA_COMPANY:magic"));
  if (!root_variable.empty() && env_Get(root_variable, value))
    ftype_ReadMagicFile(table, path_ExpandLogical(std::string(root_variable) + ":/binder/magic"));
  // Set even when no file could be read, so later calls do not try again.
  table.loaded = true;
}

std::string ftype_MagicDescribe(const MagicTable& table, std::string_view path) {
  struct stat status;
  // The status comes first so that a FIFO is never opened (the open would
  // wait for a writer); a name that cannot be examined cannot be opened.
  if (sys_Stat(path, status) != 0) return {};
  if (S_ISDIR(status.st_mode)) return "directory";
  if (S_ISCHR(status.st_mode)) return "character special file";
  if (!S_ISREG(status.st_mode)) return {};
  SysFile file;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenRead(file, path, message, not_found) != 0) return {};
  char bytes[kMagicBytes];
  size_t count = std::fread(bytes, 1, sizeof bytes, file.get());
  if (count == 0 && std::ferror(file.get())) {
    PrintError("Parse magic number, cannot read\n");
    return {};
  }
  if (count == 0) return "empty file";
  for (const MagicEntry& entry : table.entries) {
    // The cast is sound because ftype_ReadMagicFile drops negative offsets. Testing the offset
    // against `count` first keeps the subtraction below from wrapping around.
    size_t offset = static_cast<size_t>(entry.offset);
    // An entry that reaches past the bytes read does not match.
    if (offset > count || entry.value.size() > count - offset) continue;
    if (std::memcmp(bytes + offset, entry.value.data(), entry.value.size()) == 0) return entry.description;
  }
  // With no match the mode decides: one execute bit for owner, group or others is enough for
  // "shell script". The content is not examined further.
  return (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ? "shell script" : "ascii text";
}

MagicTable& ftype_GlobalMagic() {
  // Created on the first call and empty until a caller passes it to ftype_LoadMagic.
  static MagicTable table;
  return table;
}



std::string ftype_DescribeGlobal(std::string_view path) { return ftype_MagicDescribe(ftype_GlobalMagic(), path); }
