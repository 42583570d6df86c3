// Parses a mix of typical command lines and settings lines, as the console
// prompt and the settings loader do: one Parser per grammar, reused, and the
// items taken after each parse. Reports lines per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"

namespace command {
#include "CommandGrammar.inc"
}
namespace settings {
#include "settings_table.inc"
}

namespace {

// Measures parsing over a fixed mix of two grammars, each with its own parser that is set up once
// and reused. Every line is parsed once before the timing starts, and the timed loop then parses
// the same list again and takes the items out. The count of lines parsed becomes the reported
// rate.
const std::vector<std::string> kCommandLines = {
    "show all",
    "create product alpha /work/docs/alpha",
    "release product alpha main 1.2",
    "check all",
    "bind version alpha 1.2 beta 3.0",
    "lock version alpha 1.2",
    "merge version alpha main 1.2",
    "show cil alpha 1.2",
    "show changed alpha 1.1 1.2",
    "copyout version alpha;1.2 /tmp/out",
};

const std::vector<std::string> kSettingsLines = {
    "editor := 'vi';",
    "SiteName := 'main site';",
    "FolderCacheFile := home + '/.kivrasto/cache';",
    "DisplayIcons := TRUE",
    "LocalServerCmdPort := 6666;",
    "! a comment line",
    "RefreshInterval := 30 * 60;",
    "",
};

// Both pointers are borrowed: the texts live in the constant lists above, the parsers in the
// benchmark function, which outlives its list of lines.
struct Line {
  const std::string* text;
  Parser* parser;
};

void BM_ParseMixedLines(benchmark::State& state) {
  Parser commands;
  commands.Init(true, true, command::CommandGrammar);
  Parser assignments;
  assignments.Init(true, true, settings::settings_table);
  // Three command lines to one settings line, interleaved.
  std::vector<Line> lines;
  // Thirty steps use each of the ten command lines three times. A settings line follows steps 2,
  // 5, 8 and so on, ten in all, so the first two of the eight come twice and the list has 40
  // lines.
  for (std::size_t i = 0; i < kCommandLines.size() * 3; ++i) {
    lines.push_back({&kCommandLines[i % kCommandLines.size()], &commands});
    if (i % 3 == 2) lines.push_back({&kSettingsLines[(i / 3) % kSettingsLines.size()], &assignments});
  }
  for (const Line& line : lines) {
    std::size_t pos = 0;
    // The timed loop does not check its results, so a line that its grammar rejects has to stop
    // the program here.
    if (line.parser->Parse(*line.text, pos) != 0) {
      std::fprintf(stderr, "does not parse: %s\n", line.text->c_str());
      std::abort();
    }
  }
  std::size_t count = 0;
  for (auto _ : state) {
    for (const Line& line : lines) {
      std::size_t pos = 0;
      int result = line.parser->Parse(*line.text, pos);
      benchmark::DoNotOptimize(result);
      for (std::size_t i = 0; !line.parser->AtEnd(i); ++i) {
        if (line.parser->ItemHasText(i)) benchmark::DoNotOptimize(line.parser->TakeText(i));
        ExprPtr value = line.parser->ItemValue(i);
        benchmark::DoNotOptimize(value);
      }
    }
    count += lines.size();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseMixedLines);

}  // namespace

BENCHMARK_MAIN();
