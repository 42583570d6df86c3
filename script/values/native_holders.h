// The holders of the five object types CacheItem, Directory, File,
// MergeState and StringTree: what each member pops, which native it calls
// and what it pushes.
//
// A holder is null until Constructor or a pushed result fills it;
// Constructor releases the old native first, SetNull releases it, and the
// holder's end destroys it. A copy never shares a native with its original:
// it is rebuilt from the name it was made from (a File from its name as
// given, so that a copy of a managed identity stays managed), from the
// cache path, from the merge's product and versions, or node by node for a
// StringTree.
//
// A native that fails makes the member answer 0 with nothing pushed; the
// natives print their own messages.
#pragma once

#include <memory>

#include "script/values/native_values.h"
#include "script/values/value_holder.h"

// Installs the five holders as the factories of their type codes (through
// SetNativeHolderFactory); every script application does this when it
// initialises. Installing again changes nothing.
void InstallNativeValueHolders();
// A new holder of code 1, 3, 4, 7 or 9; null for any other code.
std::unique_ptr<ValueHolder> CreateNativeValueHolder(TypeCode code);
