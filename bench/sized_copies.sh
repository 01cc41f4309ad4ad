#!/usr/bin/env bash
# The popups' smaller copies at the size of a real site: 200 screenshots of
# 1280 x 800 pixels (100 PNG, 100 JPEG, drawn by Chromium as the browser
# test's large pictures are) on 50 pages of four, built by the program
# given (default build/native/pagloom).
#
#   bench/sized_copies.sh [PROGRAM] [--runs 3]
#
# Prints, as medians of the runs: the first build (every copy made, on all
# cores), a rebuild (no copy made, none touched: checked), and the bytes a
# phone of 360 CSS pixels fetches to open every popup once, before (the
# pictures) and after (the copy that its screen takes, at one and at two
# device pixels to the pixel).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/native/pagloom"
runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        *) program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; shift ;;
    esac
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pictures="$work/pictures"
mkdir -p "$pictures"
# The pictures, drawn once with the browser test's packages.
(cd "$root/tests/browser" && node --input-type=module -e "
import {writeLargePictures} from './large_pictures.mjs';
const pictures = [];
for (let page = 1; page <= 50; page += 1)
    for (let shot = 1; shot <= 4; shot += 1) {
        const png = shot <= 2;
        pictures.push({file: '$pictures/p' + page + '_screenshot' + shot + (png ? '.png' : '.jpg'),
                       seed: page * 4 + shot, type: png ? 'image/png' : 'image/jpeg',
                       width: 1280, height: 800});
    }
await writeLargePictures(pictures);
")
project() {
    rm -rf "$work/site"
    mkdir -p "$work/site/templates" "$work/site/img"
    printf 'H PAGENAME' >"$work/site/templates/site.header.html"
    printf 'F' >"$work/site/templates/site.footer.html"
    {
        printf 'WEBSITE:Bench\r\n'
        for page in $(seq 1 50); do printf 'PAGENAME:p%s\r\nSCREENSHOT\r\n#\r\n' "$page"; done
    } >"$work/site/site.build.txt"
    cp "$pictures"/* "$work/site/img/"
}
seconds() { # command...: the wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null </dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
first=()
again=()
for run in $(seq 1 "$runs"); do
    project
    sync
    first+=("$(seconds "$program" "$work/site/site.build.txt")")
    before="$(find "$work/site/img/sized" -type f -printf '%T@ %p\n' | sort)"
    sync
    again+=("$(seconds "$program" "$work/site/site.build.txt")")
    after="$(find "$work/site/img/sized" -type f -printf '%T@ %p\n' | sort)"
    if [ "$before" != "$after" ]; then
        echo "sized_copies.sh: the rebuild made or touched a copy" >&2
        exit 1
    fi
done
copies="$(find "$work/site/img/sized" -type f | wc -l)"
bytes() { find "$work/site/img" -maxdepth 2 -path "$1" -type f -printf '%s\n' | awk '{s+=$1} END {print s}'; }
kb() { echo "$(( ($1 + 512) / 1024 ))"; }
pictureBytes="$(bytes '*/img/p*_screenshot*')"
small="$(bytes '*/sized/*.480.webp')"
large="$(bytes '*/sized/*.960.webp')"
echo "200 screenshots of 1280 x 800 on 50 pages, $(nproc) cores, $runs runs (medians)"
printf 'first build, %s copies made: %.2f s\n' "$copies" "$(printf '%s\n' "${first[@]}" | median)"
printf 'rebuild, no copy made or touched: %.3f s\n' "$(printf '%s\n' "${again[@]}" | median)"
echo "a phone opening every popup fetches: $(kb "$pictureBytes") KB before;" \
     "after, $(kb "$small") KB at 1 device pixel to the pixel (480 copies)," \
     "$(kb "$large") KB at 2 (960 copies)"
