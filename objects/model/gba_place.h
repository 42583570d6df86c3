// Where a product keeps a document of its global attributes ("gba.oaf"):
// the version whose record of the document counts. The first released
// version on the main line that holds it wins; without one, the last
// released version that holds it; then the last work version on the main
// line; then the last work version on another line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// 0 and the version ("" when no version holds the document), or -1 when the
// product is not in the lists. before_read, when given, is told each file
// the answer is read from just before it is opened (the product's file and
// each work version's own file), so that a caller can stamp what the
// answer depends on and know when to ask again.
int kv_FindGBAVersion(std::string_view product, std::string_view document, std::string& version,
                      const std::function<void(const std::string& file)>& before_read = nullptr);
