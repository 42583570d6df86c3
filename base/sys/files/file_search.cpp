/*
 * Loads the whole file into one string and searches that, so no match is lost across a buffer
 * edge; the WString form escapes its arguments and calls the byte form.
 */
#include "base/sys/files/file_search.h"

#include <fcntl.h>

#include <string>

#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"

int util_FileContainsText(std::string_view given, std::string_view text, int ignore_case) {
  std::string name = rafcc_TrimmedName(given);
  int error = 0;
  std::int64_t size = rafcc_FileSize(name, error);
  // Without the empty-text test, find would match at position 0 in every non-empty file.
  if (error != 0 || size <= 0 || text.empty()) return 0;
  UniqueFd fd(sys_Open(name, O_RDONLY, 0));
  if (!fd) return 0;
  std::string content(static_cast<size_t>(size), '\0');
  // A file that shrank after its size was taken reads short and counts as not found; bytes
  // appended since are not searched.
  if (sys_ReadFull(fd.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) return 0;
  if (ignore_case) return cstr_FindNoCase(content, text) ? 1 : 0;
  return content.find(text) != std::string::npos ? 1 : 0;
}

int util_FileContainsText(const WString& name, const WString& text, int ignore_case) {
  return util_FileContainsText(name.ToEscaped(), text.ToEscaped(), ignore_case);
}
