#!/usr/bin/env bash
# Runs the fuzz targets (tests/fuzz) for a given time each and reports what they did.
#   scripts/fuzz.sh [-t seconds] [-j parallel] [--coverage] [target...]
# -t: seconds per target (default 60); -j: targets run at the same time (default 1);
# --coverage: afterwards, the source lines that each target's corpus reaches (llvm-cov);
# targets: names such as strtable or fuzz_strtable (default: all).
# Each target starts from its seeds (tests/fuzz/corpus/<name>) and from what its earlier runs of
# this script found (build-fuzz/fuzz/long/<name>). A finding (crash, leak, time-out, memory)
# lands in build-fuzz/fuzz/findings/<name>/; the script then ends with exit code 1.
# The report is printed and kept in build-fuzz/fuzz-report.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=60
parallel=1
coverage=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -t) seconds=$2; shift 2 ;;
    -j) parallel=$2; shift 2 ;;
    --coverage) coverage=1; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("${1#fuzz_}"); shift ;;
  esac
done

"$root/scripts/install-deps.sh"
export CC=clang-14 CXX=clang++-14
cmake -S "$root/tests/native" -B "$build" -DZEV_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

# One target's run; its libFuzzer output goes to <name>.log in the run folder.
run_target() {
  local name=$1 runs=$build/fuzz/long
  mkdir -p "$runs/$name" "$build/fuzz/findings/$name"
  UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/$name/" \
    "$runs/$name" "$root/tests/fuzz/corpus/$name" >"$runs/$name.log" 2>&1 || true
}
export -f run_target
export build seconds root
echo "fuzzing ${#targets[@]} targets, ${seconds} s each, $parallel at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'

# Per target: executions, speed, edges and features reached, corpus size, findings.
report=$build/fuzz-report.md
findings_total=0
{
  echo "Fuzzing on $(date -u '+%Y-%m-%d %H:%M UTC'), ${seconds} s per target, $parallel at a time ($(nproc) CPUs)."
  echo
  echo "| target | executions | per second | edges (cov) | features (ft) | corpus | findings |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  for name in "${targets[@]}"; do
    log=$build/fuzz/long/$name.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    corpus=$(find "$build/fuzz/long/$name" "$root/tests/fuzz/corpus/$name" -type f | wc -l)
    found=$(find "$build/fuzz/findings/$name" -type f | wc -l)
    findings_total=$((findings_total + found))
    echo "| $name | ${execs:-?} | ${rate:-?} | ${cov:-?} | ${ft:-?} | $corpus | $found |"
  done
} >"$report"

if [ "$coverage" = 1 ]; then
  # The corpora replayed once by a build that counts source lines.
  cov_build=$build-coverage
  cmake -S "$root/tests/native" -B "$cov_build" -DZEV_FUZZ=ON -DZEV_FUZZ_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build "$cov_build" -j"$(nproc)" >/dev/null
  rm -rf "$cov_build/profiles" && mkdir -p "$cov_build/profiles"
  objects=()
  for name in "${targets[@]}"; do
    LLVM_PROFILE_FILE="$cov_build/profiles/$name.profraw" "$cov_build/fuzz/fuzz_$name" -runs=0 \
      "$build/fuzz/long/$name" "$root/tests/fuzz/corpus/$name" >/dev/null 2>&1 || true
    objects+=(-object "$cov_build/fuzz/fuzz_$name")
  done
  llvm-profdata-14 merge -sparse "$cov_build"/profiles/*.profraw -o "$cov_build/fuzz.profdata"
  {
    echo
    echo "Source coverage of the readers by all corpora together (llvm-cov):"
    echo
    echo '```'
    llvm-cov-14 report "${objects[@]:1}" -instr-profile="$cov_build/fuzz.profdata" \
      -ignore-filename-regex='(tests/|googletest|/usr/)' | sed "s|$root/||"
    echo '```'
  } >>"$report"
fi

cat "$report"
if [ "$findings_total" -gt 0 ]; then
  echo "findings: $findings_total (in $build/fuzz/findings)" >&2
  exit 1
fi
