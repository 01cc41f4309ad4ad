#!/usr/bin/env bash
# Builds pagloom and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh native fuzz browser
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

# The example site in Chromium at a phone's size, used as a visitor would.
tests/browser/run.sh build/native/pagloom

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

# The whole-build fuzzer, for about a minute.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
