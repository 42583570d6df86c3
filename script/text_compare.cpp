/*
 * Compares texts byte by byte without regard to case, subtracting folded Latin-1 values so that
 * the sign gives the order; equality reuses that comparison, and the search for a file-name marker
 * stands apart.
 */
#include "script/text_compare.h"

namespace {

// Latin-1 fold to lower case; a-ring sorts before a-umlaut.
int Fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<unsigned char>(c + 32);
  // Runs after the case fold, so capitals are swapped too: 0xC5 becomes 0xE5 and then 0xE4.
  if (c == 0xE5) return 0xE4;
  if (c == 0xE4) return 0xE5;
  return c;
}

}  // namespace

int ScriptTextCompare(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    int d = Fold(static_cast<unsigned char>(a[i])) - Fold(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ScriptTextEqual(std::string_view a, std::string_view b) {
  // Two empty texts are not equal here, although ScriptTextCompare answers 0 for them.
  return !a.empty() && a.size() == b.size() && ScriptTextCompare(a, b) == 0;
}

bool IsAttributeFileText(std::string_view text) {
  return text.find(".oaf;") != std::string_view::npos;
}
