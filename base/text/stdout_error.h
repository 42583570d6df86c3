// The cause of a failed write to standard output, kept from the write that
// failed: by the time the program looks at the stream at its end, the
// stream only says that some write failed, and errno has moved on.
#pragma once

#include <cstdio>

// Notes the write to `stream` that just failed (errno holds why); only
// standard output's first failure is kept.
void msg_NoteWriteFailure(std::FILE* stream);
// The errno of standard output's first failed write, 0 while none failed.
int msg_StdoutWriteError();
