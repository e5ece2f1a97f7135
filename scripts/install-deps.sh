#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, as root, and only what is missing.
#   install-deps.sh          what the build, scripts/run.sh and scripts/test.sh need
#   install-deps.sh bench    that and the peer of scripts/bench.sh (the NSIS compiler)
set -euo pipefail

packages=(
  cmake make g++ googletest                       # host build, native sanitizer tests, GoogleTest sources
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools   # the Windows cross compilers, windres
  wine wine64                                      # runs the program and its tests
  fonts-wine                                       # Wine's fonts; Marlett draws the caption buttons (else an "r")
  xvfb xauth                                       # a screen for the windows
  x11vnc                                           # run.sh --vnc: the wizard on a screen a VNC viewer shows
  mscompress                                       # makes compressed (SZDD) files for the medium and tests
  liblnk-utils                                     # lnkinfo: reads the written shortcuts back in the tests
  python3                                          # turns the screenshots into PNG files (scripts/screenshots.sh)
  clang-14 libclang-rt-14-dev llvm-14              # the fuzzers: libFuzzer and the sanitizer runtimes, coverage reports
)
[ "${1:-}" = bench ] && packages+=(nsis)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
