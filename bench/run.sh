#!/usr/bin/env bash
# The build-speed benchmark: pagloom against the copy floor (cp -r of its own
# output tree) and against Hugo building the same site.
#
#   bench/run.sh [--sizes "1000 10000 50000"] [--screenshots 3] [--runs 5]
#                [--no-hugo] [--smoke] [--keep]
#
# For each size N it writes a project of N pages (bench/make_bench_sites.cpp)
# and then, run after run, times whole processes pair by pair, each with a
# fresh output and a `sync` before it:
#   floor            the system calls a build cannot do without: the tree's
#                    files created and written one by one as a build writes
#                    them, and every screenshot's first bytes read
#                    (bench/file_floor.cpp; its own clock, the files' bytes
#                    read before it starts), in the project folder itself
#                    with its pages deleted first, as the build then finds it
#   pagloom          the build into the project folder without its pages
#   cp               cp -r of that build's output tree into a fresh folder
#   floor, empty     the floor again into a fresh empty folder, as a first
#                    build writes into a project that has no pages yet
#   rebuild          the build again over its previous output, nothing changed
#                    (and how many output files it gave a new modification time)
#   one changed      the build again after one page's text changed (the same)
#   cp over          cp -r of the tree over an existing copy of it
#   hugo 1 core      Hugo on the same site, taskset -c 0
#   hugo all cores   Hugo with every core
# and prints medians, the ratios taken run by run (their medians), pagloom's
# peak memory and user CPU (/usr/bin/time), and the growth from the first
# size to the others. One more row lists a folder of 60,002 pictures once:
# a one-page project in the 10,000-page project's img folder.
#
# --smoke runs a 50-page project once without Hugo, in seconds: it checks
# that the benchmark works and that pagloom's pages are those it should be.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAGLOOM_BENCH_BUILD:-$root/build/bench}"
work="${PAGLOOM_BENCH_WORK:-$build/work}"
sizes="1000 10000 50000"
screenshots=3
runs=5
hugo=1
smoke=0
keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes="$2"; shift 2 ;;
        --screenshots) screenshots="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --no-hugo) hugo=0; shift ;;
        --smoke) smoke=1; hugo=0; sizes=50; runs=1; shift ;;
        --keep) keep=1; shift ;;
        *) echo "usage: bench/run.sh [--sizes LIST] [--screenshots K] [--runs R] [--no-hugo] [--smoke] [--keep]" >&2
           exit 2 ;;
    esac
done

groups="bench"
[ "$hugo" = 1 ] && groups="$groups hugo"
"$root/scripts/setup.sh" $groups >&2

# A build folder that is configured already (PAGLOOM_BENCH_BUILD=build/native
# from the test command) is only brought up to date.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target pagloom pagloom_bench_sites pagloom_bench_floor >/dev/null
pagloom="$build/pagloom"
generator="$build/bench/pagloom_bench_sites"
floor="$build/bench/pagloom_bench_floor"

# Runs a command, its standard output and error discarded, and appends one
# line to the named result file: wall seconds, user seconds, system seconds,
# peak memory in KB.
timed() {
    local file="$1"
    shift
    sync
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f "%U %S %M" -o "$work/time.out" "$@" </dev/null >/dev/null 2>&1 || {
        echo "failed: $*" >&2
        exit 1
    }
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(cat "$work/time.out")" >>"$file"
}

# How many of the build's output files in $1 are newer than the stamp $2.
movedFiles() {
    find "$1" -maxdepth 1 \( -name 'page*.html' -o -name index.html \) -newer "$2" | wc -l
}

# The median of the numbers on standard input.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan"; exit }
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

column_of() { awk -v c="$2" '{ print $c }' "$1"; }

# The median, over the runs, of the ratio of column 1 of two result files.
ratio() {
    paste -d' ' <(column_of "$1" 1) <(column_of "$2" 1) | awk '{ print $1 / $2 }' | median
}

removeOutput() {
    find "$1" -maxdepth 1 \( -name 'page*.html' -o -name index.html \) -delete
}

mkdir -p "$work"
summary="$work/summary.txt"
: >"$summary"
first=""
for n in $sizes; do
    site="$work/n$n"
    echo "== N = $n, K = $screenshots: writing the sites" >&2
    if [ "$hugo" = 1 ]; then
        "$generator" "$site" "$n" "$screenshots" "$root/resources"
    else
        "$generator" "$site" "$n" "$screenshots" "$root/resources" --no-hugo
    fi
    project="$site/pagloom"
    results="$site/results"
    mkdir -p "$results"
    rm -f "$results"/*

    # The output tree that the copy floor copies: exactly the build's files.
    "$pagloom" "$project/site.build.txt" </dev/null >/dev/null
    mkdir -p "$site/tree"
    find "$project" -maxdepth 1 \( -name 'page*.html' -o -name index.html \) \
        -exec cp {} "$site/tree/" \;
    files=$(find "$site/tree" -type f | wc -l)
    if [ "$files" -ne $((n + 1)) ]; then
        echo "pagloom wrote $files files for $n pages" >&2
        exit 1
    fi
    if [ "$smoke" = 1 ]; then
        grep -q 'screenshota1' "$project/page1.html" &&
            grep -q "App${n}_logo.png" "$project/index.html" &&
            grep -q 'href="page1.html"' "$project/page$n.html" || {
            echo "smoke: the pages are not those of the project" >&2
            exit 1
        }
    fi

    for run in $(seq "$runs"); do
        echo "   run $run of $runs" >&2
        removeOutput "$project"
        sync
        echo "$("$floor" "$site/tree" "$project" "$project/img" "$screenshots") 0 0 0" >>"$results/floor"
        removeOutput "$project"
        timed "$results/pagloom" "$pagloom" "$project/site.build.txt"
        rm -rf "$site/copy"
        timed "$results/cp" cp -r "$site/tree" "$site/copy"
        rm -rf "$site/floor"
        sync
        echo "$("$floor" "$site/tree" "$site/floor" "$project/img" "$screenshots") 0 0 0" >>"$results/floorempty"
        rm -rf "$site/floor"
        touch "$site/stamp"
        timed "$results/rebuild" "$pagloom" "$project/site.build.txt"
        movedFiles "$project" "$site/stamp" >>"$results/moved"
        sed -i 's/^App1 is a small program, number 1\./App1 is a small program, number one./' \
            "$project/site.build.txt"
        touch "$site/stamp"
        timed "$results/onechanged" "$pagloom" "$project/site.build.txt"
        movedFiles "$project" "$site/stamp" >>"$results/movedone"
        sed -i 's/^App1 is a small program, number one\./App1 is a small program, number 1./' \
            "$project/site.build.txt"
        timed "$results/cpover" cp -rT "$site/tree" "$site/copy"
        if [ "$hugo" = 1 ]; then
            rm -rf "$site/hugo-out"
            timed "$results/hugo1" taskset -c 0 hugo --quiet -s "$site/hugo" -d "$site/hugo-out"
            rm -rf "$site/hugo-out"
            timed "$results/hugoall" hugo --quiet -s "$site/hugo" -d "$site/hugo-out"
        fi
    done

    m() { column_of "$results/$1" "$2" | median; }
    {
        echo "n=$n pictures=$(find "$project/img" -type f | wc -l)"
        echo "pagloom $(m pagloom 1) cp $(m cp 1) rebuild $(m rebuild 1) cpover $(m cpover 1)"
        echo "ratio_cp $(ratio "$results/pagloom" "$results/cp")"
        echo "floor $(m floor 1) ratio_floor_cp $(ratio "$results/floor" "$results/cp") ratio_pagloom_floor $(ratio "$results/pagloom" "$results/floor")"
        echo "floorempty $(m floorempty 1) ratio_floor_cp $(ratio "$results/floorempty" "$results/cp") ratio_pagloom_floor $(ratio "$results/pagloom" "$results/floorempty")"
        echo "ratio_rebuild $(ratio "$results/rebuild" "$results/cpover")"
        echo "user $(m pagloom 2) sys $(m pagloom 3) peak_kb $(m pagloom 4)"
        echo "rebuild_user $(m rebuild 2) rebuild_peak_kb $(m rebuild 4)"
        echo "onechanged $(m onechanged 1) moved $(median <"$results/moved") movedone $(median <"$results/movedone")"
        if [ "$hugo" = 1 ]; then
            echo "hugo1 $(m hugo1 1) hugoall $(m hugoall 1)"
            echo "hugo1_ratio $(ratio "$results/hugo1" "$results/pagloom")"
            echo "hugoall_ratio $(ratio "$results/hugoall" "$results/pagloom")"
            echo "hugo_peak_kb $(m hugoall 4)"
        fi
    } >>"$summary"
    [ -z "$first" ] && first=$n
    [ "$keep" = 1 ] || rm -rf "$site/copy" "$site/hugo-out" "$site/tree"
done

# One listing of a folder of 60,002 pictures: a one-page project whose img
# folder is the 10,000-page project's.
if [ "$smoke" = 0 ] && [ -d "$work/n10000/pagloom/img" ]; then
    one="$work/one-page"
    rm -rf "$one"
    mkdir -p "$one"
    cp -r "$work/n10000/pagloom/templates" "$one/"
    ln -s "$work/n10000/pagloom/img" "$one/img"
    printf 'PAGENAME:App1\r\nSCREENSHOT\r\nINLINEIMAGE\r\n#\r\n' >"$one/site.build.txt"
    for run in $(seq "$runs"); do
        timed "$one/results" "$pagloom" "$one/site.build.txt"
    done
    echo "listing $(column_of "$one/results" 1 | median) pictures $(find -L "$one/img" -type f | wc -l)" >>"$summary"
fi

# The table.
awk -v first="$first" '
    /^n=/ { split($1, a, "="); n = a[2]; order[++count] = n; split($2, b, "="); pics[n] = b[2] }
    /^pagloom / { t[n] = $2; cp[n] = $4; rb[n] = $6; cpo[n] = $8 }
    /^ratio_cp / { rcp[n] = $2 }
    /^ratio_rebuild / { rrb[n] = $2 }
    /^user / { user[n] = $2; peak[n] = $6 }
    /^hugo1 / { h1[n] = $2; ha[n] = $4 }
    /^hugo1_ratio / { rh1[n] = $2 }
    /^hugoall_ratio / { rha[n] = $2 }
    /^hugo_peak_kb / { hpeak[n] = $2 }
    /^listing / { listing = $2; listed = $4 }
    /^floor / { fl[n] = $2; rfl[n] = $4; rpf[n] = $6 }
    /^floorempty / { fle[n] = $2; rfle[n] = $4; rpfe[n] = $6 }
    /^onechanged / { one[n] = $2; moved[n] = $4; movedone[n] = $6 }
    END {
        printf "| N pages | pictures | pagloom s | cp -r s | pagloom / cp | rebuild s | cp over s | rebuild / cp over |"
        printf " hugo 1 core s | hugo all s | hugo 1 / pagloom | hugo all / pagloom | pagloom peak MB | hugo peak MB | user s | us per page |\n"
        printf "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n"
        for (i = 1; i <= count; i++) {
            n = order[i]
            printf "| %d | %d | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |", n, pics[n], t[n], cp[n], rcp[n], rb[n], cpo[n], rrb[n]
            if (n in h1) printf " %.3f | %.3f | %.1f | %.1f | %.1f | %.0f |", h1[n], ha[n], rh1[n], rha[n], peak[n] / 1024, hpeak[n] / 1024
            else printf " - | - | - | - | %.1f | - |", peak[n] / 1024
            printf " %.3f | %.1f |\n", user[n], t[n] / n * 1e6
        }
        for (i = 2; i <= count; i++) {
            n = order[i]
            printf "\nt(%d) / t(%d) = %.2f; time per page at %d / at %d = %.2f", n, first, t[n] / t[first], n, first, (t[n] / n) / (t[first] / first)
        }
        printf "\n"
        if (listing != "") printf "one page with %d pictures in img (one listing): %.3f s\n", listed, listing
        for (i = 1; i <= count; i++) {
            n = order[i]
            printf "N = %d: pagloom %.3f s; the floor (files written, screenshots read, nothing else) in the project folder, its pages deleted first, %.3f s, floor / cp %.2f, pagloom / floor %.2f\n", n, t[n], fl[n], rfl[n], rpf[n]
            printf "N = %d: the floor of a first build, into an empty folder, %.3f s, floor / cp %.2f, pagloom / floor %.2f\n", n, fle[n], rfle[n], rpfe[n]
            printf "N = %d: fresh %.3f s; rebuild, nothing changed %.3f s, %d files with a new modification time; one page changed %.3f s, %d files\n", n, t[n], rb[n], moved[n], one[n], movedone[n]
        }
    }' "$summary"
echo "(raw results: $work)" >&2
