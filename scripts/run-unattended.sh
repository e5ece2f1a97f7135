#!/usr/bin/env bash
# The unattended demo installation (scripts/run.sh without a DISPLAY): setup.exe -Answer with the
# demo medium's answer file, in a fresh prefix, and then what it did, read from its log and the
# prefix: the pages passed, the files installed, the registry keys written, the services made.
#   scripts/run-unattended.sh VERSION SHOTS_FOLDER [more setup.exe switches...]
# SHOTS_FOLDER empty: no pictures. Otherwise a private Xvfb screen is started for the run,
# setup.exe saves each page it passed as a picture (-Shots) and the pictures are written as PNG
# (by tools/bmp2png) into SHOTS_FOLDER. Expects a built tree (run.sh builds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"
version=${1:?Windows version}
shots=${2:-}
shift 2 || true

prefix=$build/run-prefix
xvfb_pid=""
cleanup() {
  "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

switches=()
if [ -n "$shots" ]; then
  command -v Xvfb >/dev/null || { echo "--shots needs Xvfb (scripts/install-deps.sh installs it)" >&2; exit 2; }
  # A display number nobody uses.
  display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  export DISPLAY=":$display"
  switches+=(-Shots 'C:\shots')
fi

"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
wine_fixed wine reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d "$version" /f >/dev/null 2>&1

echo "setup.exe -Answer unattended.ini ${switches[*]} $* (Windows version: $version, no display: unattended)"
started=$(date +%s.%N)
set +e
(cd "$build/demo" && wine_fixed wine setup.exe -Answer unattended.ini "${switches[@]}" "$@")
code=$?
set -e
ended=$(date +%s.%N)
# Wine gives the exit code of a program as its low byte.
case $code in
  0) meaning="done" ;;
  1) meaning="cancelled by the answer file" ;;
  2) meaning="refused at start-up" ;;
  3) meaning="a step after the pages failed" ;;
  4) meaning="done; Windows must be restarted" ;;
  5) meaning="the answer file is missing or damaged" ;;
  6) meaning="a page refused an answer" ;;
  7) meaning="a question the file does not answer ended the run" ;;
  8) meaning="wrong command line" ;;
  *) meaning="?" ;;
esac
printf 'setup.exe ended with exit code %s (%s) after %.1f s\n' "$code" "$meaning" "$(echo "$ended - $started" | bc)"

log=$prefix/drive_c/windows/zev.log
if [ ! -f "$log" ]; then
  echo "no log at $log" >&2
  exit 1
fi
text=$(iconv -f latin1 -t utf-8 "$log")
echo
echo "Pages passed:"
grep -E '^Antwort Seite' <<<"$text" | sed -E 's/^Antwort Seite /  /' || echo "  none"
echo
echo "Boxes answered:"
grep -E '^Antwort (Frage|Meldung)' <<<"$text" | sed -E 's/^Antwort /  /' | cut -c1-150 || echo "  none"
echo
echo "Files installed:"
grep -E '^Kopieren: ' <<<"$text" | sed -E 's/^Kopieren: //' | sort | tr '\n' ' ' | fold -s -w 100 | sed 's/^/  /' || true
echo
install_dir=$(grep -E '^Create : ' <<<"$text" | head -1 | sed -E 's/^Create : //')
[ -n "$install_dir" ] && echo "  into $install_dir (and the system directory)"
echo
echo "Registry keys written (below HKEY_LOCAL_MACHINE), with the number of values set in each:"
grep -E "^RegCreateValue: '" <<<"$text" | sed -E "s/^RegCreateValue: '([^']*)'.*/\1/" | sort | uniq -c |
  awk '{ count = $1; $1 = ""; printf "  %s  (%d)\n", substr($0, 2), count }' || echo "  none"
echo
echo "Services made:"
grep -A1 -E '^ServiceInstall\(\)' <<<"$text" | grep -E 'ServiceName' | sed -E "s/.*'(.*)'.*/  \1/" || echo "  none"
echo
echo "Log: $log"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  pictures=("$prefix/drive_c/shots"/*.bmp)
  if [ -f "${pictures[0]}" ]; then
    python3 "$root/tools/bmp2png/bmp2png.py" "$shots" "${pictures[@]}"
    echo
    echo "Pictures of the pages passed:"
    for bmp in "${pictures[@]}"; do echo "  $shots/$(basename "$bmp" .bmp).png"; done
  else
    echo "no pictures were taken (see the log)" >&2
  fi
fi
# The exit code of setup.exe, for scripts that act on it.
exit "$code"
