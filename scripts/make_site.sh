#!/usr/bin/env bash
# The main job, a first use of pagloom: builds the program, creates a new
# project from its built-in defaults in a folder of your choice (default
# ./my-site), drops the example pictures into its img folder, builds the
# site and says where its index page is. A project that is there already
# is rebuilt, never replaced.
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
"$pagloom" "$script" </dev/null
echo "Open $target/index.html"
