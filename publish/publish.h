// publish/publish.h -- the publish command as the shell sees it.
#pragma once

#include "builder/builder.h"
#include "common/platform.h"

// The publish command, after the build of ScriptPath that wrote the site
// (the shell's: through the live preview while the script is served),
// which built it completely or listed problems: when it listed none, sends
// the site's new and changed files to the target remembered in
// <base>.publish.txt (asked for and remembered the first time) and removes
// those it no longer has. A dry run lists what it would send and remove and
// changes nothing. False when the build listed problems or the publish
// failed.
bool PublishSite(WindowHandle owner, bool built, const SiteFiles& site, bool dryRun);
