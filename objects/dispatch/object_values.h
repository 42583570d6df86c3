// The script values of the object model's classes: the holders of the KV
// classes (24 to 35), whose values are bindings of object-model objects or
// a query's patterns, and of the SV classes (36 to 42), whose values come
// from the installed SvValueProvider.
#pragma once

#include <memory>

#include "script/values/value_holder.h"

// An empty holder with the class's member table; null for other codes.
std::unique_ptr<ValueHolder> CreateKvValueHolder(TypeCode code);
std::unique_ptr<ValueHolder> CreateSvValueHolder(TypeCode code);

// Makes the value layer build KV and SV values with the two factories above.
// Every program that compiles or runs scripts on the object model calls it
// once before it compiles.
void InstallObjectModelValues();
