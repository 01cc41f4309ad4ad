#!/bin/sh
# tools/pad_help_rtf.sh -- brings the help document to its fixed resource size.
#
# Usage: tools/pad_help_rtf.sh [FILE [SIZE]]
#        (defaults: resources/help.rtf and 16581)
#
# The help resource is an RTF document that ends with its closing brace, CR LF
# and one zero byte. This script takes the document as edited (any line ends,
# with or without an earlier padding group or final zero byte), turns every
# line end into CR LF, and puts an ignorable destination group
# {\*\pagloompad xxx...} on its own line before the closing brace, with as
# many "x" as the size needs. RTF readers skip that group.
set -eu

file=${1:-resources/help.rtf}
size=${2:-16581}
tmp="$file.tmp.$$"
trap 'rm -f "$tmp" "$tmp.body"' EXIT

# Drop zero bytes and CRs, the old padding line and trailing empty lines.
tr -d '\000\r' <"$file" |
    sed '/^{\\\*\\pagloompad[ x]*}$/d' |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$tmp.body"

# The last line must be the closing brace; take it off.
if [ "$(tail -n 1 "$tmp.body")" != "}" ]; then
    echo "pad_help_rtf: $file does not end with a line holding only '}'" >&2
    exit 1
fi
sed '$d' "$tmp.body" | sed 's/$/\r/' >"$tmp"

# Fixed parts: "{\*\pagloompad " (15), "}" CR LF (3), "}" CR LF (3), NUL (1).
used=$(wc -c <"$tmp")
pad=$((size - used - 22))
if [ "$pad" -lt 0 ]; then
    echo "pad_help_rtf: document is $((-pad)) bytes too long for $size" >&2
    exit 1
fi
{
    printf '{\\*\\pagloompad '
    if [ "$pad" -gt 0 ]; then head -c "$pad" /dev/zero | tr '\000' 'x'; fi
    printf '}\r\n}\r\n\000'
} >>"$tmp"

mv "$tmp" "$file"
echo "$file: $(wc -c <"$file") bytes"
