#!/usr/bin/env bash
# Builds setup.exe and runs it from the demo installation medium in a fresh Wine prefix.
#   scripts/run.sh [win95|win98|nt351|nt40|win2k] [setup.exe arguments...]
# The Windows version that Wine reports to the program is win2k unless given. The wizard shows
# its pages on the display and waits for its user there: without a DISPLAY it is not started
# (a page nobody can see would wait forever); the script says how to give it one and ends.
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

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'TEXT'
The setup wizard shows its pages in windows and waits for its user there, so it needs a display,
and there is none (DISPLAY is not set). Run this command on a desktop, or give it a display,
for instance a virtual one that you watch through a VNC viewer:
    Xvfb :5 -screen 0 1024x768x24 &
    x11vnc -display :5 &            # then connect a VNC viewer to this machine
    DISPLAY=:5 scripts/run.sh [version] [setup switches]
TEXT
  exit 2
fi

prefix=$build/run-prefix
cleanup() { "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null; }
trap cleanup EXIT
"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
wine_fixed wine reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d "$version" /f >/dev/null 2>&1

echo "setup.exe $* (Windows version: $version)"
set +e
(cd "$build/demo" && wine_fixed wine setup.exe "$@")
code=$?
set -e
echo "setup.exe ended with exit code $code"
log=$prefix/drive_c/windows/zev.log
[ -f "$log" ] && echo "debug log: $log"
exit 0
