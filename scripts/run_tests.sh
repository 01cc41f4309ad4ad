#!/usr/bin/env bash
# Builds pagloom and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh native fuzz
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

# The whole-build fuzzer, for about a minute.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
