// The make-file generator's line converter on any make-file text, against a
// product base that lists nothing: no reference resolves, so the output is
// the input line for line; and a target named after a suffix rule gets
// exactly that rule's command lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/sys_env.h"
#include "fuzz/fuzz_support.h"
#include "tools/make/tolbun.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t LineCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool empty_store = [] {
    env_Set("CILBASE", "/nonexistent/kivrasto-fuzz/cilbase.cil");
    return true;
  }();
  (void)empty_store;
  ReportSinkScope quiet(QuietSink);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> lines;
  std::string expected;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that is ESC alone reads back as an empty line.
    expected += (line == std::string(1, kTolbunEmptyLine) ? std::string() : line) + "\n";
    tolbun_add_line(lines, std::move(line));
    start = end + 1;
  }

  TolbunRules rules;
  tolbun_collect_rules(lines, rules);
  TolbunCache cache;
  TolbunWriter writer;
  tolbun_convert_lines(writer, lines, rules, cache);
  Check(writer.Text() == expected);

  // A target named after each two-suffix rule gets that rule's commands,
  // one line each, whatever the commands hold.
  for (const TolbunRule& rule : rules.All()) {
    const std::size_t second = rule.name.find('.', 1);
    if (second == std::string::npos || rule.name.find('\t') != std::string::npos) continue;
    const TolbunRule* first = rules.Find(rule.name);
    Check(first != nullptr);
    TolbunWriter generated;
    tolbun_apply_rule(generated, rules, "w" + rule.name.substr(second), "$<", rule.name.substr(0, second));
    Check(LineCount(generated.Text()) == first->commands.size());
  }
  return 0;
}
