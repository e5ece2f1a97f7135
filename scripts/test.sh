#!/usr/bin/env bash
# Builds everything and runs every test: the 64-bit Windows build and its tests under Wine,
# the 32-bit compile check, the portable parsers natively under the sanitizers, and the fuzz
# targets of the readers of outside input, briefly.
# Ends with CTest's summary; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
jobs=$(nproc)

"$root/scripts/install-deps.sh"

echo "== include rules of the rooms"
"$root/scripts/check-includes.sh"

echo "== 32-bit Windows build (compile check)"
cmake -S "$root" -B "$build-i686" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Debug -DZEV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build-i686" -j"$jobs" >/dev/null

if [ -f "$root/tests/native/CMakeLists.txt" ]; then
  echo "== portable parsers, native with sanitizers"
  cmake -S "$root/tests/native" -B "$build-native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build-native" -j"$jobs" >/dev/null
  (cd "$build-native" && ctest --output-on-failure -j"$jobs" | tail -n 3)
fi

if [ -d "$root/tests/fuzz" ]; then
  # Every reader of outside input as a libFuzzer target: each replays its corpus (seeds and
  # earlier findings) and mutates for a few seconds from a fixed seed (scripts/fuzz.sh runs longer).
  echo "== fuzz targets, briefly"
  CC=clang-14 CXX=clang++-14 cmake -S "$root/tests/native" -B "$build-fuzz" -DZEV_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$build-fuzz" -j"$jobs" >/dev/null
  (cd "$build-fuzz" && ctest --output-on-failure -j"$jobs" | tail -n 3)
fi

echo "== 64-bit Windows build"
ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

# Windows need a screen: a private X server when none is given.
xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  sleep 1
fi

echo "== tests under Wine"
cd "$build"
# The screen is shared out by tests/display-resources.json (see tests/CMakeLists.txt).
ctest --output-on-failure -j"$jobs" --timeout 600 --resource-spec-file "$root/tests/display-resources.json"
