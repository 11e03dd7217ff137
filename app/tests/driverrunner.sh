#!/usr/bin/env bash
# The scripts' driver runner: a driver command that fails in its own code fails once, as it is; a
# program that Wine ends before its own code runs is started again, at most twice, each start noted.
# The test programs' runner likewise, once, and a test program that crashes ends at once with its
# report and fails, also when Wine ends it with status 0. One machine (a copy of the test prefix); no window is shown.
set -euo pipefail
build=$1
tag=driverrunner
source "$(dirname "$0")/onemachine.sh"

rc=0
drive alice box 'No such box' 100 || rc=$?
[ "$rc" = 1 ] || fail "a failing driver command ended with $rc"
compgen -G "$out/wine-start-*.log" >/dev/null && fail "a driver command that ran and failed was started again"
echo "ok: a driver command that fails is not started again"

# A driver Wine cannot find: it never starts, so its start is never marked.
bin=$out/no-such-folder
rc=0
wine_driver "$M" alice 60 box 'No such box' 100 2>/dev/null || rc=$?
[ "$rc" != 0 ] || fail "a program Wine could not start counted as a success"
[ "$(compgen -G "$out/wine-start-*.log" | wc -l)" = 3 ] || fail "starts noted: $(cat "$out"/wine-start-*.log)"
echo "ok: a program that never ran is started three times in all, each noted"

# The test programs' runner (ctest's command for every test program). A program Wine ends before its
# own code runs: one that exits 1 without making the runner's mark is started once more, with a line.
runtest=$(dirname "$0")/../../classlib/tests/support/runtest.sh
rc=0
WINEPREFIX=$M bash "$runtest" cmd /c echo started '&' exit 1 >"$out/unmarked.txt" 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "a program that never ran ended the runner with $rc: $(cat "$out/unmarked.txt")"
[ "$(grep -c '^started' "$out/unmarked.txt")" = 2 ] && [ "$(grep -c 'started again' "$out/unmarked.txt")" = 1 ] \
  || fail "a program that never ran was not started once more with a line: $(cat "$out/unmarked.txt")"
echo "ok: a test program that never ran is started once more, with a line"

# A test program that crashes made its mark: it is not started again, and it ends at once with the
# debugger's report in its output (no crash dialog waits for a person).
rc=0
start=$SECONDS
YOZ_TEST_CRASH=1 WINEPREFIX=$M timeout -k 5 60 bash "$runtest" "$build/bin/classlib_SysUtils.exe" --gtest_color=no \
  >"$out/crash.txt" 2>&1 || rc=$?
[ "$rc" != 124 ] && [ "$rc" != 137 ] || fail "a crashing test program did not end within 60 s: $(cat "$out/crash.txt")"
[ "$rc" != 0 ] || fail "a crashing test program passed: $(cat "$out/crash.txt")"
grep -q '^Backtrace:' "$out/crash.txt" || fail "no backtrace in a crashing test program's output: $(cat "$out/crash.txt")"
[ "$(grep -c '^Unhandled exception' "$out/crash.txt")" = 1 ] && ! grep -q 'started again' "$out/crash.txt" \
  || fail "a test program that ran and crashed was started again: $(cat "$out/crash.txt")"
echo "ok: a crashing test program ends in $((SECONDS - start)) s with its backtrace, and is not started again"

# Wine ends a crashed program with status 0 now and then (a third of the crashes above, before the
# runner looked for the end mark): a program that ends with 0 before its main returns fails.
rc=0
YOZ_TEST_CRASH=0 WINEPREFIX=$M bash "$runtest" "$build/bin/classlib_SysUtils.exe" --gtest_color=no >"$out/quit.txt" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -q 'before its main returned' "$out/quit.txt" \
  || fail "a test program that ended with 0 before its main returned ended the runner with $rc: $(cat "$out/quit.txt")"
echo "ok: a test program that ends with 0 before its main returns fails"
