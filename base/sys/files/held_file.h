// Whether a file this process still holds open is, unchanged, the file
// under its name, answered by one stat(2) instead of an open.
//
// A descriptor held open keeps its file's number from being given to
// another file, so a name whose status shows the held file's device and
// number names that very file; the same size and the same modification and
// change times to the nanosecond then say its bytes are the ones read. That
// holds only where a look-up by name asks the file system itself: a
// network file system may answer a stat from what the client remembers of
// the name, where an open asks the server again. The answer is given only
// for file systems of this machine's own disks and memory; elsewhere the
// caller opens the file as before.
//
// Within a round of checks, a look at the name that this process took while
// it held the product and kept (open_record.h) answers for that stat(2).
//
// The caller keeps the times safe from its own side: the status it holds
// must have been taken once every write to the file was in, and late enough
// after its last change that a later write gets another time.
#pragma once

#include <sys/stat.h>

#include <string_view>

// 1 when `name` (the system's form, as the caller would open it) is, with
// no link between, the file open as `held`, whose status was `known`, with
// the same size and times: `now` then holds what lstat(2) said, which is
// what an fstat(2) of an open would have said. 0 when it is not, or when
// only an open can tell (the caller then opens).
int sys_HeldFileUnchanged(std::string_view name, int held, const struct stat& known, struct stat& now);

// Tests: 1 while a held file's status is answered by stat(2) on the file
// system of `held`, else 0.
int sys_HeldFileStatAnswers(int held);
