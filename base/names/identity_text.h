// The identity text "(product;version)path;id" split into its four parts.
//
// A new VersionSpec has all four parts empty. Parse() replaces all four on success
// and leaves the VersionSpec as it was on failure; Format() writes the text back
// with both ';' present.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest line of the product database, and so the longest identity text
// it can hold.
inline constexpr std::size_t kDatabaseLineMax = 300;

class VersionSpec {
 public:
  // 0, or -1 for a text that does not start (after white space) with '('
  // or has no ')' after it, and for a text longer than a database line
  // (reported at level 8).
  int Parse(std::string_view text);
  // "(%s;%s)%s;%s": product, version, path, id.
  std::string Format() const;
  // The path without its last '.' and what follows; what follows that '.'.
  std::string PathStem() const;
  std::string PathExtension() const;

  std::string product;
  std::string version;
  std::string path;
  std::string id;
};
