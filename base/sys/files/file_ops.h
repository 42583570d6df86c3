// Renaming, deleting and copying files; making and removing directories.
//
// Failures are reported at level 8 with the system's error text, except
// where a function says otherwise.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/sys/sys_fd.h"

// Replaces the target in one rename(2), so that at every moment the target
// holds either its old or its new content; an existing target's mode is
// carried over to the new file (a read-only target stays read-only). error is
// 0, or the system error number. 0 or -1.
int rafcc_RenameFile(std::string_view from, std::string_view to, int& error);
// Deletes a file; a file without write bits is refused ("Permission
// denied"). With restore, the ".BAK" backup (when there is one) then takes
// the file's name. 0 or -1.
int rafcc_DeleteFile(std::string_view name, int restore);
// rafcc_DeleteFile of a name whose status the caller has just taken
// (sys_Stat without following): that status decides whether the file is
// write-protected, and the name as spelled is removed without another look.
// A name not there as spelled takes rafcc_DeleteFile's way.
int rafcc_DeleteSeen(std::string_view name, const struct stat& seen);
// Removes the name as spelled, whatever the protection of the file it names
// (only its directory decides): for a caller that deletes a file in any
// case and would lift a write-protected one's protection for it. 0 removed;
// -2 when it was not (not there as spelled, a directory, no right to the
// directory: nothing reported, errno set), so that the caller looks.
int rafcc_RemoveSpelled(std::string_view name);
// Copies the bytes. A new target is created with the source's mode plus
// read and write for the owner, and removed again when the copy fails. An
// existing target is replaced in one rename by a complete copy written
// beside it (its mode kept, a protected directory lifted for the time), so
// that a failed copy leaves it byte for byte as it was; a write-protected
// target is refused. With keep_time the target gets the source's
// modification time. A copy onto the same file changes nothing. Only a
// regular file is copied: anything else (a FIFO, a device that never ends)
// is refused before a byte is read ("not a regular file: <from>", a
// directory "Is a directory: <from>"). 1 ok, 0 error.
int rafcc_CopyFile(std::string_view from, std::string_view to, bool keep_time = false);
// How the new file of a copy ends; all of it is set on the file before it
// takes the target's name.
struct CopyFinish {
  bool keep_time = false;                 // the source's access and modification times
  std::optional<std::int64_t> mod_time;   // else this modification time (whole seconds)
  // A stored copy that nobody writes: the new file ends without write bits,
  // and replaces whatever file is at the target, a write-protected one too.
  bool read_only = false;
  // A link at the target is refused, never followed, also one that comes
  // there while the copy is written (the complete copy is renamed over the
  // name): a name another account can plant a link under.
  bool refuse_links = false;
};
int rafcc_CopyFile(std::string_view from, std::string_view to, const CopyFinish& finish);
// rafcc_CopyFile from a source the caller has open: `in` with its status
// (fstat(2)), `head` the bytes already read from it (they are written first,
// the rest is read on from where `in` stands; with `head_is_all` the read
// that gave them met the source's end, and nothing more is read). `from`
// names the source in messages; a source that is no regular file is
// refused as rafcc_CopyFile refuses it. 1 ok, 0 error.
int rafcc_CopyOpenFile(int in, const struct stat& source, std::string_view head, std::string_view from,
                       std::string_view to, const CopyFinish& finish, bool head_is_all = false);
// 1 created, -1 exists (no message), 0 error.
int rafcc_MakeDir(std::string_view name);
// 1 removed, 0 error (no message).
int rafcc_RemoveDir(std::string_view name);
// Gives the complete file `from` the new name `to` as well (link(2)), which
// fails when `to` exists: a file that appears under its name only whole.
// 0; -2 when `to` exists (no message); -1 otherwise (reported).
int rafcc_PublishNew(std::string_view from, std::string_view to);
// Renames `from` to `to` unless `to` exists (renameat2 without replace):
// the file leaves its old name and appears under the new one in one step.
// 0; -2 when `to` exists or `from` does not (no message); -1 with error set
// (no message).
int rafcc_MoveNew(std::string_view from, std::string_view to, int& error);
// Creates `name` holding the line and CR LF, exclusively and whole
// (sys_MakeWhole), so that a process killed at any moment never leaves an
// empty or cut file under the name. The file gets the mode of a new file.
// 0; -2 when the name exists; -1 with error set, also where the file system
// refuses links (no message).
int rafcc_CreateWithLine(std::string_view name, std::string_view line, int& error);
// The same, keeping the new file open in `kept` when the file system makes
// it unnamed first (else `kept` stays empty): the caller can later ask about
// this very file, whatever name it has by then or whether it has one.
int rafcc_CreateWithLine(std::string_view name, std::string_view line, int& error, UniqueFd& kept);
// Makes `link` a symbolic link to `target`; an existing `link` is never
// replaced. 0, or -1 reported at level 8.
int rafcc_LinkFile(std::string_view target, std::string_view link);
