// What processes of this account leave behind when they are killed before
// they can tidy up, removed at a later start of a program that makes the
// same kind of file.
//
// Both kinds carry the process id of their maker in their name: the
// temporary file of a replacement ("<name>_<pid>.<n>" beside its target,
// file_replace.h) and the private directory ("kivrasto-<pid>-<random>" in
// the temporary directory, private_dir.h). Only entries of the program's
// own account are touched, and only those whose process no longer runs; a
// link is removed as a link, never followed. Nothing is reported: an entry
// that cannot be removed waits for the next start.
#pragma once

#include <string_view>

// The temporary files of replacements of `target` that dead processes left.
void sys_RemoveLeftReplacements(std::string_view target);
// The private directories, with what they hold, that dead processes left in
// the temporary directory (sys_TempDir).
void sys_RemoveLeftPrivateDirs();
