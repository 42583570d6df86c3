/*
 * Splits both texts with PathList and walks their components in step, stopping at the first pair
 * that differs; how far the walk got decides all three answers.
 */
#include "base/text/path_prefix.h"

#include "base/text/cstr.h"
#include "base/text/strlist.h"

std::vector<std::string> path_Components(std::string_view path) {
  std::vector<std::string> out;
  PathList list(path);
  for (const WString& component : list) out.push_back(component.ToEscaped());
  return out;
}

int path_PrefixMatch(std::string_view path, std::string_view list, int& contained, int& equal) {
  const std::vector<std::string> a = path_Components(path);
  const std::vector<std::string> b = path_Components(list);
  std::size_t matched = 0;
  while (matched < a.size() && matched < b.size() && a[matched].size() == b[matched].size() &&
         cstr_CompareNoCase(a[matched], b[matched]) == 0) {
    ++matched;
  }
  // An empty list counts as contained, since 0 matched equals its size 0, yet the function still
  // answers 0.
  contained = matched == b.size() ? 1 : 0;
  equal = contained && matched == a.size() ? 1 : 0;
  return matched > 0 ? 1 : 0;
}
