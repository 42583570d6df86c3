// Reading the text files of this layer: settings, convert and file-type
// files. Every such read goes through here, so that opening them as
// documents is one change in one place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/entry_handler.h"

// Calls `line` for each line of the file, without its line end, until it
// answers non-zero (which is then the result). 0 at the end of the file, -1
// when the file cannot be opened (not reported: a missing settings file is
// no error).
int names_ReadLines(std::string_view path, const std::function<int(const std::string&)>& line);

// A line of a mount table in the system's form. A file of 8-bit text is
// written in the locale's encoding, as the names typed in a command are:
// its text converts as theirs does (sys_FromNative), so that an entry
// names the very file the same name typed names. A line of a 16-bit file
// (`encoding` ENC_UTF16 or ENC_UTF16_SWAPPED) stays as it is: its reader
// has converted it. Under a UTF-8 locale a line that is no UTF-8 was
// written by hand in Latin-1, as tables were before their lines were read
// in the locale's encoding: it is read as Latin-1 (sys_FromLatin1Name),
// and the answer is 1 so that the reader can say so; otherwise 0.
int names_SettingsText(std::string& line, int encoding);

// The UTF-8 byte-order mark some editors write at the start of a file; a
// mount table's reader skips it, and porwick keeps it when it rewrites
// the table.
inline constexpr std::string_view kNamesUtf8Mark = "\xEF\xBB\xBF";

// Which files names_OpenEntries reads: only a regular file (convert and
// file-type tables and scripts, which a device such as /dev/zero under the
// name would make endless), a regular file within the bounds of a file a
// person writes by hand (settings, level and mount files), one of those
// whose lines are names (a mount table: read in the locale's encoding, see
// names_SettingsText), or a file of any kind (documents, which may well
// come from a pipe). Other settings files keep their bytes: their values
// are compared with the text of documents, which keep theirs.
enum class NamesFile { Regular, Settings, AnyKind, MountTable };

// The bounds of a settings, level or mount file: the largest one and its
// longest line, far above what anyone writes by hand. A file past either
// is not read at all (any of it could be a line cut in two), is reported
// with its name and the bound, and counts as a failed read; named by URL,
// its download stops at the bound.
inline constexpr std::int64_t kNamesSettingsMaxBytes = std::int64_t{16} << 20;
inline constexpr std::int64_t kNamesSettingsMaxLine = 64 << 10;
// 0 when the local file `path` keeps within those bounds (or cannot be
// read: its open reports that); -1 with the report, which names `shown`.
int names_CheckSettingsBounds(std::string_view shown, std::string_view path);
// The file's entries, for the entry readers; none when the file cannot be
// opened (not reported, but for a file of another kind where a regular one
// is wanted: "Open file: <name>: not a regular file", and for a settings
// file past its bounds). A name in URL form ("http://host/dir/file") is
// read through the installed remote reader; without one it cannot be
// opened. Only a server that says it has no such file makes a URL absent;
// any other failure is reported with the URL and its cause and counted
// (names_ReadFailures), as is a settings file past its bounds.
std::unique_ptr<EntryHandler> names_OpenEntries(std::string_view path, NamesFile kind = NamesFile::Regular);

// Fetches a document named by URL: the local path of its copy, and an owner
// that keeps that copy for as long as it is held; a null owner when the
// document cannot be had, with `failure` empty when the server said it has
// no such document and saying why otherwise. A `max_bytes` above 0 bounds
// the body taken (kNamesSettingsMaxBytes for a settings file). The document
// layer installs it in the programs that contain the web client (this layer
// knows nothing of documents).
using RemoteReader = std::function<std::shared_ptr<void>(std::string_view url, std::int64_t max_bytes,
                                                         std::string& local_path, std::string& failure)>;
// Installs the reader (an empty one removes it); answers the previous one.
RemoteReader names_SetRemoteReader(RemoteReader reader);
// Looks at the fetched copy `local` of a mount table named by URL (`shown`)
// before its entries are read: non-zero refuses the table, which then
// counts as not read (names_ReadFailures); the check reports why. A
// program that holds the tables on a server to a rule of its own installs
// one (an empty one removes it); answers the previous one.
using TableCheck = std::function<int(std::string_view shown, std::string_view local)>;
TableCheck names_SetTableCheck(TableCheck check);
// Whether this program reads files named by URL: only one with a reader
// installed does; to any other such a file is not there.
bool names_ReadsUrls();
// How many settings, level or mount files could not be read in this run
// for a reason other than their absence: a server that failed, a file past
// its bounds. A program that read its settings or mount tables must not go
// on without them: a level that silently read as empty would map names to
// other files.
int names_ReadFailures();
// Counts a file as not read (names_ReadFailures); the caller reported it.
void names_NoteReadFailure(std::string_view name);
// Forgets the files that failed, as a new run starts (for tests).
void names_ResetReadFailures();
// A local mount table this run opened and read its entries from, with
// what stat(2) said of it then: a program that writes files can tell one
// of them from its outputs without looking at the table again.
struct NamesReadTable {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
};
const std::vector<NamesReadTable>& names_ReadTables();
// 1 when the name is in URL form: a scheme of two characters or more
// before "://" ("C://x" is a drive).
int names_IsUrl(std::string_view name);
