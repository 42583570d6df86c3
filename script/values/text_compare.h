// The text comparisons of script lists, in one place: lists compare and sort
// element texts the way every name look-up of the system does.
#pragma once

#include <string>
#include <string_view>

// Both texts non-empty and equal ignoring case.
bool ScriptTextEqual(std::string_view a, std::string_view b);
// Negative, 0 or positive, ignoring case.
int ScriptTextCompare(std::string_view a, std::string_view b);
// A key under which texts that compare equal ignoring case are equal (for
// hashing); the empty text, which matches nothing, has no key worth using.
std::string ScriptTextKey(std::string_view text);
// Whether a text names an attribute file with a version ("*.oaf;*").
bool IsAttributeFileText(std::string_view text);
