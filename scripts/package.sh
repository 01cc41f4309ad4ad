#!/usr/bin/env bash
# Makes pagloom's packages in build/packages/:
#   pagloom_VERSION_amd64.deb    the console program, its manual page, the
#                                help document, the README and the licences
#                                (a native build)
#   pagloom-VERSION-win64.zip    pagloom.exe, pagloom-console.exe, README.txt,
#                                LICENSE.txt and the notices of the libraries
#                                linked in (the mingw-w64 cross build)
#
# Both are built as a packager would build them, without a preset: Release,
# g++ or the mingw toolchain file, warnings not errors, no tests. Each
# program is built twice, from the checkout and from a copy of its files in
# another folder, and the two builds must be byte for byte the same. The
# .deb is then checked with lintian (no error, no warning) and its manual page with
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

# The .deb's program is built with the flags a Debian package build gets
# from dpkg-buildflags, all hardening on (stack protector, fortified
# functions, format checks, read-only relocations bound at start), less -g
# and -O2: the package is stripped and Release optimises.
deb_flags() {
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
linux_flags=(-DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS=$(deb_flags CPPFLAGS) $(deb_flags CXXFLAGS)"
             "-DCMAKE_EXE_LINKER_FLAGS=$(deb_flags LDFLAGS)")

echo "== the console program and its .deb"
build "$root" "$work/linux" "${linux_flags[@]}"
build "$copy" "$work/linux-copy" "${linux_flags[@]}"
same_bytes "$work/linux/pagloom" "$work/linux-copy/pagloom"
cpack --config "$work/linux/CPackConfig.cmake" -B "$work/cpack-linux" >/dev/null
deb="$(find "$work/cpack-linux" -maxdepth 1 -name 'pagloom_*.deb')"
cp "$deb" "$out/"
deb="$out/$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends Recommends
dpkg-deb --contents "$deb" | awk '{ $2 = $3 = $4 = $5 = ""; gsub(/ +/, " "); print "  " $0 }'

# Every tag lintian has, informational and pedantic ones too, is shown;
# an error or a warning fails.
echo "== lintian"
status=0
report="$(lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1)" ||
    status=$?
report="$(printf '%s\n' "$report" | grep -v 'running with root privileges is not recommended' || true)"
printf '%s\n' "${report:-lintian: nothing to report}"
if [ "$status" -ne 0 ]; then
    echo "package.sh: lintian found errors or warnings in $deb" >&2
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

# The notices of what is linked into the programs: the licences' copyright
# lines in the .deb's copyright (whose texts the staging compares), each
# licence file in the zip as it is in the sources, with CR LF.
notices=(LICENSE:LICENSE.txt third_party/winpthreads/LICENSE:LICENSE-winpthreads.txt
         third_party/mingw-w64-runtime/LICENSE:LICENSE-mingw-w64-runtime.txt
         third_party/libwebp/COPYING:LICENSE-libwebp.txt
         third_party/stb/LICENSE:LICENSE-stb.txt)
echo "== the notices in the .deb"
copyright="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/pagloom/copyright)"
for licence in LICENSE third_party/libwebp/COPYING third_party/stb/LICENSE; do
    holder="$(sed -n 's/^Copyright (c) //p' "$root/$licence" | head -1)"
    if ! grep -qxF "Copyright: $holder" <<<"$copyright"; then
        echo "package.sh: the .deb's copyright does not name $holder ($licence)" >&2
        exit 1
    fi
    echo "copyright: $holder, of $licence"
done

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
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip")
for notice in "${notices[@]}"; do
    shipped="$(find "$work/zip" -name "${notice#*:}")"
    if [ -z "$shipped" ] || ! tr -d '\r' <"$shipped" | cmp -s - "$root/${notice%%:*}"; then
        echo "package.sh: the zip does not carry ${notice%%:*} as ${notice#*:}" >&2
        exit 1
    fi
    echo "zip: ${notice#*:}, ${notice%%:*}"
done

rm -rf "$work"
echo "packages in $out: $(basename "$deb") $(basename "$zip")"
