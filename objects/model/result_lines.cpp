/*
 * Stores caught result lines as owned strings, in arrival order.
 */
#include "objects/model/result_lines.h"

void ResultLineCollector::Catch(std::string_view text, int) {
  if (!text.empty()) lines_.emplace_back(text);
}
