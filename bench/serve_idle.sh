#!/usr/bin/env bash
# What the live preview costs while nothing changes: the CPU that `serve`
# takes, idle, on the benchmark's project of N pages (bench/make_bench_sites.cpp,
# 3 screenshots a page: 6 pictures a page in img), watching by notifications
# and by polling, and how long a change takes to be rebuilt.
#
#   bench/serve_idle.sh [--pages 10000] [--seconds 60]
#
# For each way of watching it starts `pagloom SCRIPT` with the command 4,
# waits for its "Serving" line and lets one client hold the open pages'
# events; then it reads the process's user and system time from
# /proc/PID/stat before and after SECONDS of idle watching, and prints them
# as a share of one core. Then it changes a template and times the run
# until the rebuild's completion message is printed, which includes the
# build itself.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAGLOOM_BENCH_BUILD:-$root/build/bench}"
work="${PAGLOOM_BENCH_WORK:-$build/work}"
pages=10000
seconds=60
while [ $# -gt 0 ]; do
    case "$1" in
        --pages) pages="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        *) echo "usage: bench/serve_idle.sh [--pages N] [--seconds S]" >&2; exit 2 ;;
    esac
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target pagloom pagloom_bench_sites >/dev/null
site="$work/serve$pages"
mkdir -p "$work"
"$build/bench/pagloom_bench_sites" "$site" "$pages" 3 "$root/resources" --no-hugo
project="$site/pagloom"
ticks=$(getconf CLK_TCK)

# utime + stime of the process, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

measure() {
    local how="$1"
    shift
    local out="$site/out-$how.txt"
    local fifo="$site/in-$how"
    rm -f "$fifo" "$out"
    mkfifo "$fifo"
    (cd "$project" && env PAGLOOM_NO_BROWSER=1 "$@" "$build/pagloom" site.build.txt \
        <"$fifo" >"$out" 2>&1) &
    local runner=$!
    exec 9>"$fifo"
    echo 4 >&9
    local port=""
    for _ in $(seq 1 600); do
        port=$(grep -o 'Serving http://127.0.0.1:[0-9]*' "$out" 2>/dev/null | grep -o '[0-9]*$' || true)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "no Serving line" >&2; exit 1; }
    local pid
    pid=$(pgrep -P "$runner" -x pagloom || true)
    [ -n "$pid" ] || pid=$(pgrep -n -x pagloom)
    curl -s -N "http://127.0.0.1:$port/.pagloom/events" >/dev/null &
    local client=$!
    sleep 2
    local before after
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v how="$how" \
        'BEGIN { printf "%-14s idle %d s: %.2f s of CPU, %.3f %% of a core\n", how, s, t / hz, 100 * t / hz / s }'
    local builds start end
    builds=$(grep -c '^Generated' "$out")
    start=$EPOCHREALTIME
    echo "<!-- changed -->" >>"$project/templates/site.footer.html"
    while [ "$(grep -c '^Generated' "$out")" -le "$builds" ]; do sleep 0.01; done
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" -v how="$how" \
        'BEGIN { printf "%-14s a template changed: rebuilt and reported after %.2f s\n", how, b - a }'
    kill "$client" 2>/dev/null || true
    echo q >&9
    exec 9>&-
    wait "$runner" || true
    rm -f "$fifo"
}

echo "== serve on $pages pages ($(find "$project/img" -type f | wc -l) pictures), $(nproc) cores"
measure notifications
measure polling PAGLOOM_WATCH_POLL=1
