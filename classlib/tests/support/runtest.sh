#!/usr/bin/env bash
# runtest.sh <program> <arguments...>: one test program under Wine, as ctest runs it; its output and
# exit status are the program's. The program's main marks its start and its end in the file that
# YOZ_TEST_STARTED names (TestMain.cpp). Now and then Wine ends a program it has just started, with
# status 1 and no output, before the program's own code runs: a run that failed without the start mark
# is started once more, with a line saying so; one that made it is never started again. And now and
# then Wine ends a crashed program with status 0: a status 0 without the end mark is a crash, status 1.
set -u
prefix=${WINEPREFIX:-$HOME/.wine}
mark=yoz-test-started-$(date +%s%N)-$$
rc=0
for try in 1 2; do
  YOZ_TEST_STARTED="C:\\$mark" wine "$@"
  rc=$?
  if [ -e "$prefix/drive_c/$mark" ] || [ "$try" = 2 ]; then break; fi
  echo "runtest: $(basename "$1") ended with $rc before its own code ran: started again"
done
if [ "$rc" = 0 ] && ! grep -qx 'ended 0' "$prefix/drive_c/$mark" 2>/dev/null; then
  echo "runtest: $(basename "$1") ended with 0 before its main returned: a crash, not a pass"
  rc=1
fi
rm -f "$prefix/drive_c/$mark"
exit "$rc"
