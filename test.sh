#!/usr/bin/env bash
# Sets the machine up, builds the host, win64 and win32 presets, and runs both test suites: the
# host suite natively under ASan+UBSan, the Windows suite under 64-bit Wine. The win32 build is
# built and linked only. The last line is the summary "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"

./tools/setup.sh || { echo "0 passed, 1 failed"; exit 1; }

for preset in host win64 win32; do
  echo "== build $preset"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; }; then
    echo "build of $preset failed"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

passed=0
failed=0
repeated=()
for preset in host win64; do
  echo "== test $preset"
  log=build/$preset/ctest.log
  # Under Wine a test program that has finished is now and then killed on its way out; a test
  # that fails is run once more there, and its first failure stays in the log.
  repeat=()
  [ "$preset" = win64 ] && repeat=(--repeat until-pass:2)
  ctest --preset "$preset" -j2 "${repeat[@]}" 2>&1 | tee "$log"
  summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    echo "ctest for $preset gave no summary"
    failed=$((failed + 1))
    continue
  fi
  # A test's first run is reported with its place in the run ("12/900 Test #12: ..."), a repeat
  # without it: a repeat that passed is a test that failed once. It counts as passed and is
  # named below, so that a fault that comes and goes does not hide behind the repeat.
  while read -r name; do
    [ -n "$name" ] && repeated+=("$preset: $name")
  done < <(sed -nE 's/^ +Test +#[0-9]+: ([^ ]+) [ .]*Passed.*/\1/p' "$log" | sort -u)
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done

if [ "${#repeated[@]}" -gt 0 ]; then
  echo "== passed only on the repeat (the first run's output is in build/<preset>/ctest.log):"
  printf '  %s\n' "${repeated[@]}"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
