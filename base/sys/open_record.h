// What one command learned of the files it opened, for the rest of it.
//
// A command that changes a product opens the product's files more than once
// to see whether they are still what it read (the version file before the
// lock, again when the loaded product is checked). While this process holds
// the product's owner file, no other process changes the files below it, so
// the second open would only tell what the first one did.
//
// Life of the record: sys_OpenRecordHold opens it for the files below one
// directory (the product's, once its owner file is this process's); an open
// of a file there puts what fstat(2) said of it in the record, and a look at
// a name there (the product's cil file, looked at once the product is held)
// what lstat(2) said; a later check of the same name in the same round takes
// it from there. Everything is
// forgotten when the owner file goes (sys_OpenRecordDrop), when another one
// is taken, when the round of checks ends (check_round.h), and whenever
// this process opens any file for writing; a name this process creates,
// renames or removes is forgotten as it changes (dir_index.h). So a read
// after the command's own write always goes to the kernel.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Starts a record for the files below `directory` (the system's form of
// the name), forgetting what was there.
void sys_OpenRecordHold(std::string_view directory);
// Forgets everything and records nothing more until the next hold.
void sys_OpenRecordDrop();
// Keeps what an open of `name` (the system's form, as opened) found, when a
// round runs and the name lies below the held directory. `unfollowed`: the
// status is what lstat(2) said of the name itself, a regular file with no
// link between (held_file.h), so that it also answers for an lstat.
void sys_OpenRecordKeep(std::string_view name, const struct stat& status, bool unfollowed = false);
// True with what the round's open of `name` found, when there was one; with
// `unfollowed`, only a status that lstat(2) gave.
bool sys_OpenRecordFind(std::string_view name, struct stat& status, bool unfollowed = false);
// Forgets the name this process is about to change (a kernel path).
void sys_OpenRecordForget(std::string_view native);
// Forgets every name (a file opened for writing, the end of a round).
void sys_OpenRecordForgetAll();
