// The process's private directory: where copies of files go that are
// handed to other programs (a dragged document as a file), so that no
// other user can plant a link under their names or read them, and no file
// of the shared temporary directory is overwritten or deleted.
//
// Life: the first sys_PrivateDir makes it, a new directory of mode 0700 in
// the temporary directory (sys_TempDir) with a name of its own; later
// calls answer the same one. When the process that made it exits normally,
// it goes with everything in it (a forked child's exit leaves it alone);
// sys_RemovePrivateDir takes it away earlier, and the next call makes a
// new one.
#pragma once

#include <string>

// The directory, without a trailing "/"; "" when it cannot be made
// (reported at level 8).
std::string sys_PrivateDir();
// Removes the directory and what it holds (links are removed, never
// followed); nothing when there is none.
void sys_RemovePrivateDir();
