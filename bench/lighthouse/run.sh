#!/usr/bin/env bash
# Lighthouse on the example site with real-size screenshots (run.mjs), with
# the npm packages that package-lock.json pins here and the browser test's
# (tests/browser), installed when missing or when a lock file has changed.
#   bench/lighthouse/run.sh [PROGRAM] [--runs RUNS] [--keep FOLDER]
# PROGRAM defaults to build/native/pagloom, built first. The real jQuery
# Mobile 1.2.0 is taken from the folder PAGLOOM_JQM_DIR names (else the
# npm stand-in, 1.4.3). Four pages, three runs each: about two minutes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1

"$root/scripts/setup.sh" native browser >&2
program="$root/build/native/pagloom"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    shift
else
    (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target pagloom >/dev/null)
fi

install() {
    local stamp="$1/node_modules/.installed-package-lock.json"
    if ! cmp -s "$1/package-lock.json" "$stamp"; then
        (cd "$1" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
        cp "$1/package-lock.json" "$stamp"
    fi
}
install "$root/tests/browser"
install "$here"
cd "$here"
exec node run.mjs --program "$program" "$@"
