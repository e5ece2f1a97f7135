#!/usr/bin/env bash
# The copy engine's benchmark: builds the project, makes a payload of a few large and many small
# files, and copies it inside a fresh Wine prefix through the copy engine and through the
# system's plain CopyFile, in alternating rounds of one run (bench/copybench.cpp).
#   scripts/bench-copy.sh [rounds]
# Environment: ZEV_BUILD_DIR (default build), BENCH_LARGE (count of 16 MB files, 4),
# BENCH_SMALL (count of 8 KB files, 400).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
build=${ZEV_BUILD_DIR:-$root/build}
rounds=${1:-5}
large=${BENCH_LARGE:-4}
small=${BENCH_SMALL:-400}

"$root/scripts/build.sh" >/dev/null
work=$build/bench-run
rm -rf "$work"
mkdir -p "$work/payload"
{
  echo "[Setup]"
  echo "Sections=Payload"
  echo "[Payload]"
} >"$work/payload/setup.ini"
for i in $(seq 1 "$large"); do
  head -c $((16 * 1024 * 1024)) /dev/urandom >"$work/payload/large$i.bin"
  echo "large$i.bin=large$i.bin,1,0,0,0,0,0," >>"$work/payload/setup.ini"
done
for i in $(seq 1 "$small"); do
  head -c 8192 /dev/urandom >"$work/payload/small$i.dat"
  echo "small$i.dat=small$i.dat,1,0,0,0,0,0," >>"$work/payload/setup.ini"
done
cp "$build/demo/ZEVstr.bin" "$work/payload/"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
if [ -d "$build/wineprefix-template" ]; then
  cp -a "$build/wineprefix-template" "$WINEPREFIX"
else
  wine_fixed wineboot -i </dev/null >/dev/null 2>&1
fi
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
mkdir -p "$WINEPREFIX/drive_c/bench-target"
winpath() { echo "Z:${1//\//\\}"; }
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr), $(wine --version 2>/dev/null)"
wine_fixed wine "$build/bench/copybench.exe" "$(winpath "$work/payload")" 'C:\bench-target' "$rounds" </dev/null
