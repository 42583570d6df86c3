#!/usr/bin/env bash
# Times the benchmark programs in svx, in tclsh and in lua5.4 and prints the
# ratios svx time / tclsh time and svx time / lua time for each (below 1:
# svx is faster). Then the text programs (words, logsum, rollup): each
# reads the lines that text_input.sh makes, the svx one as the start script
# of the console program, which hands it every line through Command.
# Usage: bench/svx/run.sh [build-dir] [runs] [program...]   (default:
# build-bench, made when missing; 7 runs; all programs)
#
# The three interpreters run side by side, one after the other in each
# round, so a change in the machine's load hits all three alike; each time
# is the median of the rounds, in seconds of processor time (user +
# system), steadier than wall-clock time on a busy machine. The load
# average is printed before and after.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-7}
shift 2 || shift $#
only=" $* "
chosen() { [ "$only" = "  " ] || [[ "$only" == *" $1 "* ]]; }
if [ ! -x "$build/bench/svx/svx_bench_run" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BENCH=ON >/dev/null
  cmake --build "$build" -j3 --target svx_bench_run >/dev/null
fi
if [ ! -x "$build/programs/kivrasto/kivrasto" ]; then
  cmake --build "$build" -j3 --target kivrasto >/dev/null
fi
# The console program runs in a store directory of its own.
build=$(cd "$build" && pwd)
console=$build/programs/kivrasto/kivrasto
runner=$build/bench/svx/svx_bench_run
for tool in tclsh lua5.4 bc; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done

cpu_time() {
  { TIMEFORMAT='%3U + %3S'; time "$@" >/dev/null; } 2>&1 | tail -1 | bc -l
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { if [ "$(echo "$2 > 0" | bc -l)" = 1 ]; then echo "$1 / $2" | bc -l; else echo 0; fi; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $runs rounds, medians of user + system time"
printf '%-7s %-20s %9s %9s %9s %9s %9s\n' program result svx tclsh lua5.4 svx/tcl svx/lua
for name in fib sum list member method string sets; do
  chosen "$name" || continue
  svx_result=$("$runner" "$here/$name.svx")
  tcl_result=$(tclsh "$here/$name.tcl")
  lua_result=$(lua5.4 "$here/$name.lua")
  if [ "$svx_result" != "$tcl_result" ] || [ "$svx_result" != "$lua_result" ]; then
    echo "$name: results differ: svx '$svx_result', tclsh '$tcl_result', lua '$lua_result'" >&2
    exit 1
  fi
  svx_times=() tcl_times=() lua_times=()
  for _ in $(seq "$runs"); do
    svx_times+=("$(cpu_time "$runner" "$here/$name.svx")")
    tcl_times+=("$(cpu_time tclsh "$here/$name.tcl")")
    lua_times+=("$(cpu_time lua5.4 "$here/$name.lua")")
  done
  svx_time=$(printf '%s\n' "${svx_times[@]}" | median)
  tcl_time=$(printf '%s\n' "${tcl_times[@]}" | median)
  lua_time=$(printf '%s\n' "${lua_times[@]}" | median)
  printf '%-7s %-20s %8.3fs %8.3fs %8.3fs %9.2f %9.2f\n' "$name" "$svx_result" "$svx_time" "$tcl_time" \
    "$lua_time" "$(ratio "$svx_time" "$tcl_time")" "$(ratio "$svx_time" "$lua_time")"
done
# The console program needs a store to open; an empty one does.
work=$(mktemp -d "${TMPDIR:-/tmp}/svxtext.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/store"
printf '!Kivrasto=3,group\r\n' >"$work/store/cilbase.cil"
console_run() {
  (cd "$work/store" && CILBASE="$work/store/cilbase.cil" KIVRASTO_ROOT="$work/store" HOME="$work/store" \
    "$console" -xprogram="$here/$1.svx" <"$work/$1.in")
}
declare -A text_lines=([words]=20000 [logsum]=200000 [rollup]=100000)
for name in words logsum rollup; do
  chosen "$name" || continue
  "$here/text_input.sh" "$name" "${text_lines[$name]}" >"$work/$name.in"
  svx_result=$(console_run "$name")
  tcl_result=$(tclsh "$here/$name.tcl" <"$work/$name.in")
  lua_result=$(lua5.4 "$here/$name.lua" <"$work/$name.in")
  if [ "$svx_result" != "$tcl_result" ] || [ "$svx_result" != "$lua_result" ]; then
    echo "$name: results differ: svx '$svx_result', tclsh '$tcl_result', lua '$lua_result'" >&2
    exit 1
  fi
  svx_times=() tcl_times=() lua_times=()
  for _ in $(seq "$runs"); do
    svx_times+=("$(cpu_time console_run "$name")")
    tcl_times+=("$(cpu_time tclsh "$here/$name.tcl" <"$work/$name.in")")
    lua_times+=("$(cpu_time lua5.4 "$here/$name.lua" <"$work/$name.in")")
  done
  svx_time=$(printf '%s\n' "${svx_times[@]}" | median)
  tcl_time=$(printf '%s\n' "${tcl_times[@]}" | median)
  lua_time=$(printf '%s\n' "${lua_times[@]}" | median)
  printf '%-7s %-20.20s %8.3fs %8.3fs %8.3fs %9.2f %9.2f\n' "$name" "$svx_result" "$svx_time" "$tcl_time" \
    "$lua_time" "$(ratio "$svx_time" "$tcl_time")" "$(ratio "$svx_time" "$lua_time")"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
