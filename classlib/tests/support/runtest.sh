#!/usr/bin/env bash
# runtest.sh <program> <arguments...>: one test program under Wine, as ctest runs it; its output and
# exit status are the program's. Now and then Wine ends a program it has just started, with status 1
# and no output, before the program's own code runs. The program's main first makes the file that
# YOZ_TEST_STARTED names (TestMain.cpp); a run that failed without making it never started and is
# started once more, with a line saying so. A run that made it is never started again.
set -u
prefix=${WINEPREFIX:-$HOME/.wine}
mark=yoz-test-started-$(date +%s%N)-$$
rc=0
for try in 1 2; do
  YOZ_TEST_STARTED="C:\\$mark" wine "$@"
  rc=$?
  if [ "$rc" = 0 ] || [ -e "$prefix/drive_c/$mark" ] || [ "$try" = 2 ]; then break; fi
  echo "runtest: $(basename "$1") ended with $rc before its own code ran: started again"
done
rm -f "$prefix/drive_c/$mark"
exit "$rc"
