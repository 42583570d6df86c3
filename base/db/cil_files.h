// Where the files of the product database lie, the header line that every
// one of them starts with, and how they are opened for reading.
//
// The base file (the product list) is the file named by CILBASE, else
// "cilbase.cil" in the home directory. Each product keeps its versions in
// <location>/r<name>/cil.cil; a work version keeps its records in
// <location>/<work name><name>/cil.cil. Names taken from records come from
// files that other sites write, so every name that becomes a path component
// is checked first: a name that would leave its directory (a separator, a
// ':' or a "."/".." component) gives no path, a report at level 8 and -1.
// Locations (field 2 of entries) are directories and pass through the
// convert table instead (cil_ConvertPath).
#pragma once

#include <string>
#include <string_view>

#include "base/db/cil_list_kind.h"
#include "base/db/cil_stream.h"

class CilRecord;

// "!Kivrasto=3,group".
std::string cil_FormatHeader();
// 1 when the line starts with "!Kivrasto=" and a format number 1 to 3.
int cil_CheckHeader(std::string_view line);

// Opens a database file for reading and reads its header: 0; the open's
// result with its message and the not-found flag; or -1 with "Unable to
// read file %s", "Illegal format in file %s" or, for a file that is not
// whole (cil_BytesWhole), cil_RefusalMessage's. Reports nothing: callers
// report the message at level 8 unless the file simply does not exist.
// `list` says which list the file is (cil_list_kind.h).
int cil_OpenFile(const std::string& name, CilStream& stream, std::string* message, bool* not_found,
                 CilListKind list = CilListKind::kAny);

// Whether the bytes of a database file are whole: its last line ends as the
// writers end every line (CR LF; LF alone is read too) and the lines after
// the header are whole records, each once (CilListCheck). A file cut short
// at a line's end reads as a shorter list otherwise, and one cut inside a
// line as a record that was never written.
bool cil_BytesWhole(std::string_view bytes, CilListKind list = CilListKind::kAny);
// "damaged version list: %s", what every reader's message of a file that is
// not whole starts with; a command that meets it ends without writing
// anything it read.
std::string cil_DamagedMessage(std::string_view file);
// What a reader says of the bytes of a file that is not whole:
// "damaged version list: FILE: line N ('TEXT'): REASON" for the first line
// the check refuses (N counted from the header, line 1; TEXT the line without
// its line end, the start of one longer than a reader takes; REASON
// cil_RefusedLineFault's), or for the last line when the file ends inside
// it. Worked out from the bytes again: only a refusal pays for it.
std::string cil_RefusalMessage(std::string_view file, std::string_view bytes, CilListKind list);

// Reports a reader's failure to read a database file (the message of
// cil_OpenFile or of a reader of the whole file) at level 8. Many readers
// may meet one damaged list in a command: within a round of checks (one
// command, check_round.h) a message is said once.
void cil_ReportReadFailure(const std::string& message);
// How many lists readers refused with a report so far (damaged, not of the
// format, unreadable). A look-up that finds nothing while the count grew met
// a list it could not read: that, not an unknown name, is what it has to say.
unsigned long long cil_DamagedLists();
// The message of the last of them, said or swallowed: a look-up made in
// silence tells with it why it found nothing.
const std::string& cil_LastReadFailure();

// rafcc_Exists for the database's files.
int cil_FileExists(const std::string& name);
// The full name of the base file.
std::string cil_BaseFileName();
// A location read from a record, converted through the convert table.
std::string cil_ConvertPath(std::string_view path);

// 1 when a record field may become one component of a path.
int cil_IsSafeName(std::string_view name);

// Each builds its path into out and answers 0, or -1 (reported) when a name
// is not a safe path component. Locations are given converted.
int cil_ProductDir(std::string_view name, std::string_view location, std::string& out);
int cil_ProductCilFile(std::string_view name, std::string_view location, std::string& out);
int cil_SubDir(std::string_view name, std::string_view location, std::string_view work_name, std::string& out);
int cil_SubDirFile(std::string_view name, std::string_view location, std::string_view work_name,
                   std::string& out);
std::string cil_CilDir(std::string_view location);
// The file of a document version: its stored copy in the product store
// directory (field 4 set), else its file in the work-version directory.
int cil_DocumentPath(const CilRecord& entry, const CilRecord& version, const CilRecord& document,
                     std::string& out);
