// serve/http_server.h -- the preview's HTTP server on 127.0.0.1: the served
// folder's files, the reload script and the open pages' events, on the
// platform's sockets.
#pragma once

#include <mutex>

#include "common/text.h"

// Held while a build writes the pages, and while the server reads a page:
// a page is served whole, from one build, with that build's number.
extern std::mutex PagesLock;

// Serves the folder (UTF-8, with its trailing separator; its real path
// likewise) on the first port from firstPort on that is free. False, and
// nothing served, when none is (allTaken is then set) or when the system
// gives no socket to listen on.
bool StartHttpServer(const Text& folder, const Text& realFolder, int firstPort, int& port,
                     bool& allTaken);
// Ends the open pages' events, stops listening and waits for the requests
// being answered.
void StopHttpServer();
// A build has ended, with the overlay text the open pages show (empty for
// none): they reload. Called with PagesLock held, so that a page read after
// it carries the new build's number.
void AnnounceBuild(const Text& overlay);
