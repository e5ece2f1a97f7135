#!/usr/bin/env bash
# The cost of the journal: the demo's unattended installation (Windows NT 4.0) with the journal
# and without it (the measuring seam ZEV_JOURNAL_OFF=1), alternating in one run, each followed by
# an unattended removal; the time is that of the setup.exe process (the disabled test
# JournalBench.DISABLED_TheInstallationWithAndWithoutTheJournal). In a Wine prefix of its own.
#   scripts/bench-journal.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
build=${ZEV_BUILD_DIR:-$root/build}
export BENCH_ROUNDS=${1:-9}

ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
prefix=$build/bench-journal-prefix
cleanup() {
  "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null 2>&1 || true
  rm -rf "$prefix" "$prefix-template" "$prefix.log"
}
trap cleanup EXIT
"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr), $(wine --version 2>/dev/null)"
echo "file system of the prefix: $(df -T "$prefix" | awk 'NR == 2 { print $2 }')"
out=$(wine_fixed wine "$build/tests/e2e/test_e2e_journal.exe" --gtest_also_run_disabled_tests \
  --gtest_filter='JournalBench.DISABLED_*' </dev/null 2>&1) || { echo "$out" | tail -40; exit 1; }
echo "$out" | grep '^bench round'
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
with=$(echo "$out" | grep '^bench round.* with journal' | awk '{ print $6 }' | median)
without=$(echo "$out" | grep '^bench round.* without journal' | awk '{ print $6 }' | median)
own=$(echo "$out" | grep '^bench round.* with journal' | awk '{ print $9 }' | median)
echo "median of $BENCH_ROUNDS rounds: with the journal $with ms, without $without ms," \
  "the difference $(echo "$with - $without" | bc) ms ($(echo "scale=1; ($with - $without) * 100 / $without" | bc) %);" \
  "the journal's own time $own ms ($(echo "scale=1; $own * 100 / $with" | bc) % of the run)"
