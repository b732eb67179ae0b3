#!/usr/bin/env bash
# Runs test suites one after another, each a make target, with its output on the screen and
# in LOGS/<suite>.log, and ends with a summary: one line per suite and a total, each in the
# form "N passed, N failed" (", N skipped" when some were). Every suite runs even when an
# earlier one fails; the exit status is 1 if any failed.
#
#   run_suites.sh LOGS "MAKE COMMAND" SUITE...
set -uo pipefail
logs=$1
make_command=$2
shift 2
mkdir -p "$logs"

# The counts of a suite's log as "passed failed skipped", summed over the runners it holds:
# CTest's summary line, testthat's last progress line, pytest's closing line, the TAP totals
# of node's test runner, the GoogleTest count of the native suite under node or of a
# GoogleTest program run alone, and the one-line verdicts of the scripts that check a build
# as a whole (one test each).
counts() {
  awk '
    { sub(/^.*\r/, "") }  # a progress line redrawn in place keeps its last drawing
    /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
      match($0, /[0-9]+ tests? failed/); ctest_failed += substr($0, RSTART, RLENGTH) + 0
      match($0, /out of [0-9]+/); ctest_total += substr($0, RSTART + 7, RLENGTH - 7) + 0
    }
    /\(Skipped\)$/ { ctest_skipped++ }
    /^\[ FAIL [0-9]+ \| WARN [0-9]+ \| SKIP [0-9]+ \| PASS [0-9]+ \]/ {
      tt_f = $3; tt_s = $9; tt_p = $12
    }
    /^(=+ )?[0-9]+ (passed|failed|skipped|errors?)(, [0-9]+ [a-z]+)* in [0-9.]+s/ {
      for (i = 1; i < NF; i++) {
        word = $(i + 1); sub(/,$/, "", word)
        if ($i ~ /^[0-9]+$/) {
          if (word == "passed") p += $i
          else if (word == "failed" || word ~ /^error/) f += $i
          else if (word == "skipped") s += $i
        }
      }
    }
    /^# pass [0-9]+$/ { p += $3 }
    /^# fail [0-9]+$/ { f += $3 }
    /^# skipped [0-9]+$/ { s += $3 }
    /^web-test: all [0-9]+ native tests passed under node$/ { p += $3 }
    /^(package test|dist_test|clone_install_test): / { p++ }
    /^\[  PASSED  \] [0-9]+ tests?\.$/ { gtest_p += $4 }
    /^\[  FAILED  \] [0-9]+ tests?, listed below:$/ { gtest_f += $4 }
    END {
      p += ctest_total - ctest_failed - ctest_skipped + tt_p
      f += ctest_failed + tt_f
      s += ctest_skipped + tt_s
      # A GoogleTest program run on its own, outside CTest, counts only where no other
      # runner reported: under CTest or node the same lines would be counted twice.
      if (p + f + s == 0) { p = gtest_p; f = gtest_f }
      print p + 0, f + 0, s + 0
    }' "$1"
}

phrase() {
  local text="$1 passed, $2 failed"
  [ "$3" -gt 0 ] && text+=", $3 skipped"
  echo "$text"
}

summary=()
total_passed=0
total_failed=0
total_skipped=0
status=0
for suite in "$@"; do
  log=$logs/$suite.log
  started=$(date +%s)
  $make_command "$suite" 2>&1 | tee "$log"
  code=${PIPESTATUS[0]}
  seconds=$(( $(date +%s) - started ))
  read -r passed failed skipped < <(counts "$log")
  note=""
  if [ "$code" -ne 0 ]; then
    status=1
    if [ "$failed" -eq 0 ]; then
      # It stopped before a runner could count a failure (a build that failed, say).
      failed=1
      note=" (stopped with status $code before its tests reported)"
    fi
  elif [ "$passed" -eq 0 ] && [ "$failed" -eq 0 ]; then
    note=" (ran no test: $(tail -n 1 "$log"))"
  fi
  summary+=("$(printf '%-17s %s (%d s)%s' "$suite:" "$(phrase "$passed" "$failed" "$skipped")" "$seconds" "$note")")
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
  total_skipped=$((total_skipped + skipped))
done

echo
echo "Summary of the test suites (each suite's full output is in $logs/<suite>.log):"
printf '  %s\n' "${summary[@]}"
echo "total: $(phrase "$total_passed" "$total_failed" "$total_skipped")"
exit $status
