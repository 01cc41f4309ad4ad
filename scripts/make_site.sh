#!/usr/bin/env bash
# The main job, a first use of pagloom: builds the program, creates a new
# project from its built-in defaults in a folder of your choice (default
# ./my-site), drops the example pictures into its img folder, builds the
# site and says where its index page and the program are. A project that
# is there already is rebuilt, never replaced.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-my-site}"

if [ -n "${PAGLOOM_PROGRAM:-}" ]; then
    # A program built elsewhere, such as the one the browser test checks.
    pagloom="$PAGLOOM_PROGRAM"
else
    "$root/scripts/setup.sh" native
    (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native >/dev/null)
    pagloom="$root/build/native/pagloom"
fi

# Four bytes of a number, least significant first, as printf escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
    $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }

# Writes a zip archive ($1) that holds one stored README.txt about program
# $2. Its CRC-32 is the one gzip puts in its trailer.
write_example_zip() {
    local text="This archive stands in for $2: put the program's files here."$'\r\n'
    local size=${#text} crc name=README.txt
    crc=$(printf '%s' "$text" | gzip -c | tail -c 8 | head -c 4 | od -An -tu4 | tr -d ' ')
    local common
    common="\\x0a\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x21\\x00$(le32 "$crc")$(le32 "$size")$(le32 "$size")$(le16 ${#name})"
    local local_header="PK\\x03\\x04$common\\x00\\x00"
    local central="PK\\x01\\x02\\x0a\\x00$common\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00$(le32 0)"
    local offset=$((30 + ${#name} + size)) central_size=$((46 + ${#name}))
    {
        printf "$local_header"
        printf '%s%s' "$name" "$text"
        printf "$central"
        printf '%s' "$name"
        printf "PK\\x05\\x06\\x00\\x00\\x00\\x00\\x01\\x00\\x01\\x00$(le32 $central_size)$(le32 $offset)\\x00\\x00"
    } >"$1"
}

mkdir -p "$target"
target="$(cd "$target" && pwd)"
script="$target/site.build.txt"
fresh=false
if [ ! -f "$script" ]; then
    # The console's save dialog reads the path; "q" answers any question No.
    printf '2\n%s\nq\n' "$script" | "$pagloom"
    fresh=true
fi
# A new project takes every example picture, its own site picture in place
# of the default icon; an existing one gets only those it lacks.
for picture in "$root"/examples/pictures/*; do
    [ -e "$picture" ] || continue
    if $fresh || [ ! -e "$target/img/$(basename "$picture")" ]; then
        cp "$picture" "$target/img/"
    fi
done
# A first build names the archives the download blocks link to; the example
# ships a small one for each, so that its own build warns of nothing.
"$pagloom" "$script" </dev/null >/dev/null 2>&1 || true
mkdir -p "$target/zip"
for archive in $("$pagloom" "$script" </dev/null 2>/dev/null |
                 sed -n 's|^missing zip/\([^ /]*\.zip\) (.*$|\1|p'); do
    write_example_zip "$target/zip/$archive" "${archive%.zip}"
done
"$pagloom" "$script" </dev/null
echo "Open $target/index.html in a browser: the site works from disk as it does"
echo "over the web (its pages load jQuery Mobile from code.jquery.com, so the browser"
echo "needs the internet)."
echo "The program is $pagloom"
echo "(--help lists its commands; started with the script, its command 4 serves the"
echo "site with a live preview)."
