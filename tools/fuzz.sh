#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each one for a given time.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS defaults to 60; TARGET names are those of fuzz/ without the
# "fuzz_" prefix (input_file stored_profile scoring_parameters command_line
# structure_energy page), all of them by default. Each target starts from its
# seed corpus in fuzz/corpus/<target>; what it learns is kept in
# <build dir>/corpus/<target> for the next run, and an input that fails
# (crash, sanitizer report, failed check, time-out, memory limit) is saved
# as <build dir>/findings/<target>/crash-* or similar. The script ends with
# status 1 when any target reports a finding.
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), CC/CXX (default
# clang/clang++), FUZZ_JOBS (build jobs, default 2).
set -eu
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"input_file stored_profile scoring_parameters command_line structure_energy page"}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-2}

mkdir -p "$build"
CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHELIXSIEVE_FUZZ=ON -DHELIXSIEVE_TESTS=OFF -DHELIXSIEVE_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
for target in $targets; do
  cmake --build "$build" -j "$jobs" --target "fuzz_$target"
done

failed=""
summary=""
for target in $targets; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  log="$build/fuzz_$target.log"
  mkdir -p "$corpus" "$findings"
  dictionary=""
  [ -f "fuzz/$target.dict" ] && dictionary="-dict=fuzz/$target.dict"
  # Hand-picked regions with pairs that cannot form make the folding engine
  # warn on the error stream for every such input: keep only libFuzzer's
  # own output and the sanitizer reports, which it writes elsewhere.
  quiet=""
  [ "$target" = input_file ] && quiet="-close_fd_mask=2"
  echo "== fuzz_$target for ${seconds}s"
  status=0
  # Standard output is the tool's own chatter; the targets send it to a sink.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" $dictionary $quiet \
    "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  line="fuzz_$target: ${executions:-?} executions, ${done_line:-no final line}, peak RSS ${peak:-?} MB"
  if [ "$status" -ne 0 ]; then
    line="$line: FINDING (status $status), see $log and $findings"
    failed="$failed $target"
    grep -E 'ERROR|SUMMARY|check failed|Test unit written' "$log" | head -n 20 >&2 || true
  fi
  echo "$line"
  summary="$summary$line
"
done

echo
printf '%s' "$summary"
if [ -n "$failed" ]; then
  echo "fuzz findings in:$failed" >&2
  exit 1
fi
