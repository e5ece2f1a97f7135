#!/usr/bin/env bash
# Builds setup.exe and runs it in a Wine machine of the demo, one per Windows version, kept
# between runs: the first run installs the demo controller, later runs change it, look at it and
# remove it.
#   scripts/run.sh [SYSTEM] [OPTIONS] [setup.exe switches...]
# SYSTEM: win95, win98, nt351, nt40 or win2k (default win2k): the version that Wine reports to
# the program, and the machine build/run/SYSTEM/ (ZEV_RUN_DIR names another folder for the
# machines). OPTIONS:
#   --installed     run the setup of the install directory (it changes the installed
#                   controller's configuration), not the medium's
#   --look          run the setup of the install directory with -SetProt, which writes only
#                   what a page changes: a look at the installed controller through its pages
#   --uninstall     run the registered uninstall command (setup.exe -Delete in the install directory)
#   --fresh         start from a new machine (the old one is removed)
#   --medium FOLDER the setup of another medium folder (default: the demo medium of the system)
#   --lang LANG     deutsch or english: the language of Windows (the setup takes it unless the
#                   medium's setup.ini names one); default: the language of this shell's locale
#   --vnc           the wizard on an X screen of its own (1024x768), shown to a VNC viewer: x11vnc
#                   listens on this machine only, on port 5900 or the next free one (from
#                   another machine: ssh -L 5900:localhost:5900 THIS-MACHINE, then a viewer on
#                   localhost:5900)
#   --answer FILE   without a display: the answer file to walk (default: by the job, below)
#   --shots FOLDER  without a display: a picture of each page passed, as PNG, into FOLDER
# With a DISPLAY the wizard shows its pages there and waits for its user. Without one the walk is
# answered from the demo medium's answer files: unattended.ini (the installation),
# unattended-setprot.ini (--installed or -SetProt: the protocol becomes 1TR6),
# unattended-look.ini (--look: every page as it stands), unattended-delete.ini (-Delete,
# --uninstall).
# Either way the script then prints the boxes, what changed on the machine (files, registry keys,
# services) and the controllers installed, and ends with setup's exit code (255 when it refused to
# start, with the box's text; 64 when this script refused).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
. "$root/scripts/wine-env.sh"

usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; }
refuse() { echo "run.sh: $*" >&2; exit 64; }

version=win2k
case "${1:-}" in
  win95|win98|nt351|nt40|win2k) version=$1; shift ;;
esac
job=medium fresh=0 lang="" answer="" shots="" medium="" vnc=0
while [ $# -gt 0 ]; do
  case "$1" in
    --installed) job=installed ;;
    --look) job=look ;;
    --uninstall) job=uninstall ;;
    --fresh) fresh=1 ;;
    --vnc) vnc=1 ;;
    --medium) medium=${2:-}; [ -d "$medium" ] || refuse "--medium needs a medium folder"; medium=$(realpath "$medium"); shift ;;
    --lang) lang=${2:-}; shift ;;
    --answer) answer=${2:-} ; [ -n "$answer" ] || refuse "--answer needs a file"; shift ;;
    --shots) shots=${2:-}; [ -n "$shots" ] || refuse "--shots needs a folder"; shift ;;
    -h|--help) usage; exit 0 ;;
    --*) refuse "unknown option $1 (scripts/run.sh --help)" ;;
    *) break ;;
  esac
  shift
done
switches=("$@")
case "$lang" in
  "") ;;
  deutsch|german|de) export LC_ALL=de_DE.UTF-8 ;;
  english|en) export LC_ALL=en_US.UTF-8 ;;
  *) refuse "--lang takes deutsch or english" ;;
esac
interactive=0
[ -n "${DISPLAY:-}" ] || [ $vnc = 1 ] && interactive=1
if [ $interactive = 1 ] && { [ -n "$shots" ] || [ -n "$answer" ]; }; then
  refuse "--shots and --answer are for the run without a display (unset DISPLAY); with one the pages are yours"
fi
has_switch() { local s; for s in "${switches[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }
# The setup runs in its own directory: names given here are made full first.
[ -n "$answer" ] && { [ -f "$answer" ] || refuse "no answer file $answer"; answer=$(realpath "$answer"); }
[ -n "$shots" ] && shots=$(realpath -m "$shots")

# (The check of this script in the test command runs it on the tree the test command built.)
if [ -z "${ZEV_RUN_NO_BUILD:-}" ]; then
  "$root/scripts/install-deps.sh"
  ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
fi

# The medium of the system: Windows 95 and 98 get the one built for them.
if [ -z "$medium" ]; then
  case $version in
    win95|win98) medium=$build/demo-win9x ;;
    *) medium=$build/demo ;;
  esac
fi

prefix=${ZEV_RUN_DIR:-$build/run}/$version
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
xvfb_pid="" vnc_pid=""
work=$(mktemp -d)
cleanup() {
  "$root/scripts/wineprefix.sh" down "$prefix" >/dev/null 2>&1 || true
  [ -n "$vnc_pid" ] && kill "$vnc_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private X screen: for --vnc, and without a display for what needs one all the same: the
# pictures of the pages, and the Program Manager of Windows NT 3.51, which Wine answers only
# with an X display.
if [ $vnc = 1 ] || { [ $interactive = 0 ] && { [ -n "$shots" ] || [ "$version" = nt351 ]; }; }; then
  # The first display number that nobody holds (another program may take one at the same
  # moment: then the server ends at once, and the next number is tried).
  for display in $(seq 90 189); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    kill -0 "$xvfb_pid" 2>/dev/null && break
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || refuse "no private X screen could be started"
  export DISPLAY=":$display"
fi
if [ $vnc = 1 ]; then
  x11vnc -display "$DISPLAY" -localhost -nopw -forever -shared -autoport 5900 >"$work/vnc.log" 2>&1 &
  vnc_pid=$!
  for _ in $(seq 1 50); do grep -q '^PORT=' "$work/vnc.log" && break; sleep 0.1; done
  port=$(sed -n 's/^PORT=//p' "$work/vnc.log")
  [ -n "$port" ] || refuse "x11vnc did not start (scripts/install-deps.sh installs it): $(tail -1 "$work/vnc.log")"
  echo "The wizard is on a VNC screen: a viewer on localhost:$port (from another machine: ssh -L $port:localhost:$port $(hostname), then localhost:$port)"
fi

# The machine: made on the first run (or with --fresh), kept afterwards.
[ $fresh = 1 ] && rm -rf "$prefix"
"$root/scripts/wineprefix.sh" keep "$prefix" | sed 's/^/  /'
wine_fixed wine reg add 'HKCU\Software\Wine\AppDefaults\setup.exe' /v Version /d "$version" /f </dev/null >/dev/null 2>&1
case $version in
  win95|win98) "$root/scripts/win9x-hardware.sh" "$medium" | sed 's/^/  /' ;;
esac

# The registry keys the product writes, and the file list of drive C:.
cat >"$work/query.bat" <<'EOF'
@echo off
reg query "HKLM\SOFTWARE\ZEV" /s
reg query "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" /s
reg query "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" /s
reg query "HKLM\SYSTEM\CurrentControlSet\Services" /s
reg query "HKLM\SYSTEM\CurrentControlSet\Control\ServiceGroupOrder" /s
reg query "HKLM\SYSTEM\CurrentControlSet\Control\Session Manager"
reg query "HKLM\Enum" /s
EOF
snapshot() {  # snapshot FOLDER
  mkdir -p "$1"
  wine_fixed wine cmd /c "$(winepath -w "$work/query.bat")" </dev/null >"$1/registry.txt" 2>/dev/null || true
  python3 "$root/scripts/runreport.py" files "$prefix" >"$1/files.txt"
}
reg_value() {  # reg_value KEY VALUE: the data of a text value of the last snapshot, or ""
  python3 - "$work/before/registry.txt" "$1" "$2" <<'EOF'
import re, sys
key, name, current = sys.argv[2].lower(), sys.argv[3], None
for line in open(sys.argv[1], encoding="latin-1").read().replace("\r", "").split("\n"):
    if line.startswith("HKEY_LOCAL_MACHINE\\"):
        current = line[len("HKEY_LOCAL_MACHINE\\"):].lower()
    m = re.match(r"^    (.*?)    REG_(?:EXPAND_)?SZ    (.*)$", line)
    if m and current == key and m.group(1) == name:
        print(m.group(2)); break
EOF
}
snapshot "$work/before"

# Which program: the medium's setup, the installed one, or the registered uninstall command.
case $job in
  medium)
    program=$medium/setup.exe ;;
  installed|look|uninstall)
    command=$(reg_value 'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZEV ISDN' UninstallString)
    [ -n "$command" ] || refuse "no controller software is installed in $prefix (install it first: scripts/run.sh $version)"
    # The program's path is quoted (it may hold blanks); an older installation wrote it bare.
    if [ "${command:0:1}" = '"' ]; then
      exe=${command#\"}
      exe=${exe%%\"*}
      arguments=${command#"\"$exe\""}
    else
      exe=${command%%.exe*}.exe
      arguments=${command#"$exe"}
    fi
    program=$(winepath -u "$exe" 2>/dev/null)
    [ -f "$program" ] || refuse "the registered setup $exe is not there"
    if [ $job = uninstall ]; then
      read -r -a registered <<<"$arguments"
      switches=("${registered[@]}" "${switches[@]}")
    fi
    [ $job = look ] && ! has_switch -SetProt && switches=(-SetProt "${switches[@]}")
    ;;
esac

if [ $interactive = 1 ]; then
  has_switch -Log || switches+=(-Log)
else
  if [ -z "$answer" ]; then
    if has_switch -Delete; then answer=$medium/unattended-delete.ini
    elif [ $job = look ]; then answer=$medium/unattended-look.ini
    elif has_switch -SetProt || [ $job = installed ]; then answer=$medium/unattended-setprot.ini
    else answer=$medium/unattended.ini
    fi
  fi
  switches+=(-Answer "$(winepath -w "$answer")")
  if [ -n "$shots" ]; then
    switches+=(-Shots 'C:\shots')
    rm -rf "$prefix/drive_c/shots"
  fi
fi

echo "$(winepath -w "$program") ${switches[*]}"
echo "  Windows version $version, machine $prefix, ${LC_ALL:+locale $LC_ALL, }$([ $interactive = 1 ] && echo "display $DISPLAY" || echo "no display: unattended")"
rm -f "$prefix/drive_c/windows/zev.log"
started=$(date +%s.%N)
set +e
# In its own directory (which a removal may take away: this shell stays where it is).
(cd "$(dirname "$program")" && wine_fixed wine "$program" "${switches[@]}" </dev/null)
code=$?
set -e
ended=$(date +%s.%N)

# The clean-up program that the setup started goes on after it (it waits for the setup to end):
# what it deletes belongs to this run.
python3 "$root/scripts/runreport.py" wait "$prefix" clear.dex 70
snapshot "$work/after"

if [ $interactive = 1 ]; then
  case $code in
    0) meaning="done" ;;
    255) meaning="refused at start-up" ;;
    *) meaning="?" ;;
  esac
else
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
    9) meaning="the run did not finish; its changes were undone" ;;
    10) meaning="the run did not finish; not all its changes could be undone (see the log)" ;;
    *) meaning="?" ;;
  esac
fi
printf 'setup.exe ended with exit code %s (%s) after %.1f s\n' "$code" "$meaning" "$(echo "$ended - $started" | bc)"
log=$prefix/drive_c/windows/zev.log
if [ "$meaning" = "refused at start-up" ] && [ -f "$log" ]; then
  why=$(python3 "$root/scripts/runreport.py" refusal "$log")
  [ -n "$why" ] && echo "setup.exe refused to start: $why"
fi
echo
[ -f "$log" ] && python3 "$root/scripts/runreport.py" log "$log"
python3 "$root/scripts/runreport.py" changes "$work/before" "$work/after"
python3 "$root/scripts/runreport.py" installed "$work/after"
[ -f "$log" ] && echo "Debug log of this run: $log"

if [ -n "$shots" ]; then
  mkdir -p "$shots"
  pictures=("$prefix/drive_c/shots"/*.bmp)
  if [ -f "${pictures[0]}" ]; then
    python3 "$root/tools/bmp2png/bmp2png.py" "$shots" "${pictures[@]}"
    echo "Pictures of the pages passed:"
    for bmp in "${pictures[@]}"; do echo "  $shots/$(basename "$bmp" .bmp).png"; done
  else
    echo "no pictures were taken (see the log)" >&2
  fi
fi
# The exit code of setup.exe, for scripts that act on it.
exit "$code"
