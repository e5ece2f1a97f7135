#!/usr/bin/env bash
# Runs one test program in a Wine prefix of its own, for CTest (the emulator of the test programs
# that change machine-wide state: the system directory, restart renames, services).
#   own-prefix.sh TEMPLATE ROOT PROGRAM [ARGS...]
# Copies the template prefix (made by wineprefix.sh up, with its wineserver stopped) into a new
# folder below ROOT, starts and warms up a wineserver there, runs the program through
# wine-test.sh, stops that wineserver and removes the copy. No test then depends on what another
# one left in its prefix, or on the order in which they ran.
set -u
here=$(dirname "$0")
. "$here/wine-env.sh"
template=${1:?template prefix}
root=${2:?folder for the copies}
shift 2
if [ ! -d "$template" ]; then
  echo "own-prefix: no template prefix at $template (the fixture wineprefix.up makes it)" >&2
  exit 1
fi
mkdir -p "$root"
prefix=$(mktemp -d "$root/prefix.XXXXXX")
cp -a "$template/." "$prefix/"
# A small drive of the test's own (small-drive.sh), as drive S:.
if [ -n "${ZEV_SMALL_DRIVE:-}" ]; then ln -s "$ZEV_SMALL_DRIVE" "$prefix/dosdevices/s:"; fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  rm -rf "$prefix" "$prefix.log"
}
trap stop EXIT
# Ended from outside (CTest's timeout sends TERM first): still stop the server and remove the copy.
trap 'exit 143' TERM INT
wineserver -p </dev/null >>"$prefix.log" 2>&1
wine_fixed wine cmd /c exit </dev/null >>"$prefix.log" 2>&1
"$here/wine-test.sh" "$@"
status=$?
exit $status
