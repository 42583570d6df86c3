// The associations a Linux desktop keeps for its users, read the way the
// desktop's own programs read them:
//
// - A file's type (a MIME type such as "text/plain") comes from its name
//   through the shared MIME globs ("mime/globs2", else "mime/globs", under
//   XDG_DATA_HOME and then each of XDG_DATA_DIRS): the heaviest matching
//   pattern wins, and of equal weights the longest.
// - A type's program is the default application of the first
//   "mimeapps.list" that names an installed one (XDG_CONFIG_HOME,
//   XDG_CONFIG_DIRS, then "applications/" under XDG_DATA_HOME and
//   XDG_DATA_DIRS; a "<desktop>-mimeapps.list" of XDG_CURRENT_DESKTOP comes
//   before the plain one of its directory); else an added association.
// - The program's command is the Exec line of its ".desktop" file (found
//   under "applications/" of the same data directories), split into
//   arguments by the desktop entry's quoting rules, never through a shell.
//   The file's field codes %f %F %u %U become "%1", the place of the file in
//   the association commands of tk_assoc.h; %c, %k and %i give the entry's
//   name, file and icon; the deprecated codes are dropped.
//
// Every answer is read from the files at the question, so a change on the
// desktop counts at once; missing files are no error and nothing is
// reported. Defaults of the XDG variables: ~/.local/share,
// /usr/local/share:/usr/share, ~/.config and /etc/xdg.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The MIME type of a file name, "" when no glob matches.
std::string xdg_MimeTypeOfName(std::string_view file_name);
// The ".desktop" file of the type's default program, "" when none.
std::string xdg_DefaultApplication(std::string_view mime_type);
// The arguments of the entry's Exec line, the file's place as "%1"; none
// when the entry cannot be read or has no Exec line.
std::vector<std::string> xdg_ExecArguments(const std::string& desktop_file);
// Where the user's own defaults are kept: the first of the lists read.
std::string xdg_UserMimeappsList();
// The type's open command as an association command line (arguments
// quoted where needed, "%1" for the file), "" when the desktop has none.
std::string xdg_OpenCommand(std::string_view mime_type);
