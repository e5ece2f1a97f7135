#!/usr/bin/env bash
# Runs one test program under Wine for CTest (the cross-compiling emulator of the test targets).
# A GoogleTest program prints its first line before any test runs, so a program that fails
# without printing anything never reached its tests: Wine could not start it, or it was ended
# from outside. That is not a test result; say so, with the exit code, instead of leaving a bare
# "Failed" that reads like a failing test. And a program that ran no test at all (its list of
# tests is taken from the sources, so a stale program lacks the new ones) has not passed.
#
# Wine 8.0's server crashes now and then under many parallel test programs (a segmentation
# fault, always at the same instruction of wineserver64, with whichever programs are connected
# to it at that moment). Its programs then end with "wine client error ... Connection reset by
# peer", or wait for ever for a server that is gone; the next Wine program starts a new server.
# Neither is a result of the test: such a run is said so and the program is run once more.
set -u
. "$(dirname "$0")/wine-env.sh"
output=$(mktemp)
pid=
trap 'rm -f "$output"' EXIT
# Ended from outside (CTest's time limit): the program goes too.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; exit 143' TERM INT

# A program that has printed nothing after this many seconds is waiting for a server that died.
silent_limit=${ZEV_WINE_SILENT_LIMIT:-60}

# Runs the program with its output in $output; sets status and elapsed. The output goes to a
# file, not into a pipe: a Wine process that the program starts and that outlives it
# (explorer.exe, the virtual desktop, started by the first window of a fresh prefix) inherits the
# descriptor, and a pipe would stay open until that process ends, holding CTest for the whole time
# limit after the program has finished.
run_once() {
  : >"$output"
  local started waited=0
  started=$(date +%s.%N)
  # As wine_fixed does, but started directly, so that $! is the program itself (a function
  # would run in a subshell of its own, which a kill would leave the program behind).
  setarch "$(uname -m)" --addr-no-randomize wine "$@" >"$output" 2>&1 &
  pid=$!
  silent=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ ! -s "$output" ] && [ "$waited" -ge $((silent_limit * 5)) ]; then
      silent=1
      # A Wine process that waits for its server does not heed a plain TERM.
      kill -KILL "$pid" 2>/dev/null
      break
    fi
    sleep 0.2
    waited=$((waited + 1))
  done
  wait "$pid" 2>/dev/null
  status=$?
  elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
}

server_lost() {
  [ "$silent" -eq 1 ] || grep -q 'wine client error.*Connection reset by peer' "$output"
}

run_once "$@"
if server_lost; then
  if [ "$silent" -eq 1 ]; then
    echo "wine-test: $(basename "${1:-?}") printed nothing for $silent_limit s: it hangs at its start (its Wine server crashed, or the start stalled); running it again."
  else
    cat "$output"
    echo "wine-test: the Wine server crashed under $(basename "${1:-?}") (not a test result); running it again."
  fi
  run_once "$@"
fi
cat "$output"
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  case $status in
    1)  hint="Wine ended it while starting it, for instance for an address space clash" ;;
    53) hint="a library it imports was not found (0xC0000135)" ;;
    66) hint="a library failed to initialise (0xC0000142), for instance user32 without a desktop" ;;
    *)  hint="no known start failure" ;;
  esac
  echo "wine-test: $(basename "${1:-?}") ended with exit code $status after $elapsed s and printed nothing:" \
       "it never ran its tests ($hint). Wine servers running: $(pgrep -c wineserver)."
fi
if [ "$status" -eq 0 ] && grep -q '^\[==========\] 0 tests from 0 test suites ran' "$output"; then
  echo "wine-test: $(basename "${1:-?}") ran no test for this filter: the program is older than its sources."
  status=1
fi
exit "$status"
