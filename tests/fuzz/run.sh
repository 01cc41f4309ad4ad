#!/usr/bin/env bash
# Runs the whole-build fuzzer for as long as asked and prints its figures.
#   tests/fuzz/run.sh [SECONDS [JOBS]]     default: 60 seconds, 1 process
# It builds the "fuzz" preset unless FUZZER names a fuzzer binary; with
# FUZZ_TARGET=faults it runs build_fuzzer_faults, the same over failing disks,
# seeded from tests/fuzz/corpus-faults as well; with FUZZ_TARGET=serve
# serve_fuzzer, the preview server's request handling, seeded from
# tests/fuzz/corpus-serve alone. The corpus grows in
# FUZZ_WORK/corpus (default build/fuzz/work or work-faults), seeded from
# tests/fuzz/corpus and tests/fuzz/regressions (and FUZZ_SEEDS); an input that
# breaks an invariant is kept in FUZZ_WORK/artifacts: copy it into
# tests/fuzz/regressions once its fault is mended.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
jobs="${2:-1}"

target=build_fuzzer
defaultWork="$root/build/fuzz/work"
if [ "${FUZZ_TARGET:-}" = faults ]; then
    target=build_fuzzer_faults
    defaultWork="$root/build/fuzz/work-faults"
    FUZZ_SEEDS="${FUZZ_SEEDS:-$here/corpus-faults}"
fi
seeds=("$here/corpus" "$here/regressions")
dictionary=(-dict="$here/build_fuzzer.dict")
units=builds
if [ "${FUZZ_TARGET:-}" = serve ]; then
    units=requests
    target=serve_fuzzer
    defaultWork="$root/build/fuzz/work-serve"
    seeds=("$here/corpus-serve")
    dictionary=()
fi
fuzzer="${FUZZER:-}"
if [ -z "$fuzzer" ]; then
    "$root/scripts/setup.sh" fuzz
    cmake --preset fuzz -S "$root" >/dev/null
    cmake --build --preset fuzz --target "$target" >/dev/null
    fuzzer="$root/build/fuzz/tests/fuzz/$target"
fi
[ -n "${FUZZ_SEEDS:-}" ] && seeds=("$FUZZ_SEEDS" "${seeds[@]}")
work="$(mkdir -p "${FUZZ_WORK:-$defaultWork}" && cd "${FUZZ_WORK:-$defaultWork}" && pwd)"
mkdir -p "$work/corpus" "$work/artifacts"
# The fuzzer changes into a sandbox folder of its own: every path it is given
# is absolute, and its sandboxes live in a folder removed afterwards.
sandboxes="$(mktemp -d "${TMPDIR:-/tmp}/pagloom-fuzz-run.XXXXXX")"
trap 'rm -rf "$sandboxes"' EXIT
export TMPDIR="$sandboxes"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384
         "${dictionary[@]}" -artifact_prefix="$work/artifacts/"
         -print_final_stats=1)
[ "$jobs" -gt 1 ] && options+=(-fork="$jobs" -ignore_crashes=0)
log="$work/last-run.log"
status=0
"$fuzzer" "${options[@]}" "$work/corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?

# Figures: executions, speed, coverage and corpus size of this run.
# (Several processes, -fork, print no final stats: their last "#N:" line
# counts the builds of all of them.)
executions="$( (grep -o 'stat::number_of_executed_units: [0-9]*' "$log" || true) | awk '{s+=$2} END {print s+0}')"
if [ "$executions" -eq 0 ]; then
    executions="$( (grep -Eo '^#[0-9]+' "$log" || true) | tail -1 | tr -d '#')"
fi
coverage="$( (grep -Eo 'cov: [0-9]+' "$log" || true) | tail -1 | awk '{print $2}')"
crashes="$(find "$work/artifacts" -type f | wc -l)"
corpus="$(find "$work/corpus" -type f | wc -l)"
echo "$(basename "$fuzzer"): ${seconds} s on ${jobs} process(es), ${executions:-0} $units," \
     "$(( ${executions:-0} / (seconds > 0 ? seconds : 1) )) $units/s, coverage ${coverage:-?} edges," \
     "work corpus ${corpus} inputs, ${crashes} failing inputs kept, exit status ${status}"
if [ "$status" -ne 0 ]; then
    tail -60 "$log"
    echo "failing inputs: $work/artifacts" >&2
fi
exit "$status"
