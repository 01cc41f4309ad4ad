#!/usr/bin/env bash
# What the publish command costs on the benchmark's project of N pages
# (bench/make_bench_sites.cpp, 3 screenshots a page: 70,003 files of the
# site at 10,000 pages): to a local OpenSSH server (Debian's sshd on
# 127.0.0.1, started by tests/publish/ssh_server.mjs in a folder of its
# own) and to a local folder, each the first time, after one page's text
# changed, and with nothing changed; then a new project whose archive is
# 1 GB, the first time and after the archive changed.
#
#   bench/publish.sh [--pages 10000]
#
# Each row gives the time that the program's last line reports for the
# publish itself (reading and hashing the site's files, reading the
# target's list and listings, sending), the wall time of the whole run,
# the build included, and the program's peak memory (GNU time's maximum
# resident set size; the sftp client's own is not counted): the files are
# hashed and copied in pieces, so a 1 GB archive costs no more than a
# small one.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAGLOOM_BENCH_BUILD:-$root/build/bench}"
work="${PAGLOOM_BENCH_WORK:-$build/work}"
pages=10000
while [ $# -gt 0 ]; do
    case "$1" in
        --pages) pages="$2"; shift 2 ;;
        *) echo "usage: bench/publish.sh [--pages N]" >&2; exit 2 ;;
    esac
done

build="$(realpath -m "$build")"
work="$(realpath -m "$work")"
"$root/scripts/setup.sh" native >&2
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target pagloom pagloom_bench_sites >/dev/null
site="$work/publish$pages"
ssh="$work/publish-ssh"
large="$work/publish-large"
rm -rf "$site" "$ssh" "$work/publish-remote" "$work/publish-folder" "$large" \
    "$work/publish-large-remote" "$work/publish-large-folder"
mkdir -p "$work"
"$build/bench/pagloom_bench_sites" "$site" "$pages" 3 "$root/resources" --no-hugo
project="$site/pagloom"

# The server runs until its standard input, this script's pipe, closes.
coproc SERVER { node "$root/tests/publish/ssh_server.mjs" "$ssh"; }
read -r started <&"${SERVER[0]}"
port=$(node -e 'console.log(JSON.parse(process.argv[1]).port)' "$started")
trap 'exec {SERVER[1]}>&-; wait' EXIT

# One publish of the project in the folder ($project unless given): the
# row's name, then the program's own time, the wall time and the peak
# memory.
publish() {
    local name="$1"
    local folder="${2:-$project}"
    local out="$work/publish-out.txt"
    local peak="$work/publish-peak.txt"
    local start end
    start=$EPOCHREALTIME
    (cd "$folder" && printf '5\n' | env PATH="$ssh/bin:$PATH" SSH_AUTH_SOCK= \
        PAGLOOM_TEST_SSH_CONFIG="$ssh/good.ssh_config" /usr/bin/time -f %M -o "$peak" \
        "$build/pagloom" site.build.txt >"$out" 2>&1) || {
        echo "failed: $name" >&2
        tail -5 "$out" >&2
        exit 1
    }
    end=$EPOCHREALTIME
    local line
    line=$(grep -E '^(Published|Nothing to publish)' "$out")
    local own
    own=$(echo "$line" | grep -oE 'in [0-9.]+ s$' | grep -oE '[0-9.]+' || echo "-")
    printf '%-34s %8s s %8.2f s %6.1f MB   %s\n' "$name" "$own" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
        "$(awk '{ print $1 / 1024 }' "$peak")" \
        "$(echo "$line" | sed -E 's/, to .*//; s/^(Nothing to publish).*/\1/')"
}

change_one_page() {
    sed -i "s/^App1 is a small program, number 1\.[^\r]*/App1 is a small program, number 1. $1/" \
        "$project/site.build.txt"
}

printf '%-34s %10s %10s %9s\n' "N = $pages" "publish" "whole run" "peak"
for target in sftp folder; do
    if [ "$target" = sftp ]; then
        echo "sftp://$(id -un)@127.0.0.1:$port/$work/publish-remote" >"$project/site.publish.txt"
    else
        echo "$work/publish-folder" >"$project/site.publish.txt"
    fi
    publish "$target: first publish"
    change_one_page "Changed once ($target)."
    publish "$target: one page changed"
    publish "$target: nothing changed"
done

# A new project whose first archive is 1 GB of random bytes.
mkdir -p "$large"
(cd "$large" && printf '2\nsite\nq\n' | "$build/pagloom" >/dev/null 2>&1)
archive=$(ls "$large/zip/"*.zip | head -1)
head -c 1G /dev/urandom >"$archive"
for target in sftp folder; do
    if [ "$target" = sftp ]; then
        echo "sftp://$(id -un)@127.0.0.1:$port/$work/publish-large-remote" >"$large/site.publish.txt"
    else
        echo "$work/publish-large-folder" >"$large/site.publish.txt"
    fi
    publish "$target: 1 GB archive, first" "$large"
    printf 'changed for %s' "$target" | dd of="$archive" bs=1 seek=1000 conv=notrunc status=none
    publish "$target: 1 GB archive changed" "$large"
done
