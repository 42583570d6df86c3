// The two forms a list of files travels in between programs: the DROPFILES
// block of a dropped file list, and the text/uri-list of file URIs that X
// programs exchange.
//
// A DROPFILES block is a 20-byte header (offset of the names, drop point x
// and y, non-client flag, wide flag; little-endian 32-bit words) followed by
// zero-ended 8-bit names and one more zero byte. A block comes from another
// program as often as from this one, so reading it trusts nothing: the
// offset, every name's terminator and the final zero must lie inside the
// block, or the block delivers no name at all. Names are taken whole,
// however long.
//
// A uri-list is one URI per line (CR LF; a bare LF is accepted), lines
// starting with '#' are comments. Names go out as "file://" URIs of the
// kernel's spelling with every byte outside the unreserved set and '/'
// percent-encoded, and come back decoded and in the system's 8-bit form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pw {

constexpr size_t kDropFilesHeader = 20;

// A block of the names (8-bit, system form), drop point 0,0.
std::vector<unsigned char> BuildDropFiles(const std::vector<std::string>& names);
// The names of a block; false (and no names) when the block is malformed:
// shorter than its header, an offset outside it or into the header, a wide
// block, a name or the list not ended inside it.
bool ReadDropFiles(const unsigned char* block, size_t size, std::vector<std::string>* names);

// The uri-list of the names (system form), each line ending in CR LF.
std::string BuildUriList(const std::vector<std::string>& names);
// The local files a uri-list names, in the system's form. Entries that name
// no local file (another scheme or host, a bad escape, an escaped zero byte,
// a relative path) are left out; false when none is left.
bool ReadUriList(std::string_view text, std::vector<std::string>* names);
// An entry of a uri-list that was left out: the entry as sent (control
// bytes shown as the console writes them, msg_Printable) and why it names
// no file here.
struct LeftOutEntry {
  std::string entry;
  std::string why;
};
// As above, with each entry left out (leftOut may be null).
bool ReadUriList(std::string_view text, std::vector<std::string>* names, std::vector<LeftOutEntry>* leftOut);
// One name as a file URI, and back ("" when the URI names no local file,
// and *why, when asked for, says why).
std::string FileUri(std::string_view name);
std::string FileFromUri(std::string_view uri);
std::string FileFromUri(std::string_view uri, std::string* why);

}  // namespace pw
