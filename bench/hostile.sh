#!/usr/bin/env bash
# Hostile and huge inputs, each built at half and at full size, with the time
# and peak memory of the whole pagloom process (/usr/bin/time):
#
#   bench/hostile.sh [--only CASE] [--half-only] [--malloc-tuned]
#
#   lines      a script of 1,000,000 lines: 10,000 pages of paragraphs, lists,
#              pictures, galleries, download blocks and redirect pages
#   script     a script of 100 MB: 1,000 pages of 100 KB of text each
#   line       one line of 20 MB, repetitive, on a page whose 64 KB name
#              recurs in it (the bold-name search)
#   paragraph  a paragraph run of 200,000 lines
#   template   a header template of 50 MB, on 3 pages and the index
#   breaks     a script of 100 MB of line breaks only (100 million empty
#              lines: the line table costs 8 bytes a line)
#
# The times must grow in proportion to the size (the "growth" column: time
# at full size over time at half size, about 2) and the memory must stay a
# small multiple of the input. --malloc-tuned runs pagloom with glibc's
# allocator told to keep freed memory (GLIBC_TUNABLES mmap_max=0 and a high
# trim threshold): blocks over 32 MB are otherwise mapped afresh and faulted
# in again each time, which the 50 MB template shows. Nothing here is a pass/fail assertion except
# that every build ends with exit status 0 within 10 minutes. PAGLOOM names
# the program to run; otherwise it is built in build/hostile (as the native preset).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
only=""
half_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --only) only="$2"; shift 2 ;;
        --half-only) half_only=1; shift ;;
        --malloc-tuned) export GLIBC_TUNABLES="glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=4294967296"; shift ;;
        *) echo "usage: bench/hostile.sh [--only CASE] [--half-only] [--malloc-tuned]" >&2; exit 2 ;;
    esac
done

pagloom="${PAGLOOM:-}"
if [ -z "$pagloom" ]; then
    "$root/scripts/setup.sh" native
    cmake -S "$root" -B "$root/build/hostile" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DPAGLOOM_TESTS=OFF >/dev/null
    cmake --build "$root/build/hostile" --target pagloom -j 4 >/dev/null
    pagloom="$root/build/hostile/pagloom"
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/pagloom-hostile.XXXXXX")"
trap 'rm -rf "$work"' EXIT

templates() {
    mkdir -p "$1/templates" "$1/img"
    printf '<title>PAGENAME</title>\r\n<body id=top PAGEID>\r\n<img src=PAGEICON>\r\nlast' \
        >"$1/templates/site.header.html"
    printf '<div data-role="controlgroup">PAGEPREV PAGENEXT</div>\r\n<h4>PAGEID</h4>' \
        >"$1/templates/site.footer.html"
    printf '<p id=d PAGEID>PAGEDOWNLOADINSTRUCTIONS<a href="PAGEZIP">PAGENAME</a>' \
        >"$1/templates/site.donate+download.html"
}

# make_CASE FOLDER SCALE (SCALE 1: half size, 2: full size)
make_lines() {
    templates "$1"
    local pages=$((5000 * $2)) i
    for i in $(seq 1 100); do : >"$1/img/app${i}_img1.png"; : >"$1/img/app${i}_screenshot1.png"; done
    awk -v pages="$pages" 'BEGIN {
        for (p = 1; p <= pages; p++) {
            printf "PAGENAME:app%d (new) ALIAS Application %d\r\n", p, p
            printf "GHOST:app%d.html\r\n", p
            for (l = 1; l <= 90; l++) {
                if (l % 10 == 0) printf "- item %d of app%d\r\n", l, p
                else printf "text line %d of app%d and Application %d here\r\n", l, p, p
            }
            printf "INLINEIMAGE\r\nSCREENSHOT\r\nSCREENSHOT:app%d\r\nDONATE+DOWNLOAD:last-version=1.%d/online-upgrade=YES\r\n", p % 100 + 1, p
            printf "INCLUDE:site.donate+download.html\r\nDESC:described\r\nWEBSITE:Hostile\r\n# end of page\r\n"
        }
    }' >"$1/site.build.txt"
}

make_script() {
    templates "$1"
    awk -v pages="$((500 * $2))" 'BEGIN {
        line = "some text of a hundred bytes, with words, markup <b>and</b> numbers 0123456789 and so on, and on"
        for (p = 1; p <= pages; p++) {
            printf "PAGENAME:p%d\r\n", p
            for (l = 1; l <= 1000; l++) printf "%s %05d\r\n", line, l
            printf "#\r\n"
        }
    }' >"$1/site.build.txt"
}

make_line() {
    templates "$1"
    local name
    name="$(head -c 65536 /dev/zero | tr '\0' 'a')"
    { printf 'PAGENAME:%s\r\n' "$name"
      head -c $((10 * 1024 * 1024 * $2)) /dev/zero | tr '\0' 'a'
      printf ' %s b\r\n#\r\n' "$name"; } >"$1/site.build.txt"
}

make_paragraph() {
    templates "$1"
    awk -v lines="$((100000 * $2))" 'BEGIN {
        printf "PAGENAME:long\r\n"
        for (l = 1; l <= lines; l++) {
            if (l % 7 == 0) printf "- a list item %d\r\n", l
            else printf "line %d of the long paragraph\r\n", l
        }
        printf "#\r\n"
    }' >"$1/site.build.txt"
}

make_template() {
    templates "$1"
    awk -v kb="$((25 * 1024 * $2))" 'BEGIN {
        filler = sprintf("%1000s", ""); gsub(/ /, "t", filler)
        printf "<title>PAGENAME</title>\r\n"
        for (k = 1; k <= kb; k++) printf "%s PAGEID PAGENAME\r\n", substr(filler, 1, 990)
        printf "last"
    }' >"$1/templates/site.header.html"
    printf 'PAGENAME:one\r\ntext\r\n#\r\nPAGENAME:two\r\n#\r\nPAGENAME:three\r\n#\r\n' \
        >"$1/site.build.txt"
}

make_breaks() {
    templates "$1"
    { printf 'PAGENAME:empty\r\n'; head -c $((50 * 1000 * 1000 * $2)) /dev/zero | tr '\0' '\n'; } \
        >"$1/site.build.txt"
}

size_mb() { du -sb "$@" 2>/dev/null | awk '{s += $1} END {printf "%.1f", s / 1048576}'; }

printf '%-10s %-5s %10s %9s %9s %10s %9s %11s %7s\n' case size "input MB" seconds "cpu s" "peak MB" "mem/input" "output MB" growth
for case in lines script line paragraph template breaks; do
    [ -n "$only" ] && [ "$only" != "$case" ] && continue
    previous=""
    for scale in 1 2; do
        [ "$half_only" = 1 ] && [ "$scale" = 2 ] && continue
        folder="$work/$case-$scale"
        mkdir -p "$folder"
        "make_$case" "$folder" "$scale"
        input="$(size_mb "$folder/site.build.txt" "$folder/templates")"
        sync
        status=0
        /usr/bin/time -f '%e %M %U %S' -o "$work/time" timeout 600 "$pagloom" "$folder/site.build.txt" \
            </dev/null >"$work/message" 2>&1 || status=$?
        read -r seconds peak_kb user system <"$work/time"
        output="$(cd "$folder" && find . -maxdepth 1 -name '*.html' -print0 | du -cb --files0-from=- | tail -1 |
                  awk '{printf "%.1f", $1 / 1048576}')"
        peak="$(awk -v k="$peak_kb" 'BEGIN {printf "%.0f", k / 1024}')"
        ratio="$(awk -v p="$peak" -v i="$input" 'BEGIN {printf "%.1f", (i > 0) ? p / i : 0}')"
        growth="-"
        [ -n "$previous" ] && growth="$(awk -v a="$previous" -v b="$seconds" 'BEGIN {printf "%.2f", (a > 0) ? b / a : 0}')"
        cpu="$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.2f", u + s}')"
        printf '%-10s %-5s %10s %9s %9s %10s %9s %11s %7s\n' "$case" "$([ "$scale" = 1 ] && echo half || echo full)" \
            "$input" "$seconds" "$cpu" "$peak" "${ratio}x" "$output" "$growth"
        if [ "$status" -ne 0 ]; then
            echo "  build of $case ended with status $status:"; head -c 2000 "$work/message"; echo
            exit 1
        fi
        previous="$seconds"
        rm -rf "$folder"
    done
done
