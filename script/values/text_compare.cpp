/*
 * Routes the text comparisons, keys and pattern test of scripts to the shared cstr functions, so
 * that they follow one set of case rules.
 */
#include "script/values/text_compare.h"

#include "base/text/cstr.h"

int ScriptTextCompare(std::string_view a, std::string_view b) { return cstr_CompareNoCase(a, b); }

bool ScriptTextEqual(std::string_view a, std::string_view b) {
  // Two empty texts are not equal here, although ScriptTextCompare may rank them the same.
  return !a.empty() && a.size() == b.size() && cstr_CompareNoCase(a, b) == 0;
}

bool IsAttributeFileText(std::string_view text) { return cstr_WildMatch(text, "*.oaf;*") == 1; }

std::string ScriptTextKey(std::string_view text) { return cstr_CaseKey(text); }
