#!/usr/bin/env bash
# Every kill point: the demo installation, a configuration change and a removal on Windows NT
# 4.0 and Windows 98, each ended by the journal's test seam right after each of its changes, and
# setup started again, which must leave the machine as it was before the run (a registry export
# and a file list of drive C:). The test command runs the same tests for every fifth change.
#   scripts/kill-points.sh [ctest regex]     (default: all six; for instance KillPoints.Nt40Removal)
# Prints each run's number of changes and the time its points took. Builds first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
ZEV_BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null
cd "$build"
started=$(date +%s)
set +e
ZEV_KILL_POINTS_STEP=1 ctest -R "${1:-^KillPoints\.}" -j"$(nproc)" --timeout 7200 --output-on-failure \
  --resource-spec-file "$root/tests/display-resources.json" | grep -v '^$'
status=${PIPESTATUS[0]}
set -e
echo
grep -a 'kill points of' Testing/Temporary/LastTest.log || true
echo "all kill points in $(( $(date +%s) - started )) s (the six runs side by side)"
exit "$status"
