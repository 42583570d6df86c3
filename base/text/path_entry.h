// One entry of a list of paths shown in the client: its text and the kind
// of thing it names. Lists keep entries of one kind together, sorted by
// text without regard to case.
#pragma once

#include <string>

#include "base/text/cstr.h"

struct PathEntry {
  std::string text;
  int kind = 0;
};

// 1 when both are of the same kind and a's text does not sort after b's
// (ignoring case), else 0.
inline int PathEntry_NotAfter(const PathEntry& a, const PathEntry& b) {
  return a.kind == b.kind && cstr_CompareNoCase(a.text, b.text) <= 0 ? 1 : 0;
}
