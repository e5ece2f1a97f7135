#!/usr/bin/env bash
# The real program against its peers, whole processes under the same Wine, in one alternating run:
#   - the unattended installation (setup.exe -Answer) of three media: the demo medium; the demo
#     medium with a payload of one 40,000,000-byte file and 100 files of 20,000 bytes; the demo
#     medium with 1000 files of 20,000 bytes,
#   - against a plain CopyFile loop over the same files to the same targets (zevbench copy) and
#     an NSIS installer of the same files (makensis, Target amd64-unicode, no compression, run
#     silent with /S),
#   - and the time until the first page is shown (setup.exe on an Xvfb screen, against the NSIS
#     installer of the demo's files with its MUI2 welcome page).
# Each run gets a fresh copy of one prepared Wine prefix (Windows NT 4.0 for setup.exe), its own
# wineserver and Wine's desktop process already running (zevbench hold); only the command itself
# is timed. Each round runs every command once, in turn; one round first is not counted. Prints
# each figure's minimum, median and maximum, and the ratios of the pairs of one round.
#   scripts/bench.sh [rounds]        (default 7)
# Environment: ZEV_BUILD_DIR (default build), BENCH_ONLY (a space-separated subset of: demo big
# small firstpage), BENCH_KEEP=1 keeps the work folder (the times in times.tsv), BENCH_NO_BUILD=1
# measures the build folder as it stands (the build of another commit, with bench/zevbench.exe).
# Installs Debian's nsis when it is missing (root), as scripts/install-deps.sh bench does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-env.sh"
build=${ZEV_BUILD_DIR:-$root/build}
rounds=${1:-7}
only=${BENCH_ONLY:-demo big small firstpage}
wants() { [[ " $only " == *" $1 "* ]]; }

"$root/scripts/install-deps.sh" bench
[ "${BENCH_NO_BUILD:-0}" = 1 ] || ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

work=$build/bench-work
rm -rf "$work"
mkdir -p "$work/media" "$work/peers"
xvfb_pid="" hold_pid=""
stop_prefix() {
  WINEPREFIX=$work/run wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$work/run wineserver -w </dev/null >/dev/null 2>&1 || true
}
cleanup() {
  stop_prefix
  "$root/scripts/wineprefix.sh" down "$work/base" >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# ---- the media: the demo medium, and the demo medium with a payload in the install directory
make_medium() {  # make_medium NAME COUNT SIZE [LARGE]
  local dir=$work/media/$1 count=$2 size=$3 large=${4:-0}
  cp -a "$build/demo" "$dir"
  [ "$count" = 0 ] && [ "$large" = 0 ] && return
  sed -i 's/^Sections=\(.*\)$/Sections=\1,Payload/' "$dir/setup.ini"
  printf '\n[Payload]\n' >>"$dir/setup.ini"
  if [ "$large" != 0 ]; then
    head -c "$large" /dev/urandom >"$dir/large.bin"
    echo "large.bin=large.bin,1,0,0,0,0,0," >>"$dir/setup.ini"
  fi
  head -c $((count * size)) /dev/urandom >"$work/bytes"
  for i in $(seq -w 1 "$count"); do
    dd if="$work/bytes" of="$dir/p$i.dat" bs="$size" skip=$((10#$i - 1)) count=1 status=none
    echo "p$i.dat=p$i.dat,1,0,0,0,0,0," >>"$dir/setup.ini"
  done
  rm -f "$work/bytes"
}
media=()   # the media of the timed installations
if wants demo || wants firstpage; then make_medium demo 0 0; fi
wants demo && media+=(demo)
wants big && { make_medium big 100 20000 40000000; media+=(big); }
wants small && { make_medium small 1000 20000; media+=(small); }

# ---- what setup.exe copies, as "source|target" lines (the copy list's sections: the drivers
# folder, the system folder, the Windows folder; any other section the install directory of the
# answer file), and the NSIS installer of the same files
copy_list() {  # copy_list MEDIUM > list
  python3 - "$1" 'C:\ZEV\ISDN' <<'EOF'
import configparser, sys
medium, install = sys.argv[1], sys.argv[2]
ini = configparser.RawConfigParser(strict=False, delimiters=("=",), comment_prefixes=(";",))
ini.optionxform = str
ini.read(medium + "/setup.ini", encoding="latin-1")
folders = {"drv": r"C:\windows\system32\drivers", "winsys32": r"C:\windows\system32",
           "winsys": r"C:\windows\system", "win": r"C:\windows"}
medium_win = "Z:" + medium.replace("/", "\\")
for section in ini.get("Setup", "Sections").split(","):
    section = section.strip()
    folder = folders.get(section.lower(), install)
    for source, value in ini.items(section):
        target = value.split(",")[0].strip() or source
        print(f"{medium_win}\\{source}|{folder}\\{target}")
EOF
}
make_peer() {  # make_peer MEDIUM: the NSIS installer of the medium's copy list
  local name=$1 nsi=$work/peers/$1.nsi
  {
    echo 'Target amd64-unicode'
    echo 'SetCompress off'
    echo "Name \"ZEV bench peer ($name)\""
    echo "OutFile \"$work/peers/$name.exe\""
    echo 'InstallDir "C:\ZEV\ISDN"'
    echo 'RequestExecutionLevel admin'
    echo '!include "MUI2.nsh"'
    echo '!insertmacro MUI_PAGE_WELCOME'
    echo '!insertmacro MUI_PAGE_DIRECTORY'
    echo '!insertmacro MUI_PAGE_INSTFILES'
    echo '!insertmacro MUI_LANGUAGE "English"'
    echo 'Section'
    local folder="" source target
    while IFS='|' read -r source target; do
      if [ "${target%\\*}" != "$folder" ]; then
        folder=${target%\\*}
        echo "  SetOutPath \"$folder\""
      fi
      source=${source#Z:}
      echo "  File \"/oname=${target##*\\}\" \"${source//\\//}\""
    done <"$work/peers/$name.list"
    echo 'SectionEnd'
  } >"$nsi"
  makensis -V1 "$nsi" >/dev/null
}
for m in $(ls "$work/media"); do
  copy_list "$work/media/$m" >"$work/peers/$m.list"
  make_peer "$m"
done

# ---- the prefix every run starts from: booted, setup.exe as Windows NT 4.0, its server stopped
"$root/scripts/wineprefix.sh" up "$work/base" >/dev/null
WINEPREFIX=$work/base WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" \
  wine_fixed wine reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d nt40 /f </dev/null >/dev/null 2>&1
"$root/scripts/wineprefix.sh" down "$work/base" >/dev/null
WINEPREFIX=$work/base wineserver -w </dev/null >/dev/null 2>&1 || true

export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
bench_exe=$build/bench/zevbench.exe
# A fresh prefix with its server and the desktop process running.
start_prefix() {
  stop_prefix
  rm -rf "$work/run"
  cp -a "$work/base" "$work/run"
  export WINEPREFIX=$work/run
  wineserver -p </dev/null >/dev/null 2>&1
  wine_fixed wine cmd /c exit </dev/null >/dev/null 2>&1
  rm -f "$work/hold.out"
  wine_fixed wine "$bench_exe" hold </dev/null >"$work/hold.out" 2>&1 &
  for _ in $(seq 1 200); do grep -q ready "$work/hold.out" 2>/dev/null && return; sleep 0.05; done
  echo "bench: the desktop did not start" >&2
  exit 1
}
times=$work/times.tsv
: >"$times"
record() { printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$times"; }

# One timed unattended run: KIND MEDIUM ROUND
timed_run() {
  local kind=$1 m=$2 round=$3 dir=$work/media/$2 code=0 start end
  start_prefix
  start=$EPOCHREALTIME
  case $kind in
    setup) (cd "$dir" && wine_fixed wine setup.exe -Answer "$(winpath "$dir")\\unattended.ini" </dev/null >/dev/null 2>&1) || code=$? ;;
    copy) wine_fixed wine "$bench_exe" copy "$(winpath "$work/peers/$m.list")" </dev/null >/dev/null 2>&1 || code=$? ;;
    nsis) wine_fixed wine "$work/peers/$m.exe" /S </dev/null >/dev/null 2>&1 || code=$? ;;
  esac
  end=$EPOCHREALTIME
  local last=${m}
  last=$(tail -1 "$work/peers/$m.list" | cut -d'|' -f2 | sed 's/^C://; s/\\/\//g')
  if [ "$code" != 0 ] || [ ! -f "$WINEPREFIX/drive_c$last" ]; then
    echo "bench: $kind $m ended with $code${last:+, $last is $( [ -f "$WINEPREFIX/drive_c$last" ] && echo there || echo missing)}" >&2
    [ "$kind" = setup ] && [ -f "$WINEPREFIX/drive_c/windows/zev.log" ] && tail -20 "$WINEPREFIX/drive_c/windows/zev.log" >&2
    exit 1
  fi
  [ "$round" -gt 0 ] && record "$kind" "$m" "$round" "$(echo "($end - $start) * 1000" | bc)" "$code"
  return 0
}

# One first page: KIND ROUND (on the Xvfb screen)
first_page() {
  local kind=$1 round=$2 ms program
  start_prefix
  case $kind in
    setup) program="$(winpath "$work/media/demo")\\setup.exe" ;;
    nsis) program=$(winpath "$work/peers/demo.exe") ;;
  esac
  ms=$(wine_fixed wine "$bench_exe" firstpage "$program" </dev/null 2>"$work/firstpage.err") || {
    echo "bench: first page of $kind: $(cat "$work/firstpage.err")" >&2
    exit 1
  }
  [ "$round" -gt 0 ] && record "firstpage-$kind" demo "$round" "${ms//$'\r'/}" 0
  return 0
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 0 "$rounds"); do
  for m in "${media[@]}"; do
    for kind in setup copy nsis; do timed_run "$kind" "$m" "$round"; done
  done
  echo "round $round of $rounds done" >&2
done
if wants firstpage; then
  for display in $(seq 80 179); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    kill -0 "$xvfb_pid" 2>/dev/null && break
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || { echo "bench: no Xvfb screen" >&2; exit 1; }
  export DISPLAY=":$display"
  for round in $(seq 0 "$rounds"); do
    first_page setup "$round"
    first_page nsis "$round"
  done
  unset DISPLAY
fi
stop_prefix
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr)," \
  "$(wine --version 2>/dev/null), makensis $(makensis -VERSION 2>/dev/null)"
echo "load average (1, 5, 15 min): $load_before before, $load_after after"
echo "$rounds rounds (one more first, not counted); whole processes, milliseconds"
python3 - "$times" <<'EOF'
import statistics, sys
from collections import defaultdict
runs = defaultdict(dict)
for line in open(sys.argv[1]):
    kind, medium, rnd, ms, _ = line.split("\t")
    runs[(kind, medium)][int(rnd)] = float(ms)
def row(name, values):
    v = sorted(values)
    print(f"  {name:<44} {v[0]:9.1f} {statistics.median(v):9.1f} {v[-1]:9.1f}")
def ratios(a, b):
    return [runs[a][r] / runs[b][r] for r in runs[a] if r in runs[b]]
names = {"demo": "the demo medium (20 files)",
         "big": "demo + 1 x 40,000,000 + 100 x 20,000 bytes",
         "small": "demo + 1000 x 20,000 bytes"}
print(f"  {'':<44} {'min':>9} {'median':>9} {'max':>9}")
for medium in ("demo", "big", "small"):
    if ("setup", medium) not in runs: continue
    print(names[medium])
    row("setup.exe -Answer", runs[("setup", medium)].values())
    row("plain CopyFile loop", runs[("copy", medium)].values())
    row("NSIS installer /S", runs[("nsis", medium)].values())
    r1 = ratios(("setup", medium), ("copy", medium))
    r2 = ratios(("setup", medium), ("nsis", medium))
    v = sorted(r1); print(f"  {'ratio setup / plain copy (pairs)':<44} {v[0]:9.2f} {statistics.median(v):9.2f} {v[-1]:9.2f}")
    v = sorted(r2); print(f"  {'ratio setup / NSIS (pairs)':<44} {v[0]:9.2f} {statistics.median(v):9.2f} {v[-1]:9.2f}")
# The payload's own share: the time a medium takes beyond the demo medium in the same round
# (setup.exe's installation without the payload is the same work as the demo's).
def share(kind, medium):
    return {r: runs[(kind, medium)][r] - runs[(kind, "demo")][r]
            for r in runs[(kind, medium)] if r in runs.get((kind, "demo"), {})}
for medium in ("big", "small"):
    if ("setup", medium) not in runs or ("setup", "demo") not in runs: continue
    print(f"the payload's share of {names[medium]} (beyond the demo medium, same round)")
    s, c, n = share("setup", medium), share("copy", medium), share("nsis", medium)
    row("setup.exe -Answer", s.values())
    row("plain CopyFile loop", c.values())
    row("NSIS installer /S", n.values())
    v = sorted(s[r] / c[r] for r in s if r in c and c[r] > 0)
    if v: print(f"  {'ratio setup / plain copy (pairs)':<44} {v[0]:9.2f} {statistics.median(v):9.2f} {v[-1]:9.2f}")
    v = sorted(s[r] / n[r] for r in s if r in n and n[r] > 0)
    if v: print(f"  {'ratio setup / NSIS (pairs)':<44} {v[0]:9.2f} {statistics.median(v):9.2f} {v[-1]:9.2f}")
if ("firstpage-setup", "demo") in runs:
    print("first page shown (from the process start, on Xvfb)")
    row("setup.exe: the welcome page", runs[("firstpage-setup", "demo")].values())
    row("NSIS MUI2: the welcome page", runs[("firstpage-nsis", "demo")].values())
    v = sorted(ratios(("firstpage-setup", "demo"), ("firstpage-nsis", "demo")))
    print(f"  {'ratio setup / NSIS (pairs)':<44} {v[0]:9.2f} {statistics.median(v):9.2f} {v[-1]:9.2f}")
EOF
