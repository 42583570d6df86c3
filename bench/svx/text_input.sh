#!/usr/bin/env bash
# Prints the input of one text program of run.sh, the same text at every
# call: words (lines of lower-case words), logsum (access-log lines) or
# rollup ("region,product,quantity,price" lines).
#   bench/svx/text_input.sh words|logsum|rollup LINES
set -euo pipefail
kind=$1 lines=$2
awk -v kind="$kind" -v lines="$lines" '
  # A linear congruential generator whose products stay exact in doubles.
  function next_random(n) { seed = (seed * 69069 + 1) % 4294967296; return int(seed / 65536) % n }
  function word(  w, k, n) {
    w = ""
    n = 2 + next_random(3)
    for (k = 0; k < n; ++k) w = w syllable[next_random(16)]
    return w
  }
  BEGIN {
    seed = 12345
    split("ka lo mi ne ru sa ti vo pe da fi gu ho ja ze xu", syllable, " ")
    for (k = 1; k <= 16; ++k) syllable[k - 1] = syllable[k]
    split("north south east west centre", region, " ")
    split("bolt nut gear axle spring valve pump chain belt lever", product, " ")
    split("GET GET GET POST PUT", method, " ")
    split("200 200 200 200 200 200 304 404 500 403", status, " ")
    for (i = 0; i < lines; ++i) {
      if (kind == "words") {
        n = 6 + next_random(10)
        text = word()
        for (j = 1; j < n; ++j) text = text " " word()
        print text
      } else if (kind == "logsum") {
        printf "10:%02d:%02d host%d %s /d/%d.txt %s %d\n", next_random(60), next_random(60), next_random(40),
          method[1 + next_random(5)], next_random(5000), status[1 + next_random(10)], next_random(10000)
      } else {
        printf "%s,%s%d,%d,%d\n", region[1 + next_random(5)], product[1 + next_random(10)], next_random(20),
          1 + next_random(9), 1 + next_random(999)
      }
    }
  }'
