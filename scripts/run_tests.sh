#!/usr/bin/env bash
# Builds pagloom and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh native
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
