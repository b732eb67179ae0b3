#!/usr/bin/env bash
# Times the 2,000 fixed calls of web/tests/calls.cpp in the native and the WebAssembly build
# (under node), in interleaved rounds so that both see the same machine load, and prints
# for each function the fastest round of each, their ratio and the integrand evaluations
# of each build. Benchmark only: run it after make web-test, which builds the drivers.
#
# With the argument csv it measures instead a large CSV file in the page, in headless
# Chromium (web/bench-csv.mjs): the time to the columns proposed, Cancel, the time to the
# results and the page's longest main-thread task in each.
#
# Usage: ROUNDS=5 bash web/bench.sh
#        MEGABYTES=50 bash web/bench.sh csv     (SITE=folder for another build of the page)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${BUILD:-build}" && pwd)
if [ "${1:-}" = csv ]; then
  mkdir -p "$build/web-bench"
  BUILD=$build exec node web/bench-csv.mjs
fi
rounds=${ROUNDS:-5}
calls=$build/web-test/calls-native.jsonl
if [ ! -x "$build/web-test/calls-native" ] || [ ! -f "$calls" ]; then
  echo "web/bench.sh: run make web-test first"
  exit 1
fi
out=$build/web-bench
rm -rf "$out" && mkdir -p "$out"
for ((r = 0; r < rounds; r++)); do
  "$build/web-test/calls-native" --time < "$calls" > "$out/native-$r.txt"
  node --no-experimental-fetch "$build/web-test/calls.js" --time < "$calls" > "$out/wasm-$r.txt"
done
awk -v rounds="$rounds" '
  FNR == 1 { build = FILENAME ~ /native-/ ? "native" : "wasm"; next }
  {
    if (!(($1, build) in best) || $3 < best[$1, build]) best[$1, build] = $3
    evaluations[$1, build] = $4
    if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 }
  }
  END {
    printf "fastest of %d rounds, ms for each function'"'"'s calls\n", rounds
    printf "%-34s %10s %10s %6s %12s %12s\n", "function", "native", "wasm", "ratio", "evals native", "evals wasm"
    for (i = 1; i <= count; i++) {
      f = order[i]
      ratio = best[f, "native"] > 0.5 ? sprintf("%.2f", best[f, "wasm"] / best[f, "native"]) : "-"
      printf "%-34s %10.2f %10.2f %6s %12d %12d\n", f, best[f, "native"], best[f, "wasm"], ratio,
             evaluations[f, "native"], evaluations[f, "wasm"]
      total_native += best[f, "native"]; total_wasm += best[f, "wasm"]
    }
    printf "%-34s %10.2f %10.2f %6.2f\n", "all", total_native, total_wasm, total_wasm / total_native
  }' "$out"/native-*.txt "$out"/wasm-*.txt
