#include "base/doc/dir_reader.h"
#include "base/doc/doc_names.h"
#include "base/doc/list_sources.h"
#include "base/names/path_names.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"

#include <algorithm>

namespace {

// A name that would break its listing line (or make two of it).
bool FitsListingLine(const std::string& name) { return name.find_first_of("\r\n\"") == std::string::npos; }

}  // namespace

std::string listing_Printable(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

void listing_Sort(std::vector<std::string>& lines) {
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    int order = cstr_CompareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
}

int listing_Write(std::unique_ptr<TempFile>& file, const std::vector<std::string>& first,
                  const std::vector<std::string>& second, std::string& path) {
  if (!file) {
    auto made = std::make_unique<TempFile>();
    if (made->Create("wild", ".tmp") != 0) return -1;
    file = std::move(made);
  }
  SysFile out;
  if (rafcc_Open(out, file->Path8(), 0, 1, 0, 0) != 0) return -1;
  for (const auto* group : {&first, &second})
    for (const std::string& line : *group)
      if (rafcc_Write(out, line) != 0) return -1;
  if (rafcc_Close(out) != 0) return -1;
  path = file->Path8();
  return 0;
}

int FileListSource::ResolvePath(std::string& out) {
  std::string path = name();
  url_ToPath(path);
  std::string pattern = path_SelectParts(path, PATH_NAME | PATH_EXTENSION);
  // A trailing dot, not the code byte of a final escape (U+042E is ESC 0x04 0x2E).
  if (!pattern.empty() && esc_Masked(pattern).back() == '.') pattern.pop_back();
  std::vector<std::string> directories, files;
  if (path.starts_with("?:")) {
    // The set of all drives: one line per drive, with the pattern.
    pattern = path.substr(3);
    for (char drive : rafcc_GetDrives()) directories.push_back(std::string("d") + drive + ":\\" + pattern);
  } else {
    WildFileLister lister(pattern, path, true);
    std::string entry;
    bool is_directory = false;
    int result;
    while ((result = lister.Next(entry, is_directory)) == 0) {
      if (!FitsListingLine(entry)) {
        msg_ReportF(MSG_WARNING, "Warning: name left out of the listing of %s: %s", path,
                    listing_Printable(entry));
        continue;
      }
      (is_directory ? directories : files).push_back((is_directory ? "d" : "f") + entry);
    }
    // A directory that cannot be read gives an empty listing, as one that
    // holds nothing matching: a listing is always a readable document.
  }
  listing_Sort(directories);
  listing_Sort(files);
  return listing_Write(listing_, directories, files, out);
}
