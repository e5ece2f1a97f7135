#!/usr/bin/env bash
# Builds setup.exe and runs it from the demo installation medium in a fresh Wine prefix.
#   scripts/run.sh [win95|win98|nt351|nt40|win2k] [setup.exe arguments...]
# The Windows version that Wine reports to the program is win2k unless given. Without a
# DISPLAY the program runs on a private X server (nothing to see; the log tells what it did).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"

version=win2k
case "${1:-}" in
  win95|win98|nt351|nt40|win2k) version=$1; shift ;;
esac

"$root/scripts/install-deps.sh"
ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

prefix=$build/run-prefix
"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
wine_fixed wine reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d "$version" /f >/dev/null 2>&1

xvfb_pid=
cleanup() {
  "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 60 89); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    echo "no DISPLAY: running on the private X server $DISPLAY"
    break
  done
  sleep 1
fi

echo "setup.exe $* (Windows version: $version)"
set +e
(cd "$build/demo" && wine_fixed wine setup.exe "$@")
code=$?
set -e
echo "setup.exe ended with exit code $code"
log=$prefix/drive_c/windows/zev.log
[ -f "$log" ] && echo "debug log: $log"
exit 0
