#!/usr/bin/env bash
# The main job: builds pagloom, then builds the example site into a folder of
# your choice (default ./my-site) and says where its index page is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-my-site}"

"$root/scripts/setup.sh" native
cmake --preset native -S "$root" >/dev/null
cmake --build --preset native >/dev/null

mkdir -p "$target"
cp -r "$root/examples/demo/." "$target/"
"$root/build/native/pagloom" "$target/demo.build.txt" </dev/null
echo "Open $(cd "$target" && pwd)/index.html"
