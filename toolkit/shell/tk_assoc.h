// The file associations: which class a file extension belongs to, and the
// command, content type and other values of a class, in the form the shell
// keeps them (keys as under the classes root of a registry).
//
// They live in "assoc.cfg" files of "key = value" lines: the one in the
// directory of KIVRASTO_ROOT is read first, then the one in the home
// directory, whose lines win. A key names a default value
// (".txt = txtfile", "txtfile\shell\open\command = ed "%1"") or, after its
// last "\", a named value (".txt\Content Type = text/plain"). Keys compare
// ignoring case; blanks around key and value are dropped; lines starting
// with '#' or ';' and lines without '=' are comments. The files are read at
// every question, so an edit counts at once; a missing file is no error.
//
// They are the user's own word, above what the desktop associates
// (tk_desktop_apps.h), which answers the same keys where they say nothing:
// an extension's class and "Content Type" are its MIME type, and that
// type's "\shell\open\command" is the Exec line of its default program.
#pragma once

#include <string>
#include <string_view>

// The value of a key: 1 with it in out, else 0 with "". value_name "" is
// the key's default value.
// from_desktop, when given, tells whether the desktop answered.
int assoc_QueryValue(std::string_view key, std::string_view value_name, std::string& out,
                     bool* from_desktop = nullptr);
