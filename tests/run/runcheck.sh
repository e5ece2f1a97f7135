#!/usr/bin/env bash
# The check of the run command as the README gives it: on one Windows version, the whole life of
# the demo controller with the README's commands (install, change, look, remove), first without a
# display (answered from the medium's answer files), then with one (a private Xvfb, the pages
# walked with the mouse and the keyboard by tests/e2e/walker.exe, by the same answer files), each
# on a machine of its own made fresh as on a fresh clone; and a refused start in both modes. Each
# command's exit code and the lines of its output that the README names are checked.
#   tests/run/runcheck.sh SYSTEM       (nt40, win2k or win98; ZEV_BUILD_DIR: the built tree)
# Its machines live in <build>/runcheck/ (never the user's build/run/), removed when the check passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
system=${1:?SYSTEM}
. "$root/scripts/wine-env.sh"
export ZEV_BUILD_DIR=$build
export ZEV_RUN_DIR=$build/runcheck/$system WINEDEBUG=-all
readme=$root/README.md
walker=$build/tests/e2e/walker.exe
case $system in
  win95|win98) medium=$build/demo-win9x other=$build/demo ;;
  *) medium=$build/demo other=$build/demo-win9x ;;
esac
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The commands are the README's: each must stand there as written (for NT 4.0).
for command in "scripts/run.sh nt40" "scripts/run.sh nt40 --installed" "scripts/run.sh nt40 --look" \
               "scripts/run.sh nt40 --uninstall"; do
  grep -qF -- "$command " "$readme" || fail "the README does not show '$command'"
done

# expect OUTPUT_FILE TEXT: the output holds TEXT (a fixed string, one line or several).
expect() {
  python3 - "$1" "$2" <<'EOF' || fail "$(basename "$1"): no '${2//$'\n'/ / }' in the output"
import sys
sys.exit(0 if sys.argv[2] in open(sys.argv[1], encoding="utf-8", errors="replace").read() else 1)
EOF
}
expect_code() {  # expect_code NAME WANTED GOT
  [ "$2" = "$3" ] || fail "$1: exit code $3, the README says $2"
}

# run NAME [ARGS...]: scripts/run.sh SYSTEM ARGS, without a display; output in $work/NAME.
run() {
  local name=$1
  shift
  set +e
  (unset DISPLAY; "$root/scripts/run.sh" "$system" "$@") >"$work/$name" 2>&1
  code=$?
  set -e
  echo "  scripts/run.sh $system $* -> $code"
}

# walk NAME ANSWER_FILE [ARGS...]: scripts/run.sh SYSTEM ARGS on the private display, its pages
# walked by the walker; output in $work/NAME, the walker's in $work/NAME.walk.
walk() {
  local name=$1 answers=$2
  shift 2
  rm -f "$work/$name"
  "$root/scripts/run.sh" "$system" "$@" >"$work/$name" 2>&1 &
  local run_pid=$!
  # The walker comes once the machine is up and the setup is about to start.
  for _ in $(seq 1 600); do
    grep -q 'setup.exe ' "$work/$name" 2>/dev/null && break
    kill -0 $run_pid 2>/dev/null || break
    sleep 0.1
  done
  set +e
  WINEPREFIX=$ZEV_RUN_DIR/$system WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d" \
    wine_fixed wine "$walker" "$(WINEPREFIX=$ZEV_RUN_DIR/$system winepath -w "$medium")" \
    "$(WINEPREFIX=$ZEV_RUN_DIR/$system winepath -w "$answers")" 120 </dev/null >"$work/$name.walk" 2>&1
  local walked=$?
  wait $run_pid
  code=$?
  set -e
  echo "  scripts/run.sh $system $* (walked by $(basename "$answers")) -> $code"
  [ $walked = 0 ] || fail "$name: the walker ended with $walked: $(tail -3 "$work/$name.walk" | tr '\n' ' ')"
}

# The outcome of each job, whatever the mode: what the README says the machine holds afterwards.
after_install() {
  expect "$work/$1" "controller 1: protocol DSS1"
  expect "$work/$1" "C:\\ZEV\\ISDN\\setup.exe"
}
after_change() {
  expect "$work/$1" "controller 1: protocol 1TR6"
  expect "$work/$1" "Registry keys changed, with the values that changed:"
}
after_look() {
  expect "$work/$1" "controller 1: protocol 1TR6"
  expect "$work/$1" $'Files made:\n  none\n\nFiles removed:\n  none\n\nFiles changed:\n  none'
  expect "$work/$1" $'Registry keys changed, with the values that changed:\n  none'
}
after_removal() {
  expect "$work/$1" $'Installed now:\n  no controller'
  expect "$work/$1" "Files removed:"
  expect "$work/$1" "C:\\ZEV\\ISDN\\setup.exe"
}

case $system in
  win95|win98) install_code=4 ;;
  *) install_code=0 ;;
esac

echo "Without a display ($system):"
rm -rf "$ZEV_RUN_DIR"
run install
expect_code install $install_code $code
after_install install
expect "$work/install" "Pages passed:"
run change --installed
expect_code change 4 $code
after_change change
run look --look
expect_code look 0 $code
after_look look
run removal --uninstall
expect_code removal 0 $code
after_removal removal
run removed-again --installed
expect_code "--installed without an installation" 64 $code
expect "$work/removed-again" "no controller software is installed"
run refused --medium "$other"
expect_code refused 2 $code
expect "$work/refused" "setup.exe refused to start: "

echo "With a display ($system):"
for display in $(seq 190 289); do
  [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  kill -0 "$xvfb_pid" 2>/dev/null && break
  xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "no X screen could be started"; exit 1; }
export DISPLAY=":$display"
rm -rf "$ZEV_RUN_DIR"
walk install "$medium/unattended.ini"
expect_code install 0 $code
after_install install
walk change "$medium/unattended-setprot.ini" --installed
expect_code change 0 $code
after_change change
walk look "$medium/unattended-look.ini" --look
expect_code look 0 $code
after_look look
walk removal "$medium/unattended-delete.ini" --uninstall
expect_code removal 0 $code
after_removal removal
walk refused "$other/unattended.ini" --medium "$other"
expect_code refused 255 $code
expect "$work/refused" "setup.exe refused to start: "

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed; the outputs:"
  for f in "$work"/*; do echo "==== $(basename "$f")"; cat "$f"; done
  exit 1
fi
echo "the life of the demo controller on $system holds in both modes"
# The machines of a check that passed are of no more use (a failed one keeps them to look at).
rm -rf "$ZEV_RUN_DIR"
