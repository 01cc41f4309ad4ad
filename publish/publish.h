// publish/publish.h -- the publish command as the shell sees it.
#pragma once

#include "common/platform.h"

// The publish command: builds ScriptPath as the build command does (asking
// for a script when none is named) and, when the build listed no problem,
// sends the site's new and changed files to the target remembered in
// <base>.publish.txt (asked for and remembered the first time) and removes
// those it no longer has. A dry run lists what it would send and remove and
// changes nothing. False when the build listed problems or the publish
// failed.
bool PublishSite(WindowHandle owner, bool dryRun);
