// Text as the system writes it where a person reads it: a message may
// quote the bytes of a damaged file or a name the file system holds, and
// neither a terminal nor a window line may take those bytes for anything
// but text (a colour change, a box glyph, a NUL that ends the line).
#pragma once

#include <string>
#include <string_view>

// The text as reports are written on standard error: every control
// character but TAB and line feed, and DEL, as "\xNN" (ESC as "\x1B", NUL
// as "\x00"). With keep_escapes, for text a window shows, an escape
// (wchar.h) of a character the window draws stays as it is; an escape of a
// control character, of one it draws as the replacement glyph, or with a
// NUL among its code bytes (where the window's text ends), shows its bytes
// as any other.
std::string msg_Printable(std::string_view text, bool keep_escapes = false);
