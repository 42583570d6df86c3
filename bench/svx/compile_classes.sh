#!/usr/bin/env bash
# Times compiling a start script of N classes, each with a member and a
# function that calls the function of the class before it, in the console
# program (which runs StartUp, then ends at the end of its input) and in
# scriptcheck. Compile time should grow with N, not with its square.
# Usage: bench/svx/compile_classes.sh [build-dir] [N...]   (default: build;
# 10000 40000 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 40000 100000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" </dev/null >/dev/null 2>"$work/err" || { echo "failed: $*" >&2; head -5 "$work/err" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | xargs printf '%.2f'
}
printf '%8s %10s %12s\n' classes kivrasto scriptcheck
for n in "${counts[@]}"; do
  awk -v n="$n" 'BEGIN {
    for (i = 1; i <= n; ++i) {
      printf "class K%d\n{\n  int count(%d);\n  int Get()\n  {\n", i, i
      if (i > 1) printf "    return K%d.Get() + count;\n", i - 1
      else printf "    return count;\n"
      printf "  }\n}\n"
    }
    printf "void StartUp()\n{\n}\nvoid Command()\n{\n}\n"
  }' >"$work/classes.svx"
  k=$(cd "$work" && HOME=$work seconds "$build/programs/kivrasto/kivrasto" -xprogram="$work/classes.svx")
  s=$(cd "$work" && HOME=$work seconds "$build/programs/scriptcheck/scriptcheck" -xprogram="$work/classes.svx")
  printf '%8d %10s %12s\n' "$n" "$k" "$s"
done
