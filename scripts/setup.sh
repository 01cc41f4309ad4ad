#!/usr/bin/env bash
# Installs the Debian packages that the given groups need, when missing.
#   scripts/setup.sh native      compiler, CMake, GoogleTest and OpenSSH's client
#                                and server for the publish test
#   scripts/setup.sh bench       GNU time and taskset, for bench/run.sh
#   scripts/setup.sh hugo        Hugo, which bench/run.sh compares pagloom with
#   scripts/setup.sh profile     perf, strace and valgrind, for bench/profile.sh
#   scripts/setup.sh format      clang-format, for the test of the sources' layout
#   scripts/setup.sh fuzz        clang-14 with libFuzzer and the sanitizer runtimes
#   scripts/setup.sh browser     Chromium, Firefox ESR, WebKitGTK with its WebDriver, Xvfb, Node.js and npm for the browser test, Java for the HTML checker
#   scripts/setup.sh mingw       the mingw-w64 cross compiler and GoogleTest's sources
#   scripts/setup.sh wine        64-bit Wine, its fonts, Xvfb and the X tools for the Windows tests
#   scripts/setup.sh package     what scripts/package.sh needs to make the .deb (dpkg-dev, file)
#                                and to check it (lintian, mandoc, man-db)
set -euo pipefail

packages_for() {
    case "$1" in
        native) echo "g++ cmake make libgtest-dev openssh-client openssh-server" ;;
        bench) echo "time util-linux" ;;
        hugo) echo "hugo" ;;
        profile) echo "linux-perf strace valgrind" ;;
        format) echo "clang-format" ;;
        fuzz) echo "clang-14 libclang-rt-14-dev llvm-14 cmake make" ;;
        browser) echo "chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 gir1.2-webkit2-4.1 python3-gi python3-feedparser xvfb openssl nodejs npm openjdk-17-jre-headless" ;;
        mingw) echo "g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix googletest cmake make" ;;
        wine) echo "wine wine64 fonts-wine xvfb x11-utils imagemagick" ;;
        package) echo "dpkg-dev file lintian mandoc man-db" ;;
        *) echo "unknown package group: $1" >&2; exit 2 ;;
    esac
}

wanted=()
for group in "$@"; do
    for package in $(packages_for "$group"); do
        # A Node.js package that brings its own npm conflicts with Debian's.
        [ "$package" = npm ] && command -v npm >/dev/null 2>&1 && continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            wanted+=("$package")
    done
done
[ ${#wanted[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${wanted[*]}"
# Another apt-get (a machine's own updates, a second setup.sh) may hold the
# package lock: it is waited for, up to ten minutes, instead of failing.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${wait_for_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq "${wanted[@]}" >/dev/null
