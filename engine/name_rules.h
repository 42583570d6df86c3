// Naming rules of products, versions, lines of development, aliases and
// documents. Every name that becomes part of a store path passes one of
// these before anything is created, so a name can never leave its directory:
// no separator, no drive colon, never "." or "..", never empty.
#pragma once

#include <string>
#include <string_view>

// 1 when every character is a letter (A-Z, a-z) or, with `extended`, also a
// digit, '.' or '_'; else 0. With `extended` (release, prerelease and alias
// names) an empty name is refused, since an empty release name would rename
// a work version into nothing; without it (a line of development) an empty
// name is accepted and stands for the default line "w" (cmd_LineOrDefault).
// "." and ".." are never valid.
int cmd_IsValidVersionName(std::string_view name, bool extended);

// 1 when every character is a letter, a digit or '_' or, with `extended`,
// also '.' or '-'; bytes from 128 up are never valid, nor are the empty
// name, "." and "..". Used for product and document names.
int cmd_IsValidProductName(std::string_view name, bool extended);

// The line of development a command works on: "w" when none was given.
std::string cmd_LineOrDefault(std::string_view line);

// What a checked name stands for in messages.
enum class NameKind { kProduct, kVersion, kDocument, kAlias, kRelease, kLine };

// Checks a name that will become a store path component and reports
// "%s: illegal <kind> name: %s" (or the release/line messages) at the error
// level; 0 or -1.
int cmd_CheckName(const char* context, NameKind kind, std::string_view name, bool extended);
