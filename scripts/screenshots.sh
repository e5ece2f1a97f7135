#!/usr/bin/env bash
# Takes the pictures of every page of the wizard, in German and in English, from the real
# setup.exe of the demo medium, and writes them as PNG files into docs/screenshots/; the whole
# screen with the stage (main window, logo windows, a page) goes into docs/stage/.
#   scripts/screenshots.sh
# ZEV_SCREENSHOT_FILTER (a GoogleTest filter) takes only some of them: "StageScreenshots.*" the
# stage, "*Screenshots.EveryPage*" the pages. The old pictures of each group taken go first: a
# picture that could not be taken is missing (and the script fails, naming it), never an old
# one in its place. The commit the pictures were taken from goes into docs/screenshots/README.md.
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

# The groups the filter ran: the stage, the pages, or both.
run_stage=0 run_pages=0
case $filter in
  StageScreenshots*) run_stage=1 ;;
  *Screenshots.EveryPage*) run_pages=1 ;;
  *) run_stage=1 run_pages=1 ;;
esac
if [ ! -f "$shots/expected.txt" ]; then
  echo "the screenshot program wrote no list of its pictures (exit code $code); nothing replaced" >&2
  exit 1
fi

# replace_group OUT_DIR PATTERN: every picture of the group that the program was to take (its
# list), as this run took it; the group's old pictures go first.
missing=()
replace_group() {
  local dir=$1 pattern=$2 name names=() bmps=()
  while read -r name; do
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    [[ $name == $pattern ]] && names+=("$name")
  done <"$shots/expected.txt"
  for name in "${names[@]}"; do
    if [ -f "$shots/$name.bmp" ]; then bmps+=("$shots/$name.bmp"); else missing+=("$name"); fi
  done
  mkdir -p "$dir"
  rm -f "$dir"/*.png
  if [ ${#bmps[@]} -gt 0 ]; then python3 "$root/tools/bmp2png/bmp2png.py" "$dir" "${bmps[@]}"; fi
  echo "${#bmps[@]} of ${#names[@]} pictures in $dir"
}
[ $run_pages = 0 ] || replace_group "$out" '[de][en]-*'
[ $run_stage = 0 ] || replace_group "$stage_out" 'stage-*'

# Which program they show: the commit it was built from (and whether the tree differed from it).
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo "unknown")
if [ -n "$(git -C "$root" status --porcelain -- . ':!docs' 2>/dev/null)" ]; then
  commit="$commit, with changes not committed yet"
fi
today=$(date -u +%Y-%m-%d)
readme=$out/README.md
line_of() { if [ -f "$readme" ]; then grep -m1 -- "^$1" "$readme" || true; fi; }
pages_line=$(line_of "- The pages")
stage_line=$(line_of "- The stage")
[ $run_pages = 0 ] || pages_line="- The pages (this folder): taken from the program of commit $commit on $today."
[ $run_stage = 0 ] || stage_line="- The stage (\`docs/stage\`): taken from the program of commit $commit on $today."
{
  echo "# Screenshots of the real setup.exe"
  echo
  echo "Taken by \`scripts/screenshots.sh\` from the real program, never by hand: every page of the wizard in"
  echo "German (\`de-\`) and English (\`en-\`), named after its dialog, and the whole screen with the stage."
  echo
  echo "${pages_line:-- The pages (this folder): not taken yet.}"
  echo "${stage_line:-- The stage (\`docs/stage\`): not taken yet.}"
} >"$readme"

if [ ${#missing[@]} -gt 0 ] || [ $code -ne 0 ]; then
  [ ${#missing[@]} -eq 0 ] || echo "pictures not taken: ${missing[*]}" >&2
  echo "the screenshot program failed (exit code $code)" >&2
  exit 1
fi
