// What processes of this account leave behind when they are killed before
// they can tidy up, removed at a later start of a program that makes the
// same kind of file.
//
// Both kinds carry the process id of their maker in their name: the
// temporary file of a replacement ("<name>_<pid>.<n>" beside its target,
// file_replace.h) and the private directory ("kivrasto-<pid>-<random>" in
// the temporary directory, private_dir.h). Only entries of the program's
// own account are touched, and only those whose process no longer runs; a
// link is removed as a link, never followed.
//
// A file is never removed for its name alone: a user may keep a file of
// that very shape ("notes.cfg_2023.1"). A file beside another is removed
// only when it is known to be the dead process's own: it bears the mark of
// its own name (sys_MarkTemporary), given before it had that name, or it holds the
// text only that process's kind of file holds (a lock's private file, its
// owner text). A file of the shape that is neither stays, and is named, so
// that the one who knows what it is can remove it: a file an earlier build
// left, or a user's. A directory is the private one's own by its mode and
// owner. An entry that cannot be removed waits for the next start.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The text a leftover of process `pid` holds when its kind is known by
// its content (a lock's private file holds "<pid> <host>" and CR LF).
using LeftTextOf = std::string (*)(unsigned pid);

// The files of the kernel directory whose names start with `prefix` and
// whose tail `pid_of` reads a maker's process id from (0: no such name):
// each regular file of this account whose maker no longer runs is handed,
// open for reading and with its kernel path, to `own`, and removed when `own` knows it as that
// process's own; else it stays and is named (a warning).
void sys_RemoveLeftFiles(const std::string& native_directory, std::string_view prefix,
                         const std::function<unsigned(std::string_view tail)>& pid_of,
                         const std::function<bool(int fd, unsigned pid, const std::string& path)>& own);

// The temporary files of replacements of `target` that dead processes left:
// those bearing the mark of their own name, or holding exactly `text_of` their
// maker's id.
void sys_RemoveLeftReplacements(std::string_view target, LeftTextOf text_of = nullptr);
// The private directories, with what they hold, that dead processes left in
// the temporary directory (sys_TempDir).
void sys_RemoveLeftPrivateDirs();
