// Stamps: how the views notice that the product database changed on disk
// since they read it. A stamp is the file's device, inode, size and
// modification time to the nanosecond, as text; two stamps differ when the
// file was replaced (the database is always saved through a rename, which
// gives a new inode), grew or shrank, or was touched. A change in the
// same second as the read, or a file put back with an older time, changes
// the stamp too, where comparing whole seconds for "later than" would miss
// it. "" stands for a file that cannot be read.
#pragma once

#include <string>
#include <string_view>

std::string model_FileStamp(std::string_view path);
