#!/usr/bin/env bash
# The main job, a first use of pagloom: builds the program, creates a new
# project from its built-in defaults in a folder of your choice (default
# ./my-site), with the example pictures and archives, builds the site and
# says where its index page and the program are. A project that is there
# already is rebuilt, never replaced.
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
if [ ! -f "$script" ]; then
    # The console's save dialog reads the path; "q" answers any question No.
    # The new project comes with the example pictures and archives.
    printf '2\n%s\nq\n' "$script" | "$pagloom"
fi
"$pagloom" "$script" </dev/null
echo "Open $target/index.html in a browser: the site works from disk as it does"
echo "over the web (its pages load jQuery Mobile from code.jquery.com, so the browser"
echo "needs the internet)."
echo "The program is $pagloom"
echo "(--help lists its commands; started with the script, its command 4 serves the"
echo "site with a live preview)."
