#!/usr/bin/env bash
# The matrix: every system (win95, win98, nt351, nt40, win2k) and every kind of controller of the
# matrix's media (R3 PCI, R3 ISA with SPIDs, R3 PC Card, on Windows NT also without the PC Card
# service's database, R3 USB, the passive KORVO PCI and GSM serial link) through the whole life:
# install, a second controller, -SetProt of controller 1, the configuration with Info on each
# controller, removal of one of two, removal of the last, installation again. Each cell is judged
# from outside (tests/matrix/check.py): the exit code and the log's end, every key and value of
# the registry layout, sc query, the checksum of every installed file, lnkinfo of every shortcut,
# the information page's text, and the difference against the machine before.
#   scripts/matrix.sh [--slice] [--systems S,S] [--kinds K,K] [--jobs N] [--keep] [--doc FILE]
# --slice: every kind once and every system once (what the test command runs). --doc FILE: the
# table with the machine and the time into a Markdown file (docs/matrix.md). --keep keeps the
# machines; otherwise each chain's machine goes when its last cell is judged, and a cell keeps
# only its answer file, command and verdict (a failing one also its log and diff.txt), in
# <build>/matrix/runs/<system>-<kind>/. Builds first unless ZEV_MATRIX_NO_BUILD=1.
# Prints the table; exits 1 when a cell does not work.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
export ZEV_BUILD_DIR=$build
if [ "${ZEV_MATRIX_NO_BUILD:-}" != 1 ]; then
  "$root/scripts/install-deps.sh" >/dev/null
  "$root/scripts/build.sh" >/dev/null
fi
[ -d "$build/matrix/media" ] || { echo "matrix.sh: no media in $build/matrix/media (build first)" >&2; exit 64; }
exec python3 "$root/tests/matrix/matrix.py" --build "$build" "$@"
