#!/usr/bin/env bash
# The browser test of the example site (site_test.mjs) in Chromium, Firefox
# and WebKit, with the npm packages that package-lock.json pins, installed
# here when they are missing or the lock file has changed.
#   tests/browser/run.sh PROGRAM [ARTIFACTS]
# PROGRAM is the pagloom program that makes the site; the screenshots go to
# ARTIFACTS/<engine>/ (default build/browser-artifacts).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
artifacts="${2:-$here/../../build/browser-artifacts}"

# The browsers are Debian's: no package fetches one of its own, nor a driver.
export PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 SE_OFFLINE=true

cd "$here"
stamp="node_modules/.installed-package-lock.json"
if ! cmp -s package-lock.json "$stamp"; then
    # No install scripts: jquery@1.8.2 lists node-side dependencies with a
    # native build that the test has no use for; it takes only jQuery's
    # browser build from that package.
    npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
fi
node preview_scripts_test.mjs
node site_test.mjs --program "$program" --artifacts "$artifacts"
# The serve command's live preview in Chromium (its checks over HTTP run
# in ctest).
exec node serve_test.mjs --program "$program" --browser --artifacts "$artifacts/serve"
