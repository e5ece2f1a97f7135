#!/usr/bin/env bash
# Builds setup.exe and runs it from the demo installation medium in a fresh Wine prefix.
#   scripts/run.sh [win95|win98|nt351|nt40|win2k] [--shots FOLDER] [setup.exe arguments...]
# The Windows version that Wine reports to the program is win2k unless given. With a DISPLAY the
# wizard shows its pages there and waits for its user. Without one the demo controller is
# installed unattended from the medium's answer file (setup.exe -Answer unattended.ini): the
# script then prints the pages passed, the files installed, the registry keys written and the
# services made, and with --shots saves a picture of each page passed into FOLDER (taken from the
# real dialogs on a private Xvfb screen that the script starts for them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"

version=win2k
case "${1:-}" in
  win95|win98|nt351|nt40|win2k) version=$1; shift ;;
esac
shots=""
if [ "${1:-}" = "--shots" ]; then
  shots=${2:?--shots needs a folder}
  shift 2
fi

"$root/scripts/install-deps.sh"
ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

if [ -z "${DISPLAY:-}" ]; then
  exec "$root/scripts/run-unattended.sh" "$version" "$shots" "$@"
fi
if [ -n "$shots" ]; then
  echo "--shots is for the unattended run (without a DISPLAY); the pages are on your display." >&2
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
