#!/usr/bin/env bash
# What SITEURL: costs a build: the benchmark's project of N pages (default
# 10,000; bench/make_bench_sites.cpp, the default templates) built without
# the line and with it (then also sitemap.xml, feed.xml, robots.txt and the
# shared-link lines of every page), run after run, each build into a folder
# without its outputs and after a `sync`; and the same two with a header
# without PAGEMETA, whose difference is what the three files cost. Prints
# the median wall time of each and their ratios.
#
#   bench/site_files.sh [--pages N] [--runs R]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAGLOOM_BENCH_BUILD:-$root/build/bench}"
work="${PAGLOOM_BENCH_WORK:-$build/work}/site-files"
pages=10000
runs=7
while [ $# -gt 0 ]; do
    case "$1" in
        --pages) pages="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        *) echo "usage: bench/site_files.sh [--pages N] [--runs R]" >&2; exit 2 ;;
    esac
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target pagloom pagloom_bench_sites >/dev/null
pagloom="$build/pagloom"

rm -rf "$work"
mkdir -p "$work"
"$build/bench/pagloom_bench_sites" "$work/site" "$pages" 3 "$root/resources" --no-hugo
project="$work/site/pagloom"
script="$project/site.build.txt"
plain="$work/plain.build.txt"
cp "$script" "$plain"
# The address goes before the first page, after the site's name.
sed 's|^WEBSITE:\(.*\)\r$|WEBSITE:\1\r\nSITEURL:https://example.com/tools/\r|' "$plain" >"$work/addressed.build.txt"

header="$project/templates/site.header.html"
cp "$header" "$work/header.html"
grep -v 'PAGEMETA' "$work/header.html" >"$work/header-without-meta.html"

removeOutput() {
    find "$project" -maxdepth 1 \( -name 'page*.html' -o -name index.html -o -name sitemap.xml \
        -o -name feed.xml -o -name robots.txt \) -delete
}

# One build of the script given with the header given, its wall seconds
# appended to the file.
timedBuild() {
    cp "$1" "$script"
    cp "$3" "$header"
    removeOutput
    sync
    local start=$EPOCHREALTIME
    "$pagloom" "$script" </dev/null >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >>"$2"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2];
        else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: >"$work/without.txt"
: >"$work/with.txt"
: >"$work/without-meta.txt"
: >"$work/files.txt"
for ((run = 0; run < runs; run++)); do
    timedBuild "$plain" "$work/without.txt" "$work/header.html"
    timedBuild "$work/addressed.build.txt" "$work/with.txt" "$work/header.html"
    timedBuild "$plain" "$work/without-meta.txt" "$work/header-without-meta.html"
    timedBuild "$work/addressed.build.txt" "$work/files.txt" "$work/header-without-meta.html"
done
[ -s "$project/sitemap.xml" ] && [ -s "$project/feed.xml" ] || {
    echo "the build with SITEURL: wrote no sitemap or feed" >&2
    exit 1
}
cp "$work/header.html" "$header"
report() {
    local a b
    a=$(median <"$2")
    b=$(median <"$3")
    echo "$1: without $b s, with $a s" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "(%.3f, %+.1f %%)", a / b, (a / b - 1) * 100 }')"
}
echo "N = $pages pages, $runs runs each (medians of wall time):"
report "  SITEURL:, default header           " "$work/with.txt" "$work/without.txt"
report "  SITEURL:, header without PAGEMETA  " "$work/files.txt" "$work/without-meta.txt"
echo "  ($(wc -c <"$project/sitemap.xml") bytes of sitemap, $(wc -c <"$project/feed.xml") of feed)"
