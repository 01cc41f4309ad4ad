// serve/serve.h -- the live preview as the shell sees it: the serve
// command, the build command while the project is served, and the end.
#pragma once

#include <mutex>

#include "builder/builder.h"
#include "common/platform.h"

// Held by every command of the console while it runs, and by each rebuild
// on a change: one at a time.
extern std::mutex CommandLock;

// The serve command: builds ScriptPath as the build command does (asking
// for a script when none is named) and shows the completion message, then
// serves the project folder on 127.0.0.1, on the first free port from 8470
// on, prints the address, opens it in the system's browser unless
// PAGLOOM_NO_BROWSER is set, and rebuilds on every change of the script,
// the templates, img and zip, until StopServing. While it serves, it names
// the address again. False when the build listed problems or nothing could
// be served. Called with CommandLock held.
bool ServeSite(WindowHandle owner);
bool IsServing();
// The build command while the project is served: a build of the served
// script is announced to the open pages, which reload. Called with
// CommandLock held.
bool BuildServedSite(WindowHandle owner);
// The build of a command that goes on with what the build wrote (the
// publish): of ScriptPath, with its completion message, the site's files
// in site. A build of the served script goes as a rebuild on a change
// does, under the pages' lock and announced to the open pages; another
// script is built as the build command builds it, and the serving goes
// on. False when the build listed problems. Called with CommandLock held.
bool BuildForCommand(WindowHandle owner, SiteFiles& site);
// Stops the watching and the server; called without CommandLock. False
// when a rebuild on a change listed problems.
bool StopServing();
