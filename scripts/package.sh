#!/usr/bin/env bash
# Makes pagloom's packages in build/packages/:
#   pagloom_VERSION_amd64.deb    the console program, its manual page, the
#                                README and the licence (a native build)
#   pagloom-VERSION-win64.zip    pagloom.exe, pagloom-console.exe, README.txt and LICENSE.txt
#                                (the mingw-w64 cross build)
#
# Both are built as a packager would build them, without a preset: Release,
# g++ or the mingw toolchain file, warnings not errors, no tests. Each
# program is built twice, from the checkout and from a copy of its files in
# another folder, and the two builds must be byte for byte the same. The
# .deb is then checked with lintian (no error) and its manual page with
# mandoc -Tlint and man (nothing to say). SOURCE_DATE_EPOCH is the last
# commit's time unless it is set. Takes a few minutes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/packages"
work="$out/work"

"$root/scripts/setup.sh" native mingw package

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH
jobs="$(nproc)"

rm -rf "$work"
mkdir -p "$work"
rm -f "$out"/pagloom_*.deb "$out"/pagloom-*-win64.zip

# The sources as they are now, copied into another folder: a checkout's
# files (committed or not, ignored ones left out), or else every file but
# the build folder's.
copy="$work/source-copy"
mkdir -p "$copy"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -f "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -cf - | tar -xf - -C "$copy")
else
    tar -C "$root" --exclude=./build -cf - . | tar -xf - -C "$copy"
fi

# build SOURCE FOLDER [CMAKE ARGUMENTS...]
build() {
    local source="$1" folder="$2"
    shift 2
    cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DPAGLOOM_TESTS=OFF "$@" >/dev/null
    cmake --build "$folder" -j "$jobs" >/dev/null
}

# same_bytes FILE_A FILE_B
same_bytes() {
    if cmp -s "$1" "$2"; then
        echo "reproducible: ${1#"$work"/} and ${2#"$work"/} are the same $(stat -c %s "$1") bytes"
    else
        echo "package.sh: ${1#"$work"/} and ${2#"$work"/} differ" >&2
        cmp "$1" "$2" | head -1 >&2 || true
        exit 1
    fi
}

echo "== the console program and its .deb"
build "$root" "$work/linux" -DCMAKE_CXX_COMPILER=g++
build "$copy" "$work/linux-copy" -DCMAKE_CXX_COMPILER=g++
same_bytes "$work/linux/pagloom" "$work/linux-copy/pagloom"
cpack --config "$work/linux/CPackConfig.cmake" -B "$work/cpack-linux" >/dev/null
deb="$(find "$work/cpack-linux" -maxdepth 1 -name 'pagloom_*.deb')"
cp "$deb" "$out/"
deb="$out/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends Recommends
dpkg-deb --contents "$deb" | awk '{ print "  " $1, $6 }'

echo "== lintian"
status=0
report="$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)" || status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges is not recommended' || true
if [ "$status" -ne 0 ]; then
    echo "package.sh: lintian found errors in $deb" >&2
    exit 1
fi

echo "== the manual page"
page="$work/pagloom.1"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/pagloom.1.gz | gzip -dc >"$page"
lint="$(mandoc -Tlint "$page" 2>&1 || true)"
render="$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)"
if [ -n "$lint$render" ]; then
    printf 'package.sh: the manual page has something to mend:\n%s\n%s\n' "$lint" "$render" >&2
    exit 1
fi
echo "mandoc -Tlint and man --warnings: nothing"

echo "== pagloom.exe and its zip"
toolchain="cmake/mingw-w64-x86_64.cmake"
build "$root" "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$root/$toolchain"
build "$copy" "$work/windows-copy" -DCMAKE_TOOLCHAIN_FILE="$copy/$toolchain"
same_bytes "$work/windows/pagloom.exe" "$work/windows-copy/pagloom.exe"
same_bytes "$work/windows/pagloom-console.exe" "$work/windows-copy/pagloom-console.exe"
cpack --config "$work/windows/CPackConfig.cmake" -B "$work/cpack-windows" >/dev/null
zip="$(find "$work/cpack-windows" -maxdepth 1 -name 'pagloom-*-win64.zip')"
cp "$zip" "$out/"
zip="$out/$(basename "$zip")"
cmake -E tar tf "$zip" | sed 's/^/  /'

rm -rf "$work"
echo "packages in $out: $(basename "$deb") $(basename "$zip")"
