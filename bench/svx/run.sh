#!/usr/bin/env bash
# Times the three benchmark programs in svx and in tclsh and prints the
# ratio svx time / tclsh time for each (below 1: svx is faster).
# Usage: bench/svx/run.sh [build-dir]   (default: build-bench, made when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
if [ ! -x "$build/bench/svx/svx_bench_run" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BENCH=ON >/dev/null
  cmake --build "$build" -j3 --target svx_bench_run >/dev/null
fi
runner=$build/bench/svx/svx_bench_run

# Best of five runs, in seconds of processor time (user + system): steadier
# than wall-clock time on a machine that is busy with other work.
best_time() {
  local best=""
  for _ in 1 2 3 4 5; do
    local t
    t=$( { TIMEFORMAT='%3U + %3S'; time "$@" >/dev/null; } 2>&1 | tail -1 | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

printf '%-6s %-22s %10s %10s %8s\n' program result svx tclsh ratio
for name in fib sum list; do
  svx_result=$("$runner" "$here/$name.svx")
  tcl_result=$(tclsh "$here/$name.tcl")
  if [ "$svx_result" != "$tcl_result" ]; then
    echo "$name: results differ: svx '$svx_result', tclsh '$tcl_result'" >&2
    exit 1
  fi
  svx_time=$(best_time "$runner" "$here/$name.svx")
  tcl_time=$(best_time tclsh "$here/$name.tcl")
  ratio=$(echo "$svx_time / $tcl_time" | bc -l)
  printf '%-6s %-22s %9.3fs %9.3fs %8.2f\n' "$name" "$svx_result" "$svx_time" "$tcl_time" "$ratio"
done
