#!/usr/bin/env bash
# Creates or stops a Wine prefix of our own.
#   wineprefix.sh up DIR     fresh prefix in DIR (removed first), with a persistent, warmed-up wineserver,
#                            and a copy of it as it was before the server started: DIR-template, from
#                            which own-prefix.sh gives a test a prefix of its own (in DIR-own)
#   wineprefix.sh keep DIR   the prefix in DIR as an earlier run left it (made first, without a
#                            template, when there is none), with a persistent, warmed-up wineserver
#   wineprefix.sh down DIR   stops that prefix's wineserver, and removes what is left in DIR-own
# Never touches ~/.wine. All Wine output goes to DIR.log, so that callers that wait for
# our output (ctest) are not held by the server's inherited descriptors.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
cmd=${1:?up or down}
dir=${2:?prefix directory}
export WINEPREFIX=$dir WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
log=$dir.log

# A fresh prefix in $dir: booted, with a virtual desktop, its wineserver stopped.
make_prefix() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  wine_fixed wineboot -i </dev/null >"$log" 2>&1
  # A virtual desktop draws captions and makes showing a window fast under a bare X server.
  wine_fixed wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >>"$log" 2>&1
  wine_fixed wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >>"$log" 2>&1
  # Marlett draws the buttons of a caption (without it the close box is the letter "r"). Debian's
  # fonts-wine puts it into Wine's data folder, where this Wine never looks; the Fonts folder of
  # Windows is where Windows keeps it, and Wine loads every font there.
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$dir/drive_c/windows/Fonts/marlett.ttf"
  fi
  wineserver -w </dev/null >>"$log" 2>&1 || true
}

case "$cmd" in
  keep)
    if [ ! -f "$dir/system.reg" ]; then
      make_prefix
      echo "wine prefix made: $dir"
    fi
    wineserver -p </dev/null >>"$log" 2>&1
    wine_fixed wine cmd /c exit </dev/null >>"$log" 2>&1
    ;;
  up)
    make_prefix
    rm -rf "$dir-template"
    cp -a "$dir" "$dir-template"
    wineserver -p </dev/null >>"$log" 2>&1
    wine_fixed wine cmd /c exit </dev/null >>"$log" 2>&1
    echo "wine prefix ready: $dir"
    ;;
  down)
    [ -d "$dir" ] && wineserver -k </dev/null >/dev/null 2>&1 || true
    # The prefixes of their own (own-prefix.sh) of tests that were ended from outside (a
    # timeout) before they could remove them: their servers stopped, the copies removed.
    for own in "$dir"-own/prefix.*; do
      [ -d "$own" ] || continue
      WINEPREFIX=$own wineserver -k </dev/null >/dev/null 2>&1 || true
    done
    rm -rf "$dir-own"
    echo "wine prefix stopped: $dir"
    ;;
  *) echo "usage: $0 up|keep|down DIR" >&2; exit 2 ;;
esac
