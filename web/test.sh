#!/usr/bin/env bash
# The calculator's tests: the native suite compiled to WebAssembly and run under node, the
# 2,000 fixed calls of web/tests/calls.cpp in both builds, then node's test runner over
# web/tests (the module, the statistics and the page in headless Chromium). Skipped, with
# a message, where emscripten or Chromium is missing.
#
# Usage: BUILD=build JOBS=4 bash web/test.sh     (after make native and make install)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(mkdir -p "${BUILD:-build}" && cd "${BUILD:-build}" && pwd)
jobs=${JOBS:-4}

for tool in em++ node npm; do
  if ! command -v $tool > /dev/null; then
    echo "web-test: skipped, $tool is not installed (tools/setup.sh installs it)"
    exit 0
  fi
done
if [ -z "${VELBROOK_CHROMIUM:-}" ] && ! command -v chromium > /dev/null; then
  echo "web-test: skipped, chromium is not on PATH (tools/setup.sh installs it; or set VELBROOK_CHROMIUM)"
  exit 0
fi

BUILD=$build JOBS=$jobs bash web/build.sh --tests

# The native suite, its tests dealt out to $jobs processes side by side, each with its own
# log. (GoogleTest's sharding variables do not reach a program under node: emscripten gives
# it an environment of its own.)
# The native build's share of the comparison below runs meanwhile.
"$build/web-test/calls-native" > "$build/web-test/calls-native.jsonl" &
calls_pid=$!
# The functions of a sample with non-detects on the driver's fixed samples, in both builds.
"$build/web-test/calls-native" --censored > "$build/web-test/censored-native.jsonl"
node --no-experimental-fetch "$build/web-test/calls.js" --censored > "$build/web-test/censored-wasm.jsonl"

suite=$build/wasm/native_tests.js
mapfile -t tests < <(node --no-experimental-fetch "$suite" --gtest_list_tests |
  awk '/^[^ ]/ && /\.$/ {suite = $1} /^  / {print suite $1}')
echo "web-test: the native suite under node, ${#tests[@]} tests in $jobs processes"
logs=$build/web-test/shards
rm -rf "$logs" && mkdir -p "$logs"
pids=()
for ((i = 0; i < jobs; i++)); do
  filter=
  for ((k = i; k < ${#tests[@]}; k += jobs)); do filter+="${tests[$k]}:"; done
  node --no-experimental-fetch "$suite" --gtest_filter="${filter%:}" > "$logs/$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < jobs; i++)); do
  if ! wait "${pids[$i]}"; then
    failed=1
    cat "$logs/$i.log"
  fi
done
[ $failed = 0 ] || { echo "web-test: the native suite failed under node"; exit 1; }
passed=$(grep -h "^\[  PASSED  \]" "$logs"/*.log | awk '{n += $4} END {print n}')
# Every listed test ran in some process, none was dropped by a filter.
[ "$passed" = "${#tests[@]}" ] || { echo "web-test: the processes ran $passed of the ${#tests[@]} tests listed"; exit 1; }
echo "web-test: all $passed native tests passed under node"

# The same calls in the WebAssembly build, for the comparison in web/tests/module.test.mjs:
# the native build's calls replayed in $jobs pieces side by side, put back in order.
wait $calls_pid
pieces=$build/web-test/pieces
rm -rf "$pieces" && mkdir -p "$pieces"
split -n l/"$jobs" -d -a 3 "$build/web-test/calls-native.jsonl" "$pieces/calls-"
pids=()
for piece in "$pieces"/calls-*; do
  node --no-experimental-fetch "$build/web-test/calls.js" --replay < "$piece" > "$piece.wasm" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
cat "$pieces"/calls-*.wasm > "$build/web-test/calls-wasm.jsonl"

# The browser tests' packages, from the lockfile (again whenever it changes). Only the
# browser tests need them: where the npm registry cannot be reached they are left out, with
# a message, and the module and statistics tests still run.
stamp=web/node_modules/.velbrook-lockfile
browser=yes
if ! cmp -s web/package-lock.json "$stamp"; then
  if (cd web && npm ci --no-audit --no-fund --loglevel=error); then
    cp web/package-lock.json "$stamp"
  else
    browser=no
    echo "web-test: WARNING: npm ci failed (is the npm registry reachable?); the browser tests are skipped"
  fi
fi
for file in web/tests/*.test.mjs; do
  if [ $browser = no ] && [ "$(basename "$file")" = browser.test.mjs ]; then continue; fi
  BUILD=$build node --test "$file"
done
