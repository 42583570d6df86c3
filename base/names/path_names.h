// Turning the names that users and settings write into full physical paths.
//
// A name is prepared in three steps before it is split: a logical name at its
// start ("ORVA_PROJ:pcmount.cfg") is replaced by its environment value, the
// process-wide convert table maps mounted prefixes (drive letters resolve only
// there), and "~/" and "./" become the home and current directories. The
// result uses '/' separators. Nothing here reports; the only error is a ".."
// that climbs above the root.
#pragma once

#include <string>
#include <string_view>

// Replaces a leading logical name (a prefix of at least two characters
// before the first ':', holding no lower-case letter) by its environment
// value. The value names a directory, so exactly one separator joins it to
// the rest, unless it ends with ':' (a drive, or another logical name),
// which the rest follows directly. A name without a value stays as it is.
std::string path_ExpandLogical(std::string_view name);

// The join of path_ExpandLogical: a logical name's value and the rest of the
// name after its colon. Every layer that expands logical names joins
// through it, so one name never means two paths.
std::string path_JoinLogical(std::string value, std::string_view rest);

// In place: "~/" becomes the home directory, "./" the current drive and
// directory, and every "/./" is reduced to its first separator.
std::string& path_Expand(std::string& path, std::string_view drive);

// The current drive: always "" on this platform.
std::string path_CurrentDrive();

// Logical name, convert table and path_Expand, then '/' separators.
std::string path_Prepare(std::string_view name);

// Flags of path_SelectParts.
enum : int {
  PATH_NODE = 0x01,
  PATH_DRIVE = 0x02,
  PATH_DIRECTORY = 0x08,
  PATH_NAME = 0x10,
  PATH_EXTENSION = 0x20,
  PATH_IDENTITY = 0x40,
  PATH_PRODUCT = 0x80,
  PATH_VERSION = 0x100,
};

// The chosen parts of a prepared file name, or of a version specification
// "(product;version)path;id".
std::string path_SelectParts(std::string_view name, int flags);

// The full path of a name, parts it lacks taken from the default name and
// then from the current directory. A name without an extension ends in "."
// (the file layer drops it again). error is 0, or -1 with an empty directory
// when ".." climbs above the root.
std::string path_FullName(std::string_view name, std::string_view default_name, int& error);
// The same without the trailing "."; names are never cut to 8.3 here.
std::string path_FullShortName(std::string_view name, std::string_view default_name, int& error);

// The first existing file among the user's home directory, "ORVA_PROJ:",
// "ORVA_COMPANY:" and "<root variable>:/<subdirectory>/", each tried only when
// its variable is set; "" when there is none.
std::string path_FindFile(std::string_view name, std::string_view root_variable, std::string_view subdirectory);
