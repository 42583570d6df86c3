// Opening and editing documents from the client: a document identity
// "(product;version)document" becomes the document's file, a command line
// is picked for it and started without waiting, and a one-line message
// says what was started ("Open: %s", "Edit: %s" with the command line).
// The message is left untouched when nothing started.
//
// Also the file-type look-ups under the names the views use.
#pragma once

#include <string>

// The kind of file shown for a file, "" when none is known. 0.
int launch_FileTypeName(const std::string& filePath, const std::string& fileName, std::string& out);
// The icon file of a file's type ("" when none). 0.
int launch_IconForFile(const std::string& filePath, const std::string& fileName, std::string& out);
int launch_SelectedIconForFile(const std::string& filePath, const std::string& fileName, std::string& out);
// Opens the document with its type's open command; when it has none, or
// it does not start, edits it instead (and answers as editing does).
// 0 when a program started.
int launch_OpenDocument(const std::string& identity, int copyFlag, std::string& message);
// Starts the program template ("" for the system's own editor,
// "worva.exe $FILE") on the document. 0 when it started; -1 when the
// document cannot be opened or nothing started; the non-zero answer of
// the path question when the document has no local file. copyFlag asks
// for a copy of a read-only working file; a process that writes past file
// modes (root) always gets one.
int launch_EditDocument(const std::string& identity, int copyFlag, std::string& message,
                        const std::string& program);
// Deletes the read-only copies of documents that the two above handed to
// programs in this run (the client ends: the copies were only to read).
void launch_RemoveCopies();
