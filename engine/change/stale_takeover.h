// Taking a product over from a process that was killed or crashed while it
// changed the product.
//
// Such a process leaves its owner file "<product>.lck", transient lines in
// the lock lists of the cil files, a version lock, temporary files of a save
// and perhaps a store directory that is still writable. Once the owner file
// is this process's (OwnerFile::TakeOver), cmd_CleanAfterProcess removes
// what that process left in the product's directories and puts back the
// store's protection; lines of other processes and of other users stay.
#pragma once

#include <string>
#include <string_view>

// The product's store directory, its attribute directory and its work
// version directories, each ending in "/".
void cmd_CleanAfterProcess(const char* context, std::string_view product, const std::string& location,
                           const std::string& user, unsigned pid);

// Put back the protection of the product's store directory and its "cil"
// directory when one is writable and nothing in it names a live process
// (a guard, a line of a lock list, a temporary file): a process killed
// between lifting the directory and making its guard there left it so, and
// left no trace that would name it. Called with the product's owner file
// held. Each restored directory is reported at level 4.
void cmd_RestoreLeftProtection(const char* context, std::string_view product, const std::string& location);
