#!/usr/bin/env bash
# The deadline the wine runs are held to: a test program that hangs fails the
# run and the report names the test it hung in; one that ends keeps its status.
set -uo pipefail
runner=tests/windows/support/gtest-with-deadline
failures=0

ok='[       OK ] Suite.First (3 ms)'
# name | program's output, then how it ends | expected status | expected line
cases=(
  "hangs in a test|echo '[ RUN      ] Suite.First'; echo '$ok'; echo '[ RUN      ] Suite.Second'; exec sleep 30|1|in test: Suite.Second"
  "hangs after its last test|echo '[ RUN      ] Suite.First'; echo '$ok'; exec sleep 30|1|in test: none, after Suite.First"
  "hangs before any test|exec sleep 30|1|in test: none started"
  "hangs after a failed parameterised case|echo '[ RUN      ] P/Grammar.Parses/0'; echo '[  FAILED  ] P/Grammar.Parses/0, where GetParam() = 1 (0 ms)'; echo '[ RUN      ] P/Grammar.Parses/1'; exec sleep 30|1|in test: P/Grammar.Parses/1"
  "passes|echo '[ RUN      ] Suite.First'; echo '$ok'; echo '[==========] 1 test from 1 test suite ran. (3 ms total)'; echo '[  PASSED  ] 1 test.'|0|[  PASSED  ] 1 test."
  "fails|echo '[  FAILED  ] Suite.First (1 ms)'; exit 3|3|FAILED: program ended with status 3:"
)

for case in "${cases[@]}"; do
  IFS='|' read -r name program expected_status expected_line <<<"$case"
  output=$("$runner" 1 program /bin/bash -c "$program")
  status=$?
  if [ "$status" -ne "$expected_status" ] || ! grep -qF -- "$expected_line" <<<"$output"; then
    echo "FAIL: $name: status $status (expected $expected_status), output:"
    echo "$output"
    failures=1
  fi
done
exit "$failures"
