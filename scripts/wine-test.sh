#!/usr/bin/env bash
# Runs one test program under Wine for CTest (the cross-compiling emulator of the test targets).
# A GoogleTest program prints its first line before any test runs, so a program that fails
# without printing anything never reached its tests: Wine could not start it, or it was ended
# from outside. That is not a test result; say so, with the exit code, instead of leaving a bare
# "Failed" that reads like a failing test. And a program that ran no test at all (its list of
# tests is taken from the sources, so a stale program lacks the new ones) has not passed.
set -u
. "$(dirname "$0")/wine-env.sh"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
started=$(date +%s.%N)
# The program's output goes to a file, not into a pipe: a Wine process that the program starts
# and that outlives it (explorer.exe, the virtual desktop, started by the first window of a fresh
# prefix) inherits the descriptor, and a pipe would stay open until that process ends, holding
# CTest for the whole time limit after the program has finished.
wine_fixed wine "$@" >"$output" 2>&1
status=$?
cat "$output"
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  elapsed=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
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
