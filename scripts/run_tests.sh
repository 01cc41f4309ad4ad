#!/usr/bin/env bash
# Builds pagloom and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh native format fuzz browser mingw wine package
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

# A smoke run of the build-speed benchmark, in seconds (the full run, bench/run.sh,
# takes minutes and is not part of the tests).
PAGLOOM_BENCH_BUILD="$root/build/native" PAGLOOM_BENCH_WORK="$root/build/native/bench-smoke" \
    bench/run.sh --smoke

# The Windows program, build/mingw/pagloom.exe, and the same suites built
# for Windows and run under Wine. The run's Wine prefix is made while the
# cross build runs, and removed at the end.
wine_exports="$(mktemp)"
scripts/wine_env.sh start >"$wine_exports" &
wine_start=$!
stop_wine() {
    wait "$wine_start" 2>/dev/null || true
    (. "$wine_exports" && scripts/wine_env.sh stop) || true
    rm -f "$wine_exports"
}
trap stop_wine EXIT
cmake --preset mingw >/dev/null
cmake --build --preset mingw
wait "$wine_start"
(. "$wine_exports" && ctest --preset mingw)

# A plain Release build, as a distribution makes one: no preset, g++, -O3,
# warnings that do not stop it; its tests pass too.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/release -j "$(nproc)"
ctest --test-dir build/release -j "$(nproc)" --output-on-failure --timeout 300

# The .deb and the Windows zip, each program built twice and found
# byte-identical, the .deb clean to lintian. The .deb unpacked into a
# scratch root, whose pagloom lays out a new project and builds it.
scripts/package.sh
scratch="$(mktemp -d)"
dpkg -x build/packages/pagloom_*_amd64.deb "$scratch/root"
installed="$scratch/root/usr/bin/pagloom"
"$installed" --version
printf '2\n%s\nq\n' "$scratch/site/site.build.txt" | "$installed"
"$installed" "$scratch/site/site.build.txt" </dev/null
for page in index.html page1.html page2.html page3.html; do
    [ -s "$scratch/site/$page" ] || { echo "the installed pagloom wrote no $page" >&2; exit 1; }
done
# Its help command, run by a user who cannot write the program's folder
# (nobody, given a home; a user who is not root gets a read-only folder
# instead), on a machine whose opener fails as xdg-open does without a
# desktop: the document goes into that user's cache and is named, and it
# is the one the package installs.
home="$scratch/home"
mkdir -p "$home" "$scratch/bin"
printf '#!/bin/sh\nexit 3\n' >"$scratch/bin/xdg-open"
chmod 755 "$scratch" "$scratch/bin" "$scratch/bin/xdg-open"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod a-w "$scratch/root/usr/bin"
fi
said="$(cd "$home" && echo 1 | "${as_user[@]}" env -u XDG_CACHE_HOME HOME="$home" \
    PATH="$scratch/bin:/usr/bin:/bin" "$installed")"
document="$home/.cache/pagloom/pagloom help.rtf"
expected="The help document is $document
The system could not open it: open it with a word processor."
if [ "$said" != "$expected" ] || ! cmp "$document" "$scratch/root/usr/share/doc/pagloom/pagloom help.rtf" ||
    [ -e "$scratch/root/usr/bin/pagloom help.rtf" ]; then
    printf 'the installed pagloom'"'"'s help command said:\n%s\n' "$said" >&2
    exit 1
fi
echo "the installed help command as ${as_user[*]:-a user}: $said"
chmod -R u+w "$scratch"
rm -rf "$scratch"

# The example site in Chromium at a phone's size, used as a visitor would.
tests/browser/run.sh build/native/pagloom

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

# The same suite under ThreadSanitizer: every test that starts a thread
# (the serve, watch, rebuild and publish tests, the real program's among
# them) with the rest beside.
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan

# The whole-build fuzzer, for about a minute.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
