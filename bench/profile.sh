#!/usr/bin/env bash
# Where the time of one build goes: the N-page benchmark project (default
# 10,000) built once under `perf stat` (time, user and system split), once
# under `strace -c` (the system calls) and once under valgrind's callgrind
# (the program's own work, by function, inclusive).
#
#   bench/profile.sh [PAGES]
#
# Needs perf (linux-perf), strace and valgrind; installs what is missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAGLOOM_BENCH_BUILD:-$root/build/bench}"
work="${PAGLOOM_BENCH_WORK:-$build/work}"
pages="${1:-10000}"

"$root/scripts/setup.sh" profile >&2

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target pagloom pagloom_bench_sites >/dev/null
site="$work/profile-n$pages"
"$build/bench/pagloom_bench_sites" "$site" "$pages" 3 "$root/resources" --no-hugo
project="$site/pagloom"
fresh() { find "$project" -maxdepth 1 \( -name 'page*.html' -o -name index.html \) -delete; sync; }

echo "== perf stat, fresh output"
fresh
perf stat -e task-clock,context-switches,page-faults "$build/pagloom" "$project/site.build.txt" \
    </dev/null 2>&1 >/dev/null | grep -E 'task-clock|context|faults|elapsed|user|sys'

echo "== strace -c, fresh output"
fresh
strace -c -o "$site/strace.txt" "$build/pagloom" "$project/site.build.txt" </dev/null >/dev/null
head -12 "$site/strace.txt"

echo "== strace -c, over the previous output"
strace -c -o "$site/strace-rebuild.txt" "$build/pagloom" "$project/site.build.txt" \
    </dev/null >/dev/null
head -12 "$site/strace-rebuild.txt"

echo "== callgrind: instructions by function, inclusive"
fresh
valgrind --tool=callgrind --callgrind-out-file="$site/callgrind.out" \
    "$build/pagloom" "$project/site.build.txt" </dev/null >/dev/null 2>"$site/callgrind.err"
grep 'refs' "$site/callgrind.err"
callgrind_annotate --inclusive=yes "$site/callgrind.out" 2>/dev/null |
    grep -E '^ *[0-9,]+ +\([ 0-9.]+%\) +([^ ]*/)?(builder|common)/' |
    sed -E 's/\(anonymous namespace\):://; s/^ *([0-9,]+) +\(([ 0-9.]+%)\) +[^:]+:([^(]+)\(.*/\1 \2 \3/' |
    awk '!seen[$3]++' | head -30
