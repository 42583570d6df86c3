// Room toolkit/shell: the toolkit's desktop services: file associations and
// file types, starting programs and documents, the print set-up.
//
// Starting programs for the graphical client: opening a file the way the
// desktop would, running a tool command on a document, and the command run
// of the script built-in System.
//
// A command line is split into arguments before anything is put into it:
// blanks separate, double quotes group (a doubled quote inside them is one
// quote), and "$DOCID" (the document's identity) and "$FILE" (the file to
// work on) are replaced inside each argument, so a name with blanks stays
// one argument and no name can add one. Programs start without a shell
// (base/sys/proc/sys_process.h), looked up on PATH.
//
// Life of a started program: shell_RunProgram and the tool starts do not
// wait; a waiter of its own reaps each child when it ends, so none is left
// behind as a zombie. util_RunProgramAndWait waits for its child itself.
// A program that cannot start shows the "Orva - Error" box with the reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments of a command line, quotes honoured and removed.
std::vector<std::string> shell_SplitCommand(std::string_view command);
// The arguments joined again, each quoted where it needs it.
std::string shell_JoinCommand(const std::vector<std::string>& arguments);

// Whether the program is there to start: a path names a file, a bare name
// is sought on PATH.
bool shell_ProgramInstalled(std::string_view program);
// Opens the file with the command of its extension's association ("%1" is
// the file), else with xdg-open where it is installed. 1 when a program
// started, else 0.
int shell_ShellOpen(const std::string& file);
// Starts the command line without waiting. 1 when it started, else 0 after
// the "Orva - Error" box. Minimised asks nothing of this desktop: programs
// place their own windows.
int shell_RunProgram(std::string_view command, bool minimised);
// Puts the identity ("" for a plain file: the file path) for "$DOCID" and
// the file to work on for "$FILE" into the template and starts it. A
// template that names one of the system's own tools ("*orva*", "*harn*")
// gets the identity for "$FILE" too: the tool fetches the document itself;
// any other program gets the working file (doc_WorkingFile for the
// program, with copy_flag asking for a copy of a read-only file). The
// expanded command line goes back into command. 1 when started, else 0.
int shell_RunTool(const std::string& program, const std::string& identity, const std::string& file_path,
                  const std::string& file_name, int copy_flag, std::string& working_file, std::string& command);
// Opens a document: a plain file (no identity) the desktop's way first;
// otherwise, or when that fails, the file's open command
// (ftype_OpenCommandForFile), else "xdg-open $FILE" where it is installed,
// through shell_RunTool. 1 when a program started, else 0 (command "" when
// there was no open command).
int shell_OpenDocument(const std::string& program, const std::string& identity, const std::string& file_path,
                       const std::string& file_name, int copy_flag, std::string& working_file,
                       std::string& command);
// Runs the command line and waits for it, whatever its exit code. 0 when
// it ran ("" runs nothing); -1 after the "Orva - Error" box when it could not
// start. The output lines are left as they are: the client does not collect
// a command's output.
int util_RunProgramAndWait(std::string_view command, std::vector<std::string>& output);
