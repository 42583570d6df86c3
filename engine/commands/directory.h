// A user's own directory of a version's files, compared with the version
// and copied into it: the workers the object model calls (show new, show
// ignored, show changed, copy from directory).
//
// The comparison only reads; the copy follows the order of every changing
// command (owner file, cil lock, load, change, write, release). Messages are
// at level 8 with the context as prefix; progress lines ("Create: ...",
// "Update: ...", "Copy To File ...") at level 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CilModel;
class CopyFilter;
class TextSet;

using IgnorePatterns = std::vector<std::string>;

// Loads the product and compares; "%s: unknown product: %s" and -1 for a
// product that is not there. Else cmd_CompareDirectory's result.
int cmd_CompareDirectoryWithVersion(const char* context, std::string_view product, std::string_view directory,
                                    std::string_view version, const IgnorePatterns& patterns, TextSet& added,
                                    TextSet& ignored, TextSet& changed);

// The directory's files that the version lacks (`added`), those of them
// marked ignored (in the directory's own "vba.oaf" or by a pattern, then
// in `ignored` instead), and those whose modification time differs from
// their document's (`changed`). Lock lists, subdirectories and "vba.oaf"
// itself are no files of the version. 0, or -1 for a directory name that
// does not expand or an unknown version.
int cmd_CompareDirectory(const char* context, std::string_view product, std::string_view version,
                         std::string_view directory, CilModel& model, const IgnorePatterns& patterns,
                         TextSet& added, TextSet& ignored, TextSet& changed);

// Adds the name to `changed` when the version's document of that name and
// the directory's file both exist and their modification times (whole
// seconds) differ.
void cmd_CheckFileChanged(TextSet& changed, std::string_view name, std::string_view directory,
                          std::string_view product, std::string_view version);

// The work version receives the directory's new files as new documents and
// its changed files as new working versions. With names, only the files of
// those names are taken; with a filter, each file is copied through it.
// 0 or -1.
int cmd_CopyFromDirectory(const char* context, std::string_view product, std::string_view directory,
                          std::string_view version, const IgnorePatterns& patterns,
                          const std::vector<std::string>& names = {}, CopyFilter* filter = nullptr);

// Copies the directory's file onto a document version's path. 1 on success;
// else 0 after "%s: could not copy to file: %s".
int cmd_CopyToVersionFile(const char* context, std::string_view product, std::string_view version,
                          std::string_view name, std::string_view directory, const std::string& target,
                          CopyFilter* filter = nullptr);
