#!/usr/bin/env bash
# The time of an unattended demo installation (setup.exe -Answer) against the same installation
# walked through the real windows by the end-to-end driver (tests/e2e/unattended, the disabled
# benchmark test): each round installs through the windows, removes unattended, installs
# unattended. Runs on an Xvfb display of its own and in a Wine prefix of its own.
#   scripts/bench-unattended.sh [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
build=${ZEV_BUILD_DIR:-$root/build}
export BENCH_ROUNDS=${1:-3}

ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
display=80
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
prefix=$build/bench-unattended-prefix
cleanup() {
  DISPLAY=":$display" "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null 2>&1 || true
  rm -rf "$prefix" "$prefix-template" "$prefix.log"
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
export DISPLAY=":$display"
"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr), $(wine --version 2>/dev/null)"
out=$(wine_fixed wine "$build/tests/e2e/test_e2e_unattended.exe" --gtest_also_run_disabled_tests \
  --gtest_filter='UnattendedE2e.DISABLED_Benchmark*' </dev/null 2>&1) || { echo "$out" | tail -40; exit 1; }
echo "$out" | grep '^bench round'
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
walked=$(echo "$out" | grep '^bench round' | awk '{ print $7 }' | median)
answered=$(echo "$out" | grep '^bench round' | awk '{ print $10 }' | median)
echo "median of $BENCH_ROUNDS rounds: through the windows $walked ms, unattended $answered ms" \
  "($(echo "scale=1; $walked / $answered" | bc) times as fast)"
