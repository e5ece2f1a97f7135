#!/usr/bin/env bash
# Takes the pictures of every page of the wizard, in German and in English, from the real
# setup.exe of the demo medium, and writes them as PNG files into docs/screenshots/; the whole
# screen with the stage (main window, logo windows, welcome page) goes into docs/stage/.
#   scripts/screenshots.sh
# ZEV_SCREENSHOT_FILTER (a GoogleTest filter) takes only some of them, e.g. "StageScreenshots.*";
# a group of pictures is replaced only when the run took pictures of it.
# It runs on an X display of its own (an Xvfb with a fixed screen of 1024x768, display :73
# unless ZEV_SCREENSHOT_DISPLAY names another) and a Wine prefix of its own
# (build/screens-prefix, never ~/.wine); both are stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
display=${ZEV_SCREENSHOT_DISPLAY:-:73}
out=$root/docs/screenshots
stage_out=$root/docs/stage
filter=${ZEV_SCREENSHOT_FILTER:-*}
. "$root/scripts/wine-env.sh"

"$root/scripts/install-deps.sh"
ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

prefix=$build/screens-prefix
xvfb_pid=
cleanup() {
  DISPLAY=$display "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The same screen size every time, so that the pages sit where they always sit.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb $display did not start (display in use?)" >&2; exit 1; }
export DISPLAY=$display

"$root/scripts/wineprefix.sh" up "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
shots=$prefix/drive_c/zevshots
rm -rf "$shots"
set +e
wine_fixed wine "$build/tests/e2e/screenshots.exe" --gtest_filter="$filter" </dev/null
code=$?
set -e
if [ $code -ne 0 ]; then
  echo "the screenshot program failed (exit code $code); docs/screenshots is left as it was" >&2
  exit 1
fi
# Each group from its own pictures: the pages, and the stage.
replace_group() {  # replace_group OUT_DIR BMP_FILE...
  local dir=$1
  shift
  [ $# -gt 0 ] || return 0
  mkdir -p "$dir"
  rm -f "$dir"/*.png
  python3 "$root/tools/bmp2png/bmp2png.py" "$dir" "$@"
  echo "$(ls "$dir"/*.png | wc -l) pictures in $dir"
}
shopt -s nullglob
pages=()
for f in "$shots"/*.bmp; do
  case $(basename "$f") in stage-*) ;; *) pages+=("$f") ;; esac
done
replace_group "$out" "${pages[@]}"
replace_group "$stage_out" "$shots"/stage-*.bmp
