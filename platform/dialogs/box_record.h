// The box record, a test aid: with the environment variable PW_BOX_RECORD
// naming a file, every message box that shows as a window appends one line
// there when it opens, read back from the box's own window: the kind of its
// icon (error, warning, information, question or none), a TAB, its title, a
// TAB and its text lines joined by blanks. A test driving a program from
// outside learns from it what a person would have read in the box.
#pragma once

#include "platform/base/pw_types.h"

namespace pw {

// Nothing without the variable; a record that cannot be written is dropped
// without a report (a report would open another box).
void RecordShownBox(HWND box, UINT type);

}  // namespace pw
