#!/usr/bin/env bash
# Builds on real file systems that fail, with the console program:
#   tests/faults/full_disk.sh PAGLOOM
# 1. A tmpfs of 512 KB, mounted here (root only; skipped with the reason
#    otherwise), that fills up in the middle of a build of 40 pages of 19 KB.
# 2. A project whose page2.html is a link to /dev/full (every write fails
#    with "no space left").
# In both, the build ends with exit status 1, every page and index.html is
# either byte for byte the page of a build on an ordinary disk and not
# reported, or empty and reported as "cannot write", and the script and the
# templates are untouched. Exit status 77: both parts skipped.
set -uo pipefail
pagloom="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/pagloom-full-disk.XXXXXX")"
mounted=""
cleanup() {
    [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
ran=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A project of PAGES pages in folder $1, each page's header 19,000 bytes;
# every logo is there (empty, taking no room), so that the build has no
# warning and writes no file but its pages.
make_project() {
    local folder="$1" pages="$2" page
    mkdir -p "$folder/templates" "$folder/img"
    for page in $(seq 1 "$pages"); do : >"$folder/img/p${page}_logo.png"; done
    : >"$folder/img/last_logo.png"
    : >"$folder/img/site.png"
    { head -c 19000 /dev/zero | tr '\0' 'h'; printf ' PAGEID PAGENAME\r\nlast'; } \
        >"$folder/templates/site.header.html"
    printf 'PAGEPREV PAGENEXT' >"$folder/templates/site.footer.html"
    printf 'D' >"$folder/templates/site.donate+download.html"
    {
        printf 'WEBSITE:Full\r\n'
        for page in $(seq 1 "$pages"); do printf 'PAGENAME:p%d\r\ntext %d\r\n#\r\n' "$page" "$page"; done
        printf 'PAGENAME:last\r\nGHOST:redirect.html\r\n#\r\n'
    } >"$folder/site.build.txt"
}

# Builds $1/site.build.txt; the message and the exit status go to
# $work/logs/$2.message and .status (not into $1, which may be full).
build() {
    mkdir -p "$work/logs"
    "$pagloom" "$1/site.build.txt" </dev/null >"$work/logs/$2.message" 2>&1
    echo $? >"$work/logs/$2.status"
}

# Compares the build in $1 (logs named $3) with the reference build in $2.
check_against() {
    local folder="$1" reference="$2" log="$work/logs/$3" name listed more shown failed=0
    [ "$(cat "$log.status")" = 1 ] || fail "$folder: exit status $(cat "$log.status"), not 1"
    # The problems: the message up to its warnings.
    sed '/^Warnings:$/,$d' "$log.message" >"$log.problems"
    grep -q '^Problems:$' "$log.problems" || fail "$folder: no problems listed"
    more="$(sed -n 's/^\.\.\. and \([0-9]*\) more$/\1/p' "$log.problems")"
    for name in $(cd "$reference" && ls); do
        [ -f "$reference/$name" ] || continue
        case "$name" in *.html) ;; *) continue ;; esac
        listed=no
        grep -qxF "cannot write $folder/$name" "$log.problems" && listed=yes
        if cmp -s "$folder/$name" "$reference/$name"; then
            [ "$listed" = no ] || fail "$name is complete but reported"
        else
            failed=$((failed + 1))
            [ -e "$folder/$name" ] && [ ! -s "$folder/$name" ] || fail "$name is cut short, not empty"
            [ "$listed" = yes ] || [ -n "$more" ] || fail "$name is not complete and not reported"
        fi
    done
    shown="$(grep -c '^cannot write ' "$log.problems")"
    [ "$failed" -eq $((shown + ${more:-0})) ] ||
        fail "$folder: $failed files not complete, $shown + ${more:-0} reported"
    for name in site.build.txt templates/site.header.html templates/site.footer.html; do
        cmp -s "$folder/$name" "$reference/$name" || fail "$name changed"
    done
    echo "$folder: $failed of $(ls "$reference"/*.html | wc -l) pages reported and empty, the rest complete"
}

make_project "$work/reference" 40
build "$work/reference" reference
[ "$(cat "$work/logs/reference.status")" = 0 ] || { cat "$work/logs/reference.message"; exit 1; }

# 1. A tmpfs that fills up mid-build.
mkdir -p "$work/tmpfs"
if mount -t tmpfs -o size=512k,nr_inodes=1000 pagloom-full "$work/tmpfs" 2>"$work/mount.err"; then
    mounted="$work/tmpfs"
    ran=$((ran + 1))
    make_project "$work/tmpfs/site" 40
    build "$work/tmpfs/site" tmpfs
    check_against "$work/tmpfs/site" "$work/reference" tmpfs
else
    echo "SKIPPED the tmpfs part: cannot mount a tmpfs here ($(cat "$work/mount.err"))"
fi

# 2. A page file that is a link to /dev/full.
if [ -c /dev/full ]; then
    ran=$((ran + 1))
    make_project "$work/devfull" 40
    ln -s /dev/full "$work/devfull/page2.html"
    build "$work/devfull" devfull
    grep -qxF "cannot write $work/devfull/page2.html" "$work/logs/devfull.message" ||
        fail "page2.html on /dev/full is not reported"
    rm "$work/devfull/page2.html"
    : >"$work/devfull/page2.html"
    check_against "$work/devfull" "$work/reference" devfull
else
    echo "SKIPPED the /dev/full part: there is no /dev/full"
fi

[ "$ran" -eq 0 ] && exit 77
[ "$failures" -eq 0 ] && echo "every page complete or reported" && exit 0
for message in "$work"/logs/*.message; do
    echo "--- $message"
    cat "$message"
done
exit 1
