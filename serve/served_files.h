// serve/served_files.h -- what the preview's server answers, apart from the
// HTTP: which file a request path names, its content type, the reload
// script added to pages, and the events that reach the open pages.
#pragma once

#include "builder/builder.h"
#include "common/platform.h"
#include "common/text.h"

// The address of the reload script and of the open pages' events; no file
// of the project is served there.
constexpr char kReloadScriptPath[] = "/.pagloom/reload.js";
constexpr char kEventsPath[] = "/.pagloom/events";
constexpr char kEventsWorkerPath[] = "/.pagloom/events-worker.js";

// The file of the folder (UTF-8, with its trailing separator) that a
// decoded request path names ("/" and every path ending in "/" name the
// folder's index.html). False for a path that could leave the folder or
// reach something that is no file of it: a component that is empty, "..",
// made only of dots and spaces or ending in either, or that holds a
// backslash, a colon (a drive, a stream), a control character (the zero
// byte too) or one of * ? " < > |, or names a device.
bool ServedFilePath(const Text& folder, const Text& requestPath, Text& filePath);
// Opens the file of the served folder at the path ServedFilePath gave, only
// when the real path of the file opened lies inside the folder's real path
// (a link that leads out is refused, and nothing of it is read). The real
// path in UTF-8, with its trailing separator.
bool OpenServedFile(const Text& realFolder, const Text& filePath, SharedFile& file);
// Reads an open file whole, when it holds at most the bytes given.
bool ReadOpenFile(const SharedFile& file, long long most, Text& bytes);

// Whether a request's Host names this server: 127.0.0.1, localhost (in
// any letter case) or [::1], with the server's port or none. Any other
// name, however it resolves, is another site's (a rebound DNS name).
bool IsPreviewHost(TextView host, int port);
// Whether a request for the events comes from the preview's own pages:
// not when the browser says it comes from another site (Sec-Fetch-Site
// other than same-origin or none), nor when its Origin is another than
// the preview's own. Empty texts for headers not sent.
bool IsOwnPageRequest(TextView fetchSite, TextView origin, int port);

// The content type by the file name's extension, in any letter case; a
// text type with its charset: a page's own declaration (a charset= in its
// first 1024 bytes, as a browser looks for it), else UTF-8.
Text ContentTypeOf(const Text& path, TextView firstBytes = TextView());
bool IsPagePath(const Text& path);
// The page with the reload script's tag before its last "</body>" (in any
// letter case), or at its end when it has none. The build's number tells
// the page which build it shows.
Text WithReloadScript(const Text& page, long long build);
Text ReloadScriptTag(long long build);
// The reload script itself, and the shared worker that holds one browser's
// connection for the events of all its open pages: resources/preview_reload.js
// and resources/preview_events_worker.js, compiled into the serve layer.
const char* ReloadScript();
const char* EventsWorkerScript();

// What the open pages show over the page after a build: the completion
// message when it lists problems or warnings, with its CRs as line breaks;
// otherwise nothing.
Text OverlayText(const BuildOutcome& build);
// One server-sent event "build": the build's number on the first data
// line, the overlay on the lines after it.
Text BuildEvent(long long build, const Text& overlay);
